// Every picture the generator makes passes through here: written as one PNG per archive item
// (or per program resource) and remembered, in order, for the contact sheet.
#pragma once

#include "tools/assetgen/Picture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace assetgen {

struct CatalogEntry {
    std::string name;
    int columns = 1; // strip cells across and down, shown on the contact sheet
    int rows = 1;
    std::shared_ptr<Picture> picture;
};

class Catalog {
public:
    Catalog(std::string itemFolder, std::string resourceFolder);

    // An archive item "name" (file name.png).
    void add(const std::string& name, Picture&& picture, int columns = 1, int rows = 1);
    // An archive item whose pixels are exact 32-bit words 0xAARRGGBB (tables, not pictures).
    void addWords(const std::string& name, int width, int height,
                  const std::vector<uint32_t>& words);
    // A picture shown on the contact sheet only (a composed sample, not an item).
    void addPreview(const std::string& name, Picture&& picture);
    // A program resource (not in the archive): file name given whole.
    void addResource(const std::string& fileName, Picture&& picture);
    void addResourceText(const std::string& fileName, const std::string& text);

    const std::vector<CatalogEntry>& entries() const { return m_entries; }
    // The picture of an item made earlier in this run, or null.
    const Picture* find(const std::string& name) const;
    bool failed() const { return m_failed; }

private:
    void writePicture(const std::string& path, const Picture& picture);

    std::string m_itemFolder;
    std::string m_resourceFolder;
    std::vector<CatalogEntry> m_entries;
    bool m_failed = false;
};

} // namespace assetgen
