// Reading the sound table.
#include "tools/soundgen/SoundTable.h"

#include <fstream>
#include <set>
#include <sstream>

namespace soundgen {

// Loads a text table of numbered rows into m_entries and lists the distinct item names in it. read
// only fetches the file's text and hands it to parse, which checks each row as it arrives and the
// total at the end. A failed open leaves the earlier entries in place, whereas a parse that fails
// midway leaves the rows accepted so far, so entries are complete only after a true result.
bool SoundTable::read(const std::string& path, std::string& reason) {
    std::ifstream in(path);
    if (!in) {
        reason = "cannot read " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return parse(text.str(), reason);
}

bool SoundTable::parse(const std::string& text, std::string& reason) {
    m_entries.clear();
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        // Counting \r as blank lets empty lines with CRLF endings be skipped too. Skipped lines
        // still count in lineNumber, so messages match the file.
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') {
            continue;
        }
        std::istringstream fields(line);
        SoundEntry entry;
        if (!(fields >> entry.index >> entry.item)) {
            reason = "line " + std::to_string(lineNumber) + ": entry number and item expected";
            return false;
        }
        // The role is the rest of the line, spaces included. It may be missing: the read then
        // fails unchecked and role stays empty.
        std::getline(fields >> std::ws, entry.role);
        // The index must equal the number of rows stored so far, which rejects gaps, duplicates
        // and negative numbers at once. After rows 0 and 1, only 2 is accepted.
        if (entry.index != static_cast<int>(m_entries.size())) {
            reason = "line " + std::to_string(lineNumber) + ": entry " +
                     std::to_string(m_entries.size()) + " expected";
            return false;
        }
        // The sound loader skips tokens of two characters or fewer.
        if (entry.item.size() <= 2 || entry.item.size() > 255) {
            reason = "line " + std::to_string(lineNumber) + ": item names have 3 to 255 characters";
            return false;
        }
        m_entries.push_back(entry);
    }
    if (m_entries.size() != kEntries) {
        reason = "the table has " + std::to_string(m_entries.size()) + " entries, not 44";
        return false;
    }
    return true;
}

std::vector<std::string> SoundTable::items() const {
    std::set<std::string> names;
    for (const SoundEntry& e : m_entries) {
        names.insert(e.item);
    }
    return {names.begin(), names.end()};
}

} // namespace soundgen
