// Writes the plain and packed archive layouts; all integers little-endian 32-bit.
#include "tools/packer/ArchiveWriter.h"

#include <stdexcept>
#include <zlib.h>

namespace packer {

namespace {

const char kPlainMagic[4] = {'F', 'N', 'B', '1'};
const char kPackedMagic[4] = {'F', 'N', 'Z', '1'};
// The directory stores the length of a name in one byte.
const size_t kMaxNameLength = 255;

// Takes 64 bits so that a sum too large for the format is refused here, not cut off. The low byte
// goes first: 0x01020304 is written as 04 03 02 01.
void putWord(Bytes& out, uint64_t value) {
    if (value > 0xFFFFFFFFu) {
        throw std::runtime_error("archive larger than 4 GiB");
    }
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

void putMagic(Bytes& out, const char (&magic)[4]) {
    for (char c : magic) {
        out.push_back(static_cast<uint8_t>(c));
    }
}

} // namespace

void ArchiveWriter::add(const std::string& name, Bytes data, const std::string& source) {
    if (name.empty()) {
        throw std::runtime_error("empty item name from " + source);
    }
    if (name.size() > kMaxNameLength) {
        throw std::runtime_error("item name longer than 255 bytes from " + source + ": " + name);
    }
    // A repeated name is an error, never an overwrite. The source is kept so that the message can
    // name both origins.
    auto found = m_entries.find(name);
    if (found != m_entries.end()) {
        throw std::runtime_error("item \"" + name + "\" comes from both " + found->second.source +
                                 " and " + source);
    }
    Entry& entry = m_entries[name];
    entry.name = name;
    entry.source = source;
    entry.data = std::move(data);
}

// Lays out the directory first, with offsets computed ahead, then writes the data in the same map
// order. For one item "ab" of 5 bytes the header takes 12 and the directory 1 + 2 + 8 = 11; 23 is
// rounded up to 24, and the image ends at 29.
Bytes ArchiveWriter::image() {
    uint64_t directorySize = 0;
    for (const auto& item : m_entries) {
        directorySize += 1 + item.first.size() + 8;
    }
    Bytes out;
    putMagic(out, kPlainMagic);
    putWord(out, 0); // no block
    putWord(out, m_entries.size());
    uint64_t position = out.size() + directorySize;
    for (auto& item : m_entries) {
        position = (position + 3) & ~uint64_t(3);
        item.second.offset = static_cast<uint32_t>(position);
        out.push_back(static_cast<uint8_t>(item.first.size()));
        out.insert(out.end(), item.first.begin(), item.first.end());
        putWord(out, position);
        putWord(out, item.second.data.size());
        position += item.second.data.size();
    }
    // putWord has checked where each item starts, but not where the last one ends.
    if (position > 0xFFFFFFFFu) {
        throw std::runtime_error("archive larger than 4 GiB");
    }
    for (const auto& item : m_entries) {
        // Fills the alignment gap with zeros up to the offset promised in the directory.
        out.resize(item.second.offset, 0);
        out.insert(out.end(), item.second.data.begin(), item.second.data.end());
    }
    return out;
}

Bytes ArchiveWriter::pack(const Bytes& image) {
    // compressBound gives the worst case for the buffer; compress2 then sets packedLength to the
    // size really used, and only that much is copied.
    uLongf packedLength = compressBound(image.size());
    Bytes packed(packedLength);
    if (compress2(packed.data(), &packedLength, image.data(), image.size(), Z_BEST_COMPRESSION) !=
        Z_OK) {
        throw std::runtime_error("zlib could not pack the archive");
    }
    Bytes out;
    putMagic(out, kPackedMagic);
    putWord(out, image.size());
    putWord(out, packedLength);
    out.insert(out.end(), packed.begin(), packed.begin() + packedLength);
    return out;
}

} // namespace packer
