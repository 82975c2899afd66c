// Builds the bytes of a resource archive: a directory of named items followed by their data, and
// the zlib-packed ".zin" form of the same image. Output depends only on the items, never on order
// or time.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace packer {

typedef std::vector<uint8_t> Bytes;

class ArchiveWriter {
public:
    // Where an item's bytes sit in the plain image; filled in by image().
    struct Entry {
        std::string name;
        std::string source;
        Bytes data;
        uint32_t offset = 0;
    };

    // Adds one item; throws std::runtime_error when the name is empty, longer than 255 bytes,
    // or already taken (the message names both sources).
    void add(const std::string& name, Bytes data, const std::string& source);

    // The plain archive: magic word, empty block, entry count, directory sorted by name,
    // then each item's data on a 4-byte boundary.
    Bytes image();

    // The packed form of an image: magic word, unpacked length, packed length, one zlib stream.
    static Bytes pack(const Bytes& image);

    // Entries in directory order, with their offsets once image() has run.
    const std::map<std::string, Entry>& entries() const { return m_entries; }

private:
    std::map<std::string, Entry> m_entries;
};

} // namespace packer
