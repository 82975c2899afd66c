// Reads the text file with the packer's own parser, so pictures and archive agree on every text.
#include "tools/assetgen/TextTable.h"

#include "tools/packer/StringTable.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace assetgen {

bool TextTable::read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::stringstream contents;
    contents << in.rdbuf();
    try {
        for (const auto& text : packer::StringTable::parse(contents.str(), path)) {
            m_texts[text.key] = text.utf8;
        }
    } catch (const std::runtime_error& e) {
        fprintf(stderr, "assetgen: %s\n", e.what());
        return false;
    }
    return true;
}

std::string TextTable::get(const std::string& key, const std::string& fallback) const {
    auto found = m_texts.find(key);
    return found == m_texts.end() ? fallback : found->second;
}

} // namespace assetgen
