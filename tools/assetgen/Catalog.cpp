// Writes generated pictures as PNG files and keeps them for the contact sheet.
#include "tools/assetgen/Catalog.h"

#include "tools/assetgen/PngFile.h"

#include <cstdio>
#include <fstream>

namespace assetgen {

// Writes pictures and data to the two folders and keeps the pictures in memory, in the order
// added, for later lookup and display. A failed write is reported and sets a flag that is never
// cleared, but work goes on, so the caller must ask failed() at the end.
Catalog::Catalog(std::string itemFolder, std::string resourceFolder)
    : m_itemFolder(std::move(itemFolder)), m_resourceFolder(std::move(resourceFolder)) {}

void Catalog::writePicture(const std::string& path, const Picture& picture) {
    if (!PngFile::write(path, picture.width(), picture.height(), picture.rgba())) {
        fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
        m_failed = true;
    }
}

void Catalog::add(const std::string& name, Picture&& picture, int columns, int rows) {
    // The file must be written before the picture is moved into the entry below. A failed write
    // still leaves the entry in place.
    writePicture(m_itemFolder + "/" + name + ".png", picture);
    CatalogEntry entry;
    entry.name = name;
    entry.columns = columns;
    entry.rows = rows;
    entry.picture = std::make_shared<Picture>(std::move(picture));
    m_entries.push_back(std::move(entry));
}

void Catalog::addWords(const std::string& name, int width, int height,
                       const std::vector<uint32_t>& words) {
    // Starts as zeros, so missing words become zero pixels, while surplus words are ignored.
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * 4, 0);
    for (size_t i = 0; i < words.size() && i * 4 < bytes.size(); ++i) {
        // Reorders each word to red, green, blue, alpha: 0x80FF4020 becomes FF 40 20 80. No entry
        // is kept, so find cannot return these items.
        bytes[4 * i] = static_cast<uint8_t>(words[i] >> 16);
        bytes[4 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
        bytes[4 * i + 2] = static_cast<uint8_t>(words[i]);
        bytes[4 * i + 3] = static_cast<uint8_t>(words[i] >> 24);
    }
    std::string path = m_itemFolder + "/" + name + ".png";
    if (!PngFile::write(path, width, height, bytes)) {
        fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
        m_failed = true;
    }
}

// Returns the first match. The catalog keeps ownership, and the pointer survives later additions
// because entries hold their pictures through shared pointers.
const Picture* Catalog::find(const std::string& name) const {
    for (const CatalogEntry& entry : m_entries) {
        if (entry.name == name) {
            return entry.picture.get();
        }
    }
    return nullptr;
}

void Catalog::addPreview(const std::string& name, Picture&& picture) {
    CatalogEntry entry;
    // The contact sheet recognises this prefix when it chooses a scale.
    entry.name = "sample: " + name;
    entry.picture = std::make_shared<Picture>(std::move(picture));
    m_entries.push_back(std::move(entry));
}

void Catalog::addResource(const std::string& fileName, Picture&& picture) {
    writePicture(m_resourceFolder + "/" + fileName, picture);
    CatalogEntry entry;
    entry.name = "resource " + fileName;
    entry.picture = std::make_shared<Picture>(std::move(picture));
    m_entries.push_back(std::move(entry));
}

void Catalog::addResourceText(const std::string& fileName, const std::string& text) {
    std::string path = m_resourceFolder + "/" + fileName;
    std::ofstream out(path, std::ios::binary);
    out << text;
    // One test covers a failed open too, since writing to an unopened stream also leaves it in
    // error.
    if (!out) {
        fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
        m_failed = true;
    }
}

} // namespace assetgen
