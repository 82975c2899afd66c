// Gathering the archive's items through the packer's own rules.
#include "tools/desccheck/ArchiveItems.h"

#include "tools/packer/ArchiveWriter.h"
#include "tools/packer/ItemFiles.h"

#include <algorithm>
#include <cctype>

namespace desccheck {

namespace {

// Builds a map from item name to kind, source and bytes by running the packer's own collecting
// code into a writer and then reading the writer's entries instead of an archive file. The kind
// comes from the source string alone, not from the data. Items can also be added directly, and
// lookups then treat them like gathered ones.
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

void ArchiveItems::gather(const std::vector<std::string>& textFiles,
                          const std::vector<std::string>& folders) {
    packer::ArchiveWriter writer;
    for (const std::string& path : textFiles) {
        packer::ItemFiles::addTexts(writer, path);
    }
    for (const std::string& folder : folders) {
        packer::ItemFiles::addFolder(writer, folder);
    }
    for (const auto& entry : writer.entries()) {
        // The kind is worked out first because it decides whether the data is copied; pictures,
        // sounds, texts and others keep an empty byte string.
        const ItemKind kind = kindOfSource(entry.second.source);
        const packer::Bytes& data = entry.second.data;
        m_items[entry.first] = {
            kind, entry.second.source,
            kind == ItemKind::Description ? std::string(data.begin(), data.end()) : std::string()};
    }
}

// An item already held under this name is replaced. The source stays empty, as the item came from
// no file.
void ArchiveItems::add(const std::string& name, ItemKind kind, const std::string& bytes) {
    m_items[name] = {kind, "", bytes};
}

const ArchiveItem* ArchiveItems::find(const std::string& name) const {
    auto found = m_items.find(name);
    return found == m_items.end() ? nullptr : &found->second;
}

ItemKind ArchiveItems::kindOfSource(const std::string& source) {
    const size_t colon = source.rfind(':');
    // The last colon must be followed by digits to the end, so "strings.txt:12" is a text. The
    // size test matters for a source ending in a colon, because all_of answers true for an empty
    // range.
    if (colon != std::string::npos && colon + 1 < source.size() &&
        std::all_of(source.begin() + colon + 1, source.end(),
                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; })) {
        return ItemKind::Text;
    }
    // Extensions are compared in lower case, so "Logo.PNG" counts as a picture. The cast to
    // unsigned char is needed because tolower is undefined for negative values other than EOF.
    std::string lower = source;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    });
    if (packer::ItemFiles::isDescription(lower)) {
        return ItemKind::Description;
    }
    for (const char* picture : {".png", ".jpg", ".jpeg", ".gif"}) {
        if (endsWith(lower, picture)) {
            return ItemKind::Picture;
        }
    }
    for (const char* sound : {".wav", ".ogg", ".mp3", ".s3m", ".mod", ".xm"}) {
        if (endsWith(lower, sound)) {
            return ItemKind::Sound;
        }
    }
    return ItemKind::Other;
}

} // namespace desccheck
