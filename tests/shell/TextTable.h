// Texts for tests of code that reads text items: a table becomes a small archive that heads the
// resource chain for the life of the object.
#pragma once

#include "lang/ResourceFile.h"
#include "tests/support/ArchiveBytes.h"

#include <string>
#include <utility>
#include <vector>

class TextTable {
public:
    explicit TextTable(const std::vector<std::pair<std::string, std::string>>& texts)
        : m_folder("texts") {
        std::vector<archive_bytes::Entry> entries;
        for (const auto& text : texts) {
            entries.push_back({text.first, text.second + std::string(1, '\0')});
        }
        lang::ResourceFile::addResourceFile(
            m_folder.write("texts.bin", archive_bytes::plain(entries)).c_str());
    }
    ~TextTable() { lang::ResourceFile::getRoot()->release(); }
    TextTable(const TextTable&) = delete;
    TextTable& operator=(const TextTable&) = delete;

private:
    archive_bytes::ScratchFolder m_folder;
};
