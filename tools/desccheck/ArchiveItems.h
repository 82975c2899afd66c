// The items the archive will hold, by name, with their kind and (for descriptions) their bytes,
// gathered from the same sources and by the same rules as the packer's.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace desccheck {

enum class ItemKind { Text, Description, Picture, Sound, Other };

struct ArchiveItem {
    ItemKind kind;
    std::string source;
    std::string bytes; // kept for descriptions only
};

class ArchiveItems {
public:
    // Gathers the texts of each "KEY = text" file and every file of each folder; throws
    // std::runtime_error as the packer would.
    void gather(const std::vector<std::string>& textFiles, const std::vector<std::string>& folders);
    void add(const std::string& name, ItemKind kind, const std::string& bytes = "");

    // The item of that name, or null.
    const ArchiveItem* find(const std::string& name) const;
    const std::map<std::string, ArchiveItem>& all() const { return m_items; }

    // The kind of an item from where the packer took it: a text's source is "file:line", other
    // items are named by their file's extension.
    static ItemKind kindOfSource(const std::string& source);

private:
    std::map<std::string, ArchiveItem> m_items;
};

} // namespace desccheck
