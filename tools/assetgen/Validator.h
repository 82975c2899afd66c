// Checks the generated items against the inventory of what the game needs: every item present,
// strips divisible into their cells, fonts complete, metrics tables lossless, transition masks
// large enough, every text item written. One problem = one line of text.
#pragma once

#include "tools/assetgen/PngFile.h"

#include <string>
#include <vector>

namespace assetgen {

struct ValidatorFolders {
    std::string items;     // archive items, one PNG per item
    std::string resources; // the program's own resources
    std::string strings;   // data/text/strings.txt
};

class Validator {
public:
    explicit Validator(ValidatorFolders folders);

    // Checks one inventory line ("kind name args..."); problems are appended.
    void checkLine(const std::string& line, std::vector<std::string>* problems) const;
    // Checks every line of an inventory file.
    std::vector<std::string> checkInventory(const std::string& inventoryPath) const;

    void checkImage(const std::string& name, int w, int h, std::vector<std::string>* out) const;
    void checkStrip(const std::string& name, int columns, int rows, int cellW, int cellH,
                    std::vector<std::string>* out) const;
    void checkFont(const std::string& name, std::vector<std::string>* out) const;
    void checkMask(const std::string& name, int radius, std::vector<std::string>* out) const;
    void checkText(const std::string& key, std::vector<std::string>* out) const;
    void checkResource(const std::string& file, int w, int h, std::vector<std::string>* out) const;
    // The hot spot of cursor `id` in resources/hotspots.txt must lie inside a w x h cursor.
    void checkHotSpot(const std::string& id, int w, int h, std::vector<std::string>* out) const;

private:
    // Reads item `name`; a missing or unreadable one is reported and answers false.
    bool loadItem(const std::string& name, PngImage* img, std::vector<std::string>* out) const;

    ValidatorFolders m_folders;
};

} // namespace assetgen
