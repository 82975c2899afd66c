// Archive images written byte by byte for tests, including broken ones, and a scratch folder to
// put them in as files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace archive_bytes {

inline void putWord(std::string& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

struct Entry {
    std::string name;
    std::string data;
};

// A plain archive: magic "FNB1", block, count, directory, then the items' data in entry
// order.
inline std::string plain(const std::vector<Entry>& entries, const std::string& block = "") {
    std::string directory;
    size_t position = 12 + block.size();
    for (const Entry& entry : entries) {
        position += 1 + entry.name.size() + 8;
    }
    for (const Entry& entry : entries) {
        directory += static_cast<char>(entry.name.size());
        directory += entry.name;
        putWord(directory, static_cast<uint32_t>(position));
        putWord(directory, static_cast<uint32_t>(entry.data.size()));
        position += entry.data.size();
    }
    std::string out = "FNB1";
    putWord(out, static_cast<uint32_t>(block.size()));
    out += block;
    putWord(out, static_cast<uint32_t>(entries.size()));
    out += directory;
    for (const Entry& entry : entries) {
        out += entry.data;
    }
    return out;
}

// A 1 x 1 white GIF: the smallest picture an item can hold.
inline std::string dotPicture() {
    return std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                       "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b",
                       35);
}

// The packed form (magic "FNZ1"); statedLength replaces the true unpacked length when given.
inline std::string packed(const std::string& image, int64_t statedLength = -1) {
    uLongf length = compressBound(image.size());
    std::string zipped(length, '\0');
    compress2(reinterpret_cast<Bytef*>(&zipped[0]), &length,
              reinterpret_cast<const Bytef*>(image.data()), image.size(), 9);
    zipped.resize(length);
    std::string out = "FNZ1";
    putWord(out, static_cast<uint32_t>(statedLength >= 0 ? statedLength : image.size()));
    putWord(out, static_cast<uint32_t>(zipped.size()));
    return out + zipped;
}

// A folder of its own under the temporary folder, removed with the object.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& tag)
        : m_path(std::filesystem::temp_directory_path() /
                 ("fennimoor-" + tag + "-" + std::to_string(getpid()))) {
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~ScratchFolder() { std::filesystem::remove_all(m_path); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Writes the file and gives its full path.
    std::string write(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path path = m_path / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

private:
    std::filesystem::path m_path;
};

} // namespace archive_bytes
