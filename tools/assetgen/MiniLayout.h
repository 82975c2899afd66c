// A schematic of each game's table (piles, fans, face-down cards) drawn in miniature for the
// menu buttons, the layout previews and the instruction pages; plus the games' names.
#pragma once

#include <cairo.h>

#include <string>

namespace assetgen {

class MiniLayout {
public:
    static constexpr int kGames = 10;

    // Draws game `game`'s table scaled into a w x h box at the origin. The face-up cards show
    // all four suits, or only clubs (suits 1), or clubs and hearts (suits 2), as the decks of
    // Spider's suit challenges hold.
    static void paint(cairo_t* cr, int game, double w, double h, bool dimmed, int suits = 4);
    static std::string displayName(int game);
    // The word the main menu's button names use ("FortyThieves").
    static std::string registryWord(int game);
    // The word the game's registry text begins with ("Forty"), used in page names.
    static std::string regText(int game);
    static std::string shortName(int game);
};

} // namespace assetgen
