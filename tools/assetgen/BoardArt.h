// Boards: transparent 800x600 pictures laid over the felt that mark every pile of a game's
// table. Each board is drawn from a layout file in data/layout, one file per table.
#pragma once

#include "tools/assetgen/Catalog.h"

#include <string>
#include <vector>

namespace assetgen {

struct PileRect {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;
    // stock, discard, clubs ... diamonds (from the ace), clubsking ... (from the king),
    // clubsbase ... (from the dealt base rank), foundation, kings, aces, tableau, cell
    std::string kind;
};

struct TableLayout {
    std::string board; // item name of the board picture
    std::vector<PileRect> rects;
};

class BoardArt {
public:
    // Reads one layout file; false with a message in *error when a line is malformed.
    static bool readLayout(const std::string& path, TableLayout* out, std::string* error);
    static Picture paint(const TableLayout& layout);
    // Every layout file of the folder, in name order.
    static bool paintAll(Catalog& catalog, const std::string& layoutFolder);
};

} // namespace assetgen
