// The canvas's sound table (data/sounds.tbl): which archive item each of the 44 entries plays.
#pragma once

#include <string>
#include <vector>

namespace soundgen {

struct SoundEntry {
    int index;
    std::string item;
    std::string role;
};

class SoundTable {
public:
    static constexpr int kEntries = 44;
    static constexpr const char* kMusicItem = "music_menu1.s3m";

    // Reads the table; false with a reason when it cannot be read or is not a complete table of
    // entries 0..43 in order.
    bool read(const std::string& path, std::string& reason);
    bool parse(const std::string& text, std::string& reason);

    const std::vector<SoundEntry>& entries() const { return m_entries; }
    // The distinct items, sorted.
    std::vector<std::string> items() const;

private:
    std::vector<SoundEntry> m_entries;
};

} // namespace soundgen
