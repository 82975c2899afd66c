// The game's text items as written in data/text/strings.txt ("KEY = UTF-8 text" a line), read
// so that pictures showing a text (rule names, game names) say exactly what the game says.
#pragma once

#include <map>
#include <string>

namespace assetgen {

class TextTable {
public:
    // Reads the file (the packer's format); false when it cannot be read or is malformed.
    bool read(const std::string& path);
    bool has(const std::string& key) const { return m_texts.count(key) != 0; }
    // The text, or `fallback` when the key is missing.
    std::string get(const std::string& key, const std::string& fallback) const;
    const std::map<std::string, std::string>& all() const { return m_texts; }

private:
    std::map<std::string, std::string> m_texts;
};

} // namespace assetgen
