// Reading archive directories, plain or zlib-packed, with every count, offset and size checked
// against what the file holds before anything is allocated for it.
#include "lang/ResourceFileHeader.h"

#include "io/ByteArrayInputStream.h"
#include "io/FileInputStream.h"
#include "lang/Exception.h"
#include "lang/ObjectLock.h"

#include <climits>
#include <cstring>
#include <string>
#include <zlib.h>

namespace lang {

namespace {

// Opens an archive from a file or from memory and serves its items by name. Both constructors end
// in readDirectory, which checks the whole item table and fills m_directory with items that have a
// place and a size but no bytes; a packed archive is first unpacked into m_image, which is then
// read as a plain one. getItem later seeks in the stream that was kept open and reads an item's
// bytes on request. Failures while opening go through fail, which throws, and the constructors
// then free what was built so far.
const int kHeaderSize = 12;           // first word, block length, entry count
const int kSmallestEntry = 9;         // name length byte, offset, size
const unsigned kMostZlibRatio = 1032; // zlib never packs better than this
// The game's archive unpacks to a few MiB; a stated length past this is refused before any
// memory is taken for it, however well the data would pack.
const unsigned kMostUnpacked = 256u << 20;
// The first word our packer writes: plain archives (and packed ones' images), packed archives.
const unsigned kPlainMagic = 0x31424E46;  // "FNB1"
const unsigned kPackedMagic = 0x315A4E46; // "FNZ1"

bool readFully(io::InputStream* stream, char* buffer, int length) {
    int got = 0;
    while (got < length) {
        // One read may deliver less than was asked for, so the loop goes on until the length is
        // reached; 0 or less means that no more will come. A length of 0 succeeds without reading.
        int n = stream->read(buffer, got, length - got);
        if (n <= 0) {
            return false;
        }
        got += n;
    }
    return true;
}

bool readWord(io::InputStream* stream, unsigned& value) {
    unsigned char bytes[4];
    if (!readFully(stream, reinterpret_cast<char*>(bytes), 4)) {
        return false;
    }
    // Lowest byte first, whatever the processor: the bytes 46 4E 42 31 give 0x31424E46. The casts
    // keep a high byte of 0x80 or more from being shifted into the sign of an int.
    value = unsigned(bytes[0]) | unsigned(bytes[1]) << 8 | unsigned(bytes[2]) << 16 |
            unsigned(bytes[3]) << 24;
    return true;
}

// The name alone decides whether a file is read as packed, and the case must match.
bool endsWithZin(const String& path) {
    return path.endsWith(".zin");
}

} // namespace

ResourceFileHeader::ResourceFileHeader(const String& path)
    : m_image(nullptr), m_stream(nullptr), m_block(nullptr), m_blockLength(0) {
    try {
        openFile(path);
    } catch (...) {
        // The destructor does not run when a constructor throws, so the parts are freed here. The
        // initialiser list has nulled the pointers, so this works however far the opening got.
        freeAll();
        throw;
    }
}

ResourceFileHeader::ResourceFileHeader(const char* data, int length, bool packed,
                                       const String& name)
    : m_image(nullptr), m_stream(nullptr), m_block(nullptr), m_blockLength(0) {
    try {
        if (data == nullptr || length < 0) {
            fail(name, "no data");
        }
        if (packed) {
            io::ByteArrayInputStream words(data, length);
            unsigned first = 0, unpackedLength = 0, packedLength = 0;
            // The order matters: once three words have been read, length is at least 12, so the
            // subtraction cannot go negative before its cast to unsigned.
            if (!readWord(&words, first) || !readWord(&words, unpackedLength) ||
                !readWord(&words, packedLength) ||
                packedLength > static_cast<unsigned>(length - kHeaderSize)) {
                fail(name, "the packed header does not fit the file");
            }
            if (first != kPackedMagic) {
                fail(name, "not a packed archive");
            }
            unpack(data + kHeaderSize, static_cast<int>(packedLength), unpackedLength, name);
        } else {
            // The archive keeps its own copy, since items are read from it long after this
            // constructor returns. At least one byte is allocated, even for an empty input.
            m_image = new char[length > 0 ? length : 1];
            std::memcpy(m_image, data, static_cast<size_t>(length));
            m_stream = new io::ByteArrayInputStream(m_image, length);
            readDirectory(length, name);
        }
    } catch (...) {
        freeAll();
        throw;
    }
}

ResourceFileHeader::~ResourceFileHeader() {
    freeAll();
}

void ResourceFileHeader::freeAll() {
    // The stream goes before m_image, over which it may have been built. The pointers are nulled,
    // so a second call does nothing.
    if (m_stream != nullptr) {
        m_stream->close();
        m_stream->release();
        m_stream = nullptr;
    }
    delete[] m_image;
    m_image = nullptr;
    delete[] m_block;
    m_block = nullptr;
    m_directory.clear();
}

// Does not return. What the members hold is freed by the constructor's catch; a caller must free
// its own locals before calling.
void ResourceFileHeader::fail(const String& name, const char* reason) {
    OutputDebugStringA((String("ResourceFileHeader: ") + name + ": " + reason + "\n").getBytes());
    throw new Exception(String("Error Opening ") + name, String(reason));
}

void ResourceFileHeader::openFile(const String& path) {
    WIN32_FILE_ATTRIBUTE_DATA attributes;
    if (path.isEmpty() ||
        !GetFileAttributesExA(path.getBytes(), GetFileExInfoStandard, &attributes)) {
        fail(path, "not found");
    }
    long long length =
        static_cast<long long>(attributes.nFileSizeHigh) << 32 | attributes.nFileSizeLow;
    if (length > INT_MAX) {
        length = INT_MAX; // items are addressed with 32-bit signed offsets
    }
    io::FileInputStream* file = new io::FileInputStream(path); // throws "Error Opening " + path
    if (!endsWithZin(path)) {
        // Handed to the member before parsing, so that freeAll closes the file if readDirectory
        // throws. It stays open afterwards for getItem.
        m_stream = file;
        readDirectory(length, path);
        return;
    }
    unsigned first = 0, unpackedLength = 0, packedLength = 0;
    // The packed data must fit behind the 12-byte header: a 100-byte file can state at most 88.
    if (!readWord(file, first) || !readWord(file, unpackedLength) ||
        !readWord(file, packedLength) || packedLength > length - kHeaderSize) {
        file->release();
        fail(path, "the packed header does not fit the file");
    }
    if (first != kPackedMagic) {
        file->release();
        fail(path, "not a packed archive");
    }
    // unpack tests this too, but only here does the test come before the packed data is allocated
    // and read.
    if (unpackedLength > kMostUnpacked) {
        file->release();
        fail(path, "the unpacked length passes the 256 MiB limit");
    }
    char* packed = new char[packedLength > 0 ? packedLength : 1];
    const bool complete = readFully(file, packed, static_cast<int>(packedLength));
    file->close();
    file->release();
    if (!complete) {
        delete[] packed;
        fail(path, "the packed data is cut short");
    }
    // The packed buffer is a local that freeAll does not know, so it is deleted here on failure
    // too.
    try {
        unpack(packed, static_cast<int>(packedLength), unpackedLength, path);
    } catch (...) {
        delete[] packed;
        throw;
    }
    delete[] packed;
}

void ResourceFileHeader::unpack(const char* packed, int packedLength, unsigned unpackedLength,
                                const String& name) {
    if (unpackedLength > kMostUnpacked) {
        fail(name, "the unpacked length passes the 256 MiB limit");
    }
    // For 1000 packed bytes, the most that passes is 1000 * 1032 + 64 = 1032064. The product is
    // taken in 64 bits because it can pass 32.
    if (unpackedLength > static_cast<unsigned long long>(packedLength) * kMostZlibRatio + 64) {
        fail(name, "the unpacked length cannot be right");
    }
    m_image = new char[unpackedLength > 0 ? unpackedLength : 1];
    // Goes in as the room in m_image and comes back as the bytes written. Data that unpacks to
    // less still gives Z_OK, hence the comparison with the stated length.
    uLongf produced = unpackedLength;
    if (uncompress(reinterpret_cast<Bytef*>(m_image), &produced,
                   reinterpret_cast<const Bytef*>(packed),
                   static_cast<uLong>(packedLength)) != Z_OK ||
        produced != unpackedLength) {
        fail(name, "the packed data does not unpack to its stated length");
    }
    m_stream = new io::ByteArrayInputStream(m_image, static_cast<int>(unpackedLength));
    readDirectory(unpackedLength, name);
}

// Reads in file order: first word, block length, block, entry count, then the entries, each a
// length byte, a name, an offset and a size. length is the size of the whole plain archive, and
// offsets count from its start.
void ResourceFileHeader::readDirectory(long long length, const String& name) {
    unsigned first = 0, blockLength = 0, count = 0;
    if (length < kHeaderSize || !readWord(m_stream, first) || !readWord(m_stream, blockLength)) {
        fail(name, "too short for an archive");
    }
    if (first != kPlainMagic) {
        fail(name, "not an archive");
    }
    if (blockLength > static_cast<unsigned long long>(length - kHeaderSize)) {
        fail(name, "the block length exceeds the file");
    }
    m_blockLength = static_cast<int>(blockLength);
    m_block = new char[m_blockLength > 0 ? m_blockLength : 1];
    if (!readFully(m_stream, m_block, m_blockLength) || !readWord(m_stream, count)) {
        fail(name, "the header is cut short");
    }
    // Bounds the loop before it starts: with 1000 bytes and a block of 100, 888 remain, which is
    // room for at most 98 entries of 9 bytes.
    const long long room = length - kHeaderSize - m_blockLength;
    if (count > room / kSmallestEntry) {
        fail(name, "the entry count exceeds the file");
    }
    int outside = 0;
    unsigned long long reach = 0; // the furthest end of an item past the file's
    long long directoryEnd = kHeaderSize + m_blockLength;
    long long firstData = length;
    String firstDataName;
    char nameBytes[256];
    for (unsigned i = 0; i < count; ++i) {
        unsigned char nameLength = 0;
        unsigned offset = 0, size = 0;
        // A length byte is at most 255, so the name fits nameBytes. It is not terminated there, so
        // the String below is made with its length.
        if (!readFully(m_stream, reinterpret_cast<char*>(&nameLength), 1) ||
            !readFully(m_stream, nameBytes, nameLength) || !readWord(m_stream, offset) ||
            !readWord(m_stream, size)) {
            fail(name, "the directory is cut short");
        }
        // A five-letter name makes an entry of 1 + 5 + 8 = 14 bytes.
        directoryEnd += 1 + nameLength + 8;
        // Added in 64 bits: in 32, offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 and seem to
        // lie inside the file.
        const unsigned long long end = static_cast<unsigned long long>(offset) + size;
        if (end > static_cast<unsigned long long>(length)) {
            ++outside;
            reach = end > reach ? end : reach;
            // The loop goes on so that the message can give the full number of such items and the
            // furthest byte.
            continue;
        }
        const String itemName(nameBytes, 0, nameLength);
        // An empty item has no bytes that could overlap the table, so its offset is not
        // considered.
        if (size > 0 && offset < firstData) {
            firstData = offset;
            firstDataName = itemName;
        }
        // The casts fit: the end was checked against length, which does not pass INT_MAX for any
        // of the callers.
        FileItem* item = new FileItem(static_cast<int>(size), static_cast<int>(offset));
        m_directory.put(itemName, item);
        // Drops the creator's reference; the directory keeps the item from here on.
        item->release();
    }
    // Every item is checked now, so that a cut or damaged file is refused whole at opening
    // instead of showing its damage piece by piece while the game runs.
    if (outside > 0) {
        fail(name, (std::to_string(outside) + " of its " + std::to_string(count) +
                    " items reach past its end (up to byte " + std::to_string(reach) +
                    ", but the file holds " + std::to_string(length) +
                    " bytes): it is cut short or damaged")
                       .c_str());
    }
    // With the table ending at byte 500, a first item at 500 passes and one at 480 is refused.
    // Without non-empty items, firstData is still the archive's length.
    if (firstData < directoryEnd) {
        fail(name, (String("its item table is damaged: the item \"") + firstDataName +
                    "\" lies inside the table")
                       .getBytes());
    }
    const int uncounted = countUncountedEntries(directoryEnd, firstData, length);
    if (uncounted > 0) {
        fail(name, ("its item table is damaged: " + std::to_string(uncounted) +
                    " items follow the table's count")
                       .c_str());
    }
}

// Entries that a shortened count (or a block length that moved the count) leaves between the
// directory and the first item's bytes: each must read whole and name bytes inside the file.
int ResourceFileHeader::countUncountedEntries(long long at, long long firstData, long long length) {
    int found = 0;
    char nameBytes[256];
    while (at + kSmallestEntry <= firstData) {
        unsigned char nameLength = 0;
        unsigned offset = 0, size = 0;
        m_stream->seek(static_cast<int>(at));
        // The first bytes that do not form a plausible entry end the search. The name's length is
        // tested against firstData before the name is read, and an entry's item must start behind
        // the entry itself: at byte 200 with a five-letter name, not before 214.
        if (!readFully(m_stream, reinterpret_cast<char*>(&nameLength), 1) || nameLength == 0 ||
            at + 1 + nameLength + 8 > firstData || !readFully(m_stream, nameBytes, nameLength) ||
            !readWord(m_stream, offset) || !readWord(m_stream, size) ||
            static_cast<unsigned long long>(offset) + size >
                static_cast<unsigned long long>(length) ||
            offset < at + 1 + nameLength + 8) {
            break;
        }
        ++found;
        at += 1 + nameLength + 8;
    }
    return found;
}

// Moves the stream's one shared position, so getItem calls it with the monitor held. On failure
// the item is left unchanged.
bool ResourceFileHeader::readInto(FileItem* item, const String& name) {
    const int size = item->getSize();
    char* data = new char[size > 0 ? size : 1];
    m_stream->seek(item->getOffset());
    if (!readFully(m_stream, data, size)) {
        delete[] data;
        OutputDebugStringA(
            (String("ResourceFileHeader: the item \"") + name + "\" could not be read whole\n")
                .getBytes());
        return false;
    }
    item->setData(data);
    return true;
}

FileItem* ResourceFileHeader::getItem(const String& name, bool shared) {
    // Held for the whole call: another thread could otherwise move the stream between seek and
    // read, or load the same entry twice.
    ObjectLock lock(this);
    FileItem* entry = static_cast<FileItem*>(m_directory.get(&name));
    if (entry == nullptr) {
        return nullptr;
    }
    // Once a shared request has loaded an entry, its bytes stay with the directory, and later
    // callers get that same entry whether they ask for sharing or not.
    if (entry->getData() != nullptr) {
        entry->addRef();
        return entry;
    }
    FileItem* item = entry;
    if (shared) {
        item->addRef();
    } else {
        // An unshared request gets an item of its own, whose bytes go with its last reference; the
        // directory's entry stays without bytes.
        item = new FileItem(entry->getSize(), entry->getOffset());
    }
    if (!readInto(item, name)) {
        // Gives up just the reference meant for the caller: an unshared item is destroyed, while a
        // shared entry stays in the directory without bytes, so the next request tries again.
        item->release();
        return nullptr;
    }
    return item;
}

bool ResourceFileHeader::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "ResourceFileHeader") == 0 || Object::isInstanceOf(className);
}

} // namespace lang
