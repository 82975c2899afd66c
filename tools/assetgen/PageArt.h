// Instruction pages: a parchment sheet with a title, an optional miniature of the game's table
// and word-wrapped rule text. Each page comes from a text file in data/pages.
#pragma once

#include "tools/assetgen/Catalog.h"

#include <string>
#include <vector>

namespace assetgen {

struct PageText {
    std::string name; // item name
    std::string title;
    int picture = -1; // game whose table is shown, or -1
    int pictureSuits = 4; // the suits its cards show ("picture 9 suits 1": clubs only)
    std::vector<std::string> paragraphs;
    // An empty framed box that a number sprite fills in the game, with a caption after it.
    bool hasBox = false;
    int boxX = 0, boxY = 0, boxW = 0, boxH = 0;
    std::string boxCaption;
};

class PageArt {
public:
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 420;

    static bool readPage(const std::string& path, PageText* out, std::string* error);
    // Draws the page; false when its text does not fit (runs off the page or into its box).
    static bool paint(const PageText& page, Picture* out);
    static bool paintAll(Catalog& catalog, const std::string& pageFolder);
};

} // namespace assetgen
