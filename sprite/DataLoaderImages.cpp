// sprite::DataLoader: the images of a description: single images by name, customisable "*"
// images, entry images with their automasks and image packs on disk.
#include "sprite/DataLoader.h"

#include "io/FileInputStream.h"
#include "lang/Exception.h"
#include "lang/ResourceFile.h"
#include "sprite/User.h"
#include "window/ImageWinDX.h"

#include <vector>

namespace sprite {

namespace {

// Reads exactly length bytes; false when the stream ends first.
bool readFully(io::InputStream* stream, char* buffer, int length) {
    int done = 0;
    // A read may deliver less than asked, such as 4 of 10 bytes, so the rest is requested at the
    // new offset. A length of 0 succeeds without reading.
    while (done < length) {
        int got = stream->read(buffer, done, length - done);
        // Stopping at 0 as well as at negative answers keeps a read without progress from looping
        // forever.
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}

// A big-endian 32-bit count, or false at the end.
bool readUnsigned(io::InputStream* stream, unsigned int* value) {
    // Bytes 0, 0, 1, 2 give 1 * 256 + 2 = 258. Each byte is widened to unsigned before its shift
    // so that a high first byte does not reach a sign bit. On failure *value stays as it was.
    unsigned char bytes[4];
    if (!readFully(stream, reinterpret_cast<char*>(bytes), 4))
        return false;
    *value = (unsigned(bytes[0]) << 24) | (unsigned(bytes[1]) << 16) | (unsigned(bytes[2]) << 8) |
             unsigned(bytes[3]);
    return true;
}

// The lookup returns a reference that is not needed beyond the test, so it is given back at once.
// Without an archive the answer is false.
bool archiveHolds(const lang::String& itemName) {
    lang::ResourceFile* root = lang::ResourceFile::getRoot();
    lang::ResourceItem* item = root != nullptr ? root->getItem(itemName, true) : nullptr;
    if (item == nullptr)
        return false;
    item->release();
    return true;
}

// While it lives (when on), pictures made on any thread are only sized, unless loading is forced.
class SizesOnly {
public:
    // The depth is a counter, not a flag, so this nests with the raise that loadChildren makes for
    // hidden containers.
    explicit SizesOnly(bool on) : m_on(on) {
        if (m_on)
            window::ImageBase::loadingDepth++;
    }
    ~SizesOnly() {
        if (m_on)
            window::ImageBase::loadingDepth--;
    }
    // A copy would lower the counter a second time.
    SizesOnly(const SizesOnly&) = delete;
    SizesOnly& operator=(const SizesOnly&) = delete;

private:
    bool m_on;
};

} // namespace

window::ImageBase* DataLoader::makeImage(const lang::String& source) {
    if (source.startsWith("*"))
        return makeCustomImage(source.substring(1));
    return new window::ImageWinDX(sourcePath(source));
}

// With the name "art", "a.png" becomes "art\a.png"; a name that already ends in a backslash gets
// no second one, and an empty name leaves the source as it is.
lang::String DataLoader::sourcePath(const lang::String& source) const {
    if (source.startsWith("+"))
        return source;
    if (name.isEmpty() || name.endsWith("\\"))
        return name + source;
    return name + "\\" + source;
}

// For the key "logo" the user's string of that name decides the source, with "+logo" as the
// default. A source on disk that yields no pixels is dropped in favour of the archive picture.
window::ImageBase* DataLoader::makeCustomImage(const lang::String& key) {
    lang::String fallback = "+" + key;
    lang::String source = fallback;
    if (owner != nullptr && owner->isInstanceOf("User"))
        source = static_cast<User*>(owner)->getString(key, fallback);
    if (source.startsWith("+"))
        return new window::ImageWinDX(source);
    // Loading is forced because the test below needs real pixels, which a picture that was only
    // sized might not have. The former value is put back, so an outer force stays in effect.
    unsigned char forced = window::ImageBase::loadingForced.exchange(1);
    window::ImageBase* image = new window::ImageWinDX(source);
    window::ImageBase::loadingForced.store(forced);
    if (image->pixels != nullptr)
        return image;
    image->release();
    return new window::ImageWinDX(fallback);
}

// The returned pointer is borrowed: the images table holds the reference, so callers must not
// release it.
window::ImageBase* DataLoader::entryImage(const lang::String& key) {
    if (auto* found = static_cast<window::ImageBase*>(images.get(&key)))
        return found;
    lang::String source = "+" + key;
    // If the archive has "card_automask", the key "card" gives the source "+card|+card_automask".
    if (archiveHolds(key + "_automask"))
        source = source + "|+" + key + "_automask";
    window::ImageBase* image = nullptr;
    {
        // A nested loader has a parent, so the flag does not act there. The block ends the effect
        // as soon as the image is made.
        SizesOnly sizing(sizeTopLevelPictures && m_parent == nullptr);
        image = new window::ImageWinDX(source);
    }
    images.put(key, image);
    image->release();
    return image;
}

// A pack starts with two counts, the entries and the total size. Each entry then has a 4-byte
// size, a 1-byte name length, the name with its closing zero, and the data. Broken entries end the
// reading, but pictures stored before them remain.
void DataLoader::loadImagePack(const lang::String& packName) {
    io::InputStream* stream = nullptr;
    try {
        stream = new io::FileInputStream(packName, name);
        unsigned int count = 0;
        unsigned int total = 0;
        // An entry takes at least 4 bytes, so a larger count cannot fit. The 64-bit product keeps
        // a huge count from wrapping past the test.
        if (!readUnsigned(stream, &count) || !readUnsigned(stream, &total) || count < 1 ||
            total > 10000000u || total < 4ull * count) {
            stream->release();
            return;
        }
        // The total includes the 8 header bytes. With a total of 100, a name length of 6 and a
        // size of 50, left goes 92, 81, 31. It is signed because a long name may take it below
        // zero.
        long long left = (long long)total - 8;
        for (unsigned int entry = 0; entry < count; entry++) {
            unsigned int size = 0;
            int nameLength = 0;
            if (!readUnsigned(stream, &size) || (nameLength = stream->read()) <= 0)
                break; // a name without even its terminating zero ends the pack
            std::vector<char> entryName(size_t(nameLength), '\0');
            if (!readFully(stream, entryName.data(), nameLength))
                break;
            left -= 4 + 1 + nameLength;
            // Checked before the buffer is made, so no allocation exceeds the stated total and the
            // size fits an int.
            if ((long long)size > left)
                break;
            if (size == 0)
                continue;
            std::vector<unsigned char> bytes(size);
            if (!readFully(stream, reinterpret_cast<char*>(bytes.data()), int(size)))
                break;
            left -= size;
            for (unsigned char& byte : bytes)
                byte ^= PackKey;
            window::ImageBase* image = new window::ImageWinDX(bytes.data(), int(size));
            // The last byte of the name is its closing zero and is left out of the key.
            images.put(lang::String(entryName.data(), 0, nameLength - 1), image);
            image->release();
        }
        stream->close();
        stream->release();
    } catch (lang::Exception* e) {
        // A pack that cannot be opened or read is passed over without a message; stream is still
        // null if opening itself threw.
        e->release();
        if (stream != nullptr)
            stream->release();
    }
}

} // namespace sprite
