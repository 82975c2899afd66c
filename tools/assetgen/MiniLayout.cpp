// Each game is described as a list of piles on the 800x600 table; the painter scales them.
#include "tools/assetgen/MiniLayout.h"

#include "tools/assetgen/Draw.h"

#include <algorithm>
#include <vector>

namespace assetgen {

namespace {

// Card k lies at x + k * dx, y + k * dy, and the face-down cards come first, underneath. Spider's
// first pile, at y 30 with 5 down, 1 up and dy 12, has its last card at y 90.
struct MiniPile {
    double x, y;   // top-left of the first card on the 800x600 table
    int down, up;  // face-down cards, then face-up cards (0 and 0 = an empty slot)
    double dx, dy; // fan offset per card
};

// The order of the piles matters: later ones are painted over earlier ones, and a pile's position
// in the list helps choose its suit.
struct MiniGame {
    double cardW, cardH;
    std::vector<MiniPile> piles;
};

// The case numbers are the same game numbers that index the name tables below. An unknown number
// gives no piles, so paint draws nothing for it.
MiniGame layoutOf(int game) {
    MiniGame g{70, 100, {}};
    switch (game) {
    case 0: // Klondike
        g.piles.push_back({65, 30, 1, 0, 0, 0});
        g.piles.push_back({165, 30, 0, 1, 0, 0});
        for (int i = 0; i < 4; ++i) {
            g.piles.push_back({365.0 + 100 * i, 30, 0, 0, 0, 0});
        }
        // Column i hides i cards under one open card. The last column stands at x 665 with six
        // cards down, and its open card is at y 160 + 6 * 14 = 244.
        for (int i = 0; i < 7; ++i) {
            g.piles.push_back({65.0 + 100 * i, 160, i, 1, 0, 14});
        }
        break;
    case 1: // La Belle Lucie: the aces set out, sixteen fans of three in two rows
        for (int i = 0; i < 4; ++i) {
            g.piles.push_back({25, 20.0 + 110 * i, 0, 1, 0, 0});
        }
        // The remainder picks the column and the quotient the row: fan 9 is column 1, row 1, at x
        // 204, y 260.
        for (int i = 0; i < 16; ++i) {
            g.piles.push_back({120.0 + 84 * (i % 8), 20.0 + 240 * (i / 8), 0, 3, 0, 22});
        }
        break;
    case 2: // Nestor: six columns of seven, ten reserve singles, the discard pile
        for (int i = 0; i < 6; ++i) {
            g.piles.push_back({40.0 + 95 * i, 20, 0, 7, 0, 26});
        }
        for (int i = 0; i < 10; ++i) {
            g.piles.push_back({14.0 + 78 * i, 400, 0, 1, 0, 0});
        }
        g.piles.push_back({680, 20, 0, 0, 0, 0});
        break;
    case 3: // Pyramid: the stock on the left, three discard piles on the right
        // Row r has r + 1 cards and starts 40 further left than the row above, half the 80 between
        // cards, so each card sits under the gap of two. Rows are 52 apart but cards 100 high, so
        // they must be added from the top down to overlap properly.
        for (int r = 0; r < 7; ++r) {
            for (int i = 0; i <= r; ++i) {
                g.piles.push_back({365.0 - r * 40 + i * 80, 20.0 + r * 52, 0, 1, 0, 0});
            }
        }
        g.piles.push_back({25, 20, 1, 0, 0, 0});
        for (int i = 0; i < 3; ++i) {
            g.piles.push_back({705, 20.0 + 125 * i, 0, 1, 0, 0});
        }
        break;
    case 4: { // TriPeaks: all twenty-eight peak cards are dealt face up
        const int rows[4] = {3, 6, 9, 10};
        for (int r = 0; r < 4; ++r) {
            for (int i = 0; i < rows[r]; ++i) {
                double x;
                if (r == 3) {
                    x = 50 + i * 70;
                } else if (r == 2) {
                    x = 85 + i * 70;
                } else if (r == 1) {
                    // i / 2 picks the peak and i % 2 the left or right card: i = 3 gives 120 + 210
                    // + 70 = 400.
                    x = 120 + (i / 2) * 210 + (i % 2) * 70;
                } else {
                    x = 155 + i * 210;
                }
                g.piles.push_back({x, 30.0 + r * 50, 0, 1, 0, 0});
            }
        }
        g.piles.push_back({300, 400, 1, 0, 0, 0});
        g.piles.push_back({420, 400, 0, 1, 0, 0});
        break;
    }
    case 5: // Addiction
        // Thirteen columns 60 apart need narrower cards: the last one runs from x 732 to 788,
        // while cards 70 wide would overlap.
        g.cardW = 56;
        g.cardH = 80;
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 13; ++c) {
                // This fixed pattern leaves slots 5, 22 and 39 empty: row 0 column 5, row 1 column
                // 9 and row 3 column 0.
                bool gap = (r * 13 + c) % 17 == 5;
                g.piles.push_back({12.0 + 60 * c, 40.0 + 100 * r, 0, gap ? 0 : 1, 0, 0});
            }
        }
        break;
    case 6: // Canfield
        g.piles.push_back({60, 30, 1, 0, 0, 0});
        g.piles.push_back({150, 30, 0, 1, 0, 0});
        g.piles.push_back({60, 160, 0, 5, 0, 16});
        for (int i = 0; i < 4; ++i) {
            g.piles.push_back({300.0 + 110 * i, 30, 0, i == 0 ? 1 : 0, 0, 0});
            g.piles.push_back({300.0 + 110 * i, 160, 0, 3, 0, 22});
        }
        break;
    case 7: // Freecell
        for (int i = 0; i < 4; ++i) {
            g.piles.push_back({20.0 + 85 * i, 30, 0, 0, 0, 0});
            g.piles.push_back({450.0 + 85 * i, 30, 0, 0, 0, 0});
        }
        for (int i = 0; i < 8; ++i) {
            // Four columns of seven and four of six make up the 52 cards.
            g.piles.push_back({45.0 + 90 * i, 160, 0, i < 4 ? 7 : 6, 0, 22});
        }
        break;
    case 8: // Forty Thieves
        g.cardW = 56;
        g.cardH = 80;
        for (int i = 0; i < 8; ++i) {
            g.piles.push_back({100.0 + 75 * i, 20, 0, 0, 0, 0});
        }
        for (int i = 0; i < 10; ++i) {
            g.piles.push_back({25.0 + 75 * i, 130, 0, 4, 0, 20});
        }
        g.piles.push_back({25, 20, 1, 0, 0, 0});
        break;
    case 9: // Spider
        for (int i = 0; i < 10; ++i) {
            // Four piles of six and six of five make 54 cards, each pile with only its last card
            // open.
            g.piles.push_back({20.0 + 78 * i, 30, i < 4 ? 5 : 4, 1, 0, 12});
        }
        g.piles.push_back({690, 420, 1, 0, 0, 0});
        break;
    default:
        break;
    }
    return g;
}

} // namespace

void MiniLayout::paint(cairo_t* cr, int game, double w, double h, bool dimmed, int suits) {
    MiniGame g = layoutOf(game);
    // One scale for both directions keeps the cards' shape. The height counts as 560 because the
    // lowest card of any layout ends at 520. A box of 188 x 128 gives min(0.235, 0.229), so the
    // width has room to spare and the translation centres it.
    double s = std::min(w / 800.0, h / 560.0);
    cairo_save(cr);
    cairo_translate(cr, (w - 800 * s) / 2, (h - 560 * s) / 2);
    cairo_scale(cr, s, s);
    int index = 0;
    for (const MiniPile& p : g.piles) {
        int total = p.down + p.up;
        if (total == 0) {
            Draw::roundedRect(cr, p.x, p.y, g.cardW, g.cardH, 6);
            Draw::rgb(cr, 0xFFFFFF, 0.45);
            // The line width is divided by the scale so that it comes out as 1 in the caller's
            // units however small the miniature is.
            cairo_set_line_width(cr, 1.0 / s);
            cairo_stroke(cr);
            // Skipping the rest also skips ++index, so empty slots do not use up a turn in the
            // suit cycle.
            continue;
        }
        for (int k = 0; k < total; ++k) {
            double x = p.x + k * p.dx, y = p.y + k * p.dy;
            Draw::roundedRect(cr, x, y, g.cardW, g.cardH, 6);
            bool down = k < p.down;
            uint32_t fill = down ? (dimmed ? 0x6A7280 : 0x2A5BC0) : (dimmed ? 0xC8C8C8 : 0xFFFDF6);
            Draw::rgb(cr, fill);
            cairo_fill_preserve(cr);
            Draw::rgb(cr, 0x202020, 0.8);
            cairo_set_line_width(cr, 0.6 / s);
            cairo_stroke(cr);
            // Only the top card of a pile gets a suit; the open cards beneath it stay blank.
            if (!down && k == total - 1) {
                // Neighbouring piles get different suits, and each game starts the cycle
                // elsewhere. With suits 2, Spider (game 9) gives pile 0 Hearts, since 9 is odd,
                // and pile 1 Clubs. Any value other than 1 or 2 keeps all four.
                int suit = (index + game) % 4;
                if (suits == 1) {
                    suit = Clubs;
                } else if (suits == 2) {
                    suit = (index + game) % 2 == 0 ? Clubs : Hearts;
                }
                Draw::fillSuit(cr, suit, x + g.cardW / 2, y + g.cardH / 2, g.cardH * 0.42,
                               dimmed ? 0x777777 : Draw::suitColour(suit));
            }
        }
        ++index;
    }
    cairo_restore(cr);
}

// The names must stay in the order of the cases in layoutOf, and game must be from 0 to kGames - 1
// because it indexes the table directly. The same holds for registryWord and shortName.
std::string MiniLayout::displayName(int game) {
    static const char* names[kGames] = {"Klondike",      "La Belle Lucie", "Nestor",   "Pyramid",
                                        "TriPeaks",      "Addiction",      "Canfield", "Freecell",
                                        "Forty Thieves", "Spider"};
    return names[game];
}

std::string MiniLayout::registryWord(int game) {
    static const char* words[kGames] = {"Klondike",     "LaBelleLucie", "Nestor",   "Pyramid",
                                        "TriPeaks",     "Addiction",    "Canfield", "Freecell",
                                        "FortyThieves", "Spider"};
    return words[game];
}

std::string MiniLayout::regText(int game) {
    // Only game 8 differs from registryWord, giving "Forty" instead of "FortyThieves".
    return game == 8 ? std::string("Forty") : registryWord(game);
}

std::string MiniLayout::shortName(int game) {
    static const char* names[kGames] = {"KLONDIKE",  "LUCIE",    "NESTOR",   "PYRAMID", "TRIPEAKS",
                                        "ADDICTION", "CANFIELD", "FREECELL", "FORTY",   "SPIDER"};
    return names[game];
}

} // namespace assetgen
