// Card faces, values, backs and highlights, drawn as vectors at 70x100 units and scaled down
// for the small set, so both sets share one design.
#include "tools/assetgen/CardArt.h"

#include "tools/assetgen/CourtFigure.h"
#include "tools/assetgen/Draw.h"

#include <cmath>
#include <string>

namespace assetgen {

namespace {

// Draws card faces, values and backs with cairo in one 70x100 unit space and hands the finished
// strips to the catalog. paintAll runs paintSet once per card size, then adds the highlights, the
// separate back pictures and the samples. paintFace, paintValue and paintBack draw at the origin,
// so the caller must first set translation, clip and scale on the context. paintValue leaves the
// background alone, so wherever a whole card is composed the face goes down before the value.
// Suits run 0..3 and ranks 1..13, and both are used directly as table indexes.
const char* rankText(int rank) {
    static const char* texts[] = {"",  "A", "2", "3",  "4", "5", "6",
                                  "7", "8", "9", "10", "J", "Q", "K"};
    return texts[rank];
}

// Pip centres for ranks 2..10 in the central box: column (0 left, 1 centre, 2 right), row 0..1.
struct Pip {
    int column;
    double row;
};

// Rows are fractions of the pip area, so pips can move or resize the grid without touching this
// table. Ranks outside 2..10 give an empty list and therefore no pips; paintValue handles the ace
// and the court cards itself.
std::vector<Pip> pipLayout(int rank) {
    switch (rank) {
    case 2:
        return {{1, 0}, {1, 1}};
    case 3:
        return {{1, 0}, {1, 0.5}, {1, 1}};
    case 4:
        return {{0, 0}, {2, 0}, {0, 1}, {2, 1}};
    case 5:
        return {{0, 0}, {2, 0}, {1, 0.5}, {0, 1}, {2, 1}};
    case 6:
        return {{0, 0}, {2, 0}, {0, 0.5}, {2, 0.5}, {0, 1}, {2, 1}};
    case 7:
        return {{0, 0}, {2, 0}, {1, 0.25}, {0, 0.5}, {2, 0.5}, {0, 1}, {2, 1}};
    case 8:
        return {{0, 0}, {2, 0}, {1, 0.25}, {0, 0.5}, {2, 0.5}, {1, 0.75}, {0, 1}, {2, 1}};
    case 9:
        return {{0, 0},       {2, 0},       {0, 1.0 / 3}, {2, 1.0 / 3}, {1, 0.5},
                {0, 2.0 / 3}, {2, 2.0 / 3}, {0, 1},       {2, 1}};
    case 10:
        return {{0, 0},       {2, 0},       {1, 1.0 / 6}, {0, 1.0 / 3}, {2, 1.0 / 3},
                {0, 2.0 / 3}, {2, 2.0 / 3}, {1, 5.0 / 6}, {0, 1},       {2, 1}};
    default:
        return {};
    }
}

} // namespace

void CardArt::cardShape(cairo_t* cr, double inset) {
    // The default inset of 0.5 puts the middle of a 1 unit outline half a unit inside the card, so
    // the stroke covers 0..1 and is not cut in half by the picture edge. The corner radius stays
    // 5.5 whatever the inset.
    Draw::roundedRect(cr, inset, inset, kWidth - 2 * inset, kHeight - 2 * inset, 5.5);
}

void CardArt::paintFace(cairo_t* cr) {
    cardShape(cr);
    Draw::verticalGradient(cr, 0, kHeight, 0xFFFFFF, 0xF1ECDD);
    // The path is kept after the fill so that the outline follows exactly the same shape.
    cairo_fill_preserve(cr);
    Draw::rgb(cr, 0x7A7A7A);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
}

void CardArt::cornerIndex(cairo_t* cr, int suit, int rank) {
    uint32_t ink = Draw::suitColour(suit);
    // The second turn moves the origin to the bottom right corner and rotates by half a circle, so
    // the same coordinates serve both corners: the suit mark at (8.2, 24) lands at (61.8, 76)
    // upside down.
    for (int turn = 0; turn < 2; ++turn) {
        cairo_save(cr);
        if (turn == 1) {
            cairo_translate(cr, kWidth, kHeight);
            cairo_rotate(cr, M_PI);
        }
        Draw::rgb(cr, ink);
        // Ten is the one rank with two characters, so it takes a condensed face and a smaller size
        // to fit the same corner.
        bool ten = rank == 10;
        Draw::text(cr, ten ? Face::SansCondensedBold : Face::SansBold, ten ? 13.5 : 15.0,
                   rankText(rank), 8.2, 15.5, 1);
        Draw::fillSuit(cr, suit, 8.2, 24.0, 10.0, ink);
        cairo_restore(cr);
    }
}

void CardArt::pips(cairo_t* cr, int suit, int rank) {
    uint32_t ink = Draw::suitColour(suit);
    // Nine and ten pips sit in a narrower, smaller grid so that they clear the corner
    // indices, which matters most on the small cards where every unit is 0.8 pixel.
    const bool crowded = rank >= 9;
    const double xs[3] = {crowded ? 25.5 : 23.5, 35.0, crowded ? 44.5 : 46.5};
    const double top = crowded ? 18.0 : 19.0, bottom = crowded ? 82.0 : 81.0;
    double size = crowded ? 11.5 : 14.5;
    for (const Pip& p : pipLayout(rank)) {
        // Row 0 is the top line and row 1 the bottom one. The centre pip of a seven has row 0.25,
        // giving 19 + 62 * 0.25 = 34.5. Both grids are symmetrical about 50, the middle of the
        // card, so a row of 0.5 lands there in either.
        double x = xs[p.column], y = top + (bottom - top) * p.row;
        cairo_save(cr);
        cairo_translate(cr, x, y);
        // A pip exactly on the middle line stays upright because the test is strict.
        if (p.row > 0.5) {
            cairo_rotate(cr, M_PI); // lower pips point the other way, as on a real deck
        }
        Draw::fillSuit(cr, suit, 0, 0, size, ink);
        cairo_restore(cr);
    }
}

void CardArt::paintValue(cairo_t* cr, int suit, int rank) {
    // The corner marks are common to every rank; the branches below choose only the middle: one
    // large suit mark for rank 1, a pip grid for 2..10 and a portrait for 11..13.
    cornerIndex(cr, suit, rank);
    uint32_t ink = Draw::suitColour(suit);
    if (rank == 1) {
        if (suit == Spades) { // the ace of spades gets its ornament
            cairo_arc(cr, kWidth / 2.0, kHeight / 2.0, 19, 0, 2 * M_PI);
            Draw::rgb(cr, 0xC9A227);
            cairo_set_line_width(cr, 1.2);
            cairo_stroke(cr);
            // The outer ring keeps the gold set for the inner one, since a stroke uses up the path
            // but not the source colour.
            cairo_arc(cr, kWidth / 2.0, kHeight / 2.0, 21.5, 0, 2 * M_PI);
            cairo_set_line_width(cr, 0.6);
            cairo_stroke(cr);
        }
        // The spade is drawn smaller than the other aces to leave space inside its rings.
        Draw::fillSuit(cr, suit, kWidth / 2.0, kHeight / 2.0, suit == Spades ? 28 : 34, ink);
    } else if (rank <= 10) {
        pips(cr, suit, rank);
    } else {
        // The panel spans 15..55 across and 9..91 down, which centres it on the card and leaves
        // the side strips to the corner indices.
        CourtFigure::paint(cr, suit, rank, 15.0, 9.0, 40.0, 82.0);
    }
}

void CardArt::paintBack(cairo_t* cr, int design) {
    // The three tables are indexed by design, which must lie in 0..kBackDesigns - 1. A new design
    // needs an entry in each of them and a branch below.
    static const uint32_t base[kBackDesigns] = {0x1E4FA8, 0xB3202A, 0x1E7A46, 0x5B2C83};
    static const uint32_t dark[kBackDesigns] = {0x123070, 0x7A1018, 0x0F4A2A, 0x361650};
    static const uint32_t line[kBackDesigns] = {0x9CC3FF, 0xFFB0A8, 0xA8E6B8, 0xF2C744};
    cardShape(cr);
    Draw::rgb(cr, 0xFFFFFF);
    cairo_fill_preserve(cr);
    Draw::rgb(cr, 0x7A7A7A);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    const double in = 4.0;
    double w = kWidth - 2 * in, h = kHeight - 2 * in;
    Draw::roundedRect(cr, in, in, w, h, 3.5);
    cairo_save(cr);
    // The patterns below run past the inner panel on purpose and rely on this clip to trim them.
    // The path survives the clip call and is then filled with the gradient. The matching restore
    // comes after the last pattern branch.
    cairo_clip_preserve(cr);
    Draw::verticalGradient(cr, in, in + h, base[design], dark[design]);
    cairo_fill(cr);
    Draw::rgb(cr, line[design], 0.8);
    cairo_set_line_width(cr, 0.9);
    if (design <= 1) { // lattice
        // Lines start a full card height to the left because each one moves 100 units sideways on
        // its way across the card: the first falling line, from (-100, 0), just reaches x = 0 at
        // the bottom. Both directions are collected into one path and stroked once, so the
        // translucent ink does not get denser where they cross.
        for (double d = -kHeight; d < kWidth + kHeight; d += 6) {
            cairo_move_to(cr, d, 0);
            cairo_line_to(cr, d + kHeight, kHeight);
            cairo_move_to(cr, d, kHeight);
            cairo_line_to(cr, d + kHeight, 0);
        }
        cairo_stroke(cr);
        // a medallion in the middle
        cairo_arc(cr, kWidth / 2.0, kHeight / 2.0, 14, 0, 2 * M_PI);
        Draw::rgb(cr, dark[design]);
        cairo_fill_preserve(cr);
        Draw::rgb(cr, line[design]);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        Draw::fillSuit(cr, design == 0 ? Spades : Hearts, kWidth / 2.0, kHeight / 2.0, 14,
                       0xFFFFFF);
    } else if (design == 2) { // rows of diamonds
        for (int row = 0; row < 12; ++row) {
            for (int col = 0; col < 8; ++col) {
                // Odd rows shift by 4.5, half the 9 unit column step, which staggers the diamonds.
                // The last column starts at x = 69, already past the panel edge at 66, so the clip
                // cuts the pattern instead of leaving a gap.
                double x = in + 2 + col * 9 + (row % 2) * 4.5, y = in + 4 + row * 8.5;
                Draw::fillSuit(cr, Diamonds, x, y, 7, (row + col) % 3 == 0 ? 0xF2C744 : line[2]);
            }
        }
    } else { // a mosaic of the four suits around a golden star
        for (int row = 0; row < 9; ++row) {
            for (int col = 0; col < 6; ++col) {
                double x = in + 5 + col * 11, y = in + 5 + row * 11;
                // The sum of row and column picks the suit, so neighbours across and down always
                // differ and equal suits line up along diagonals.
                Draw::fillSuit(cr, (row + col) % 4, x, y, 6.5,
                               (row + col) % 2 ? line[3] : 0xC9B8E8);
            }
        }
        // This shift of origin lasts until the restore below, so the frame line is again drawn in
        // card coordinates.
        cairo_translate(cr, kWidth / 2.0, kHeight / 2.0);
        cairo_move_to(cr, 0, -16);
        // The star has ten corners, 36 degrees apart, alternating between radius 16 and 7. Corner
        // 0 is the move to (0, -16) above; i = 1 gives radius 7 at -54 degrees and i = 2 gives
        // radius 16 at -18 degrees.
        for (int i = 1; i < 10; ++i) {
            double r = i % 2 ? 7 : 16, a = i * M_PI / 5 - M_PI / 2;
            cairo_line_to(cr, r * std::cos(a), r * std::sin(a));
        }
        cairo_close_path(cr);
        Draw::rgb(cr, 0xF2C744);
        cairo_fill_preserve(cr);
        Draw::rgb(cr, dark[3]);
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
    // inner frame line
    Draw::roundedRect(cr, in + 0.5, in + 0.5, w - 1, h - 1, 3.5);
    Draw::rgb(cr, 0xFFFFFF, 0.7);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
}

void CardArt::paintSet(Catalog& catalog, double scale, const char* valueName, const char* backName,
                       const char* faceName) {
    // Cell sizes are rounded to whole pixels so that strip cells start on pixel boundaries: a
    // scale of 0.8 gives 56 by 80. Rounding also avoids losing a pixel if the product falls just
    // under a whole number.
    int cw = static_cast<int>(std::lround(kWidth * scale));
    int ch = static_cast<int>(std::lround(kHeight * scale));
    Picture values(cw * 13, ch * 4);
    cairo_t* cr = values.context();
    for (int suit = 0; suit < 4; ++suit) {
        for (int rank = 1; rank <= 13; ++rank) {
            cairo_save(cr);
            // The cell is clipped and translated in pixels before the scale is applied; scaling
            // first would shrink the offsets as well. Rank 7 of suit 2 starts at (420, 200) in the
            // normal set and (336, 160) in the small one. The clip keeps a value from spilling
            // into its neighbours.
            cairo_rectangle(cr, (rank - 1) * cw, suit * ch, cw, ch);
            cairo_clip(cr);
            cairo_translate(cr, (rank - 1) * cw, suit * ch);
            cairo_scale(cr, scale, scale);
            paintValue(cr, suit, rank);
            cairo_restore(cr);
        }
    }
    // The context is released before the picture is moved into the catalog, and the variable is
    // then reused for the next picture.
    cairo_destroy(cr);
    catalog.add(valueName, std::move(values), 13, 4);

    // Backs are stacked in one column, so the row number in the strip is the design number.
    Picture backs(cw, ch * kBackDesigns);
    cr = backs.context();
    for (int d = 0; d < kBackDesigns; ++d) {
        cairo_save(cr);
        cairo_rectangle(cr, 0, d * ch, cw, ch);
        cairo_clip(cr);
        cairo_translate(cr, 0, d * ch);
        cairo_scale(cr, scale, scale);
        paintBack(cr, d);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    catalog.add(backName, std::move(backs), 1, kBackDesigns);

    Picture face(cw, ch);
    cr = face.context();
    cairo_scale(cr, scale, scale);
    paintFace(cr);
    cairo_destroy(cr);
    catalog.add(faceName, std::move(face));
}

void CardArt::paintHighlight(Catalog& catalog, const char* name, double scale, uint32_t colour) {
    int cw = static_cast<int>(std::lround(kWidth * scale));
    int ch = static_cast<int>(std::lround(kHeight * scale));
    // The glow lies inside the card's own box so that it lines up with the card however
    // the game anchors it.
    Picture ring(cw, ch);
    cairo_t* cr = ring.context();
    cairo_scale(cr, scale, scale);
    // A 3 unit stroke on a path inset by 2 covers 0.5..3.5 units from the edge, so the ring itself
    // stays inside the card box.
    cardShape(cr, 2.0);
    Draw::rgb(cr, colour);
    cairo_set_line_width(cr, 3.0);
    cairo_stroke(cr);
    cairo_destroy(cr);
    // The glow is made from the finished ring pixels. Its last argument is the same at both card
    // scales.
    Picture glow = Draw::glowOf(ring, colour, 3);
    cr = glow.context();
    // This is a new context on another picture, so the scale has to be set again before the thin
    // white core line is drawn along the same path as the ring.
    cairo_scale(cr, scale, scale);
    cardShape(cr, 2.0);
    Draw::rgb(cr, 0xFFFFFF, 0.9);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    cairo_destroy(cr);
    catalog.add(name, std::move(glow));
}

void CardArt::paintAll(Catalog& catalog) {
    paintSet(catalog, 1.0, "icardvalue", "icardbacks", "icardface");
    paintSet(catalog, 0.8, "ismallcards", "ismallcardbacks", "ismallcardfaces");
    paintHighlight(catalog, "icardselecthighlight", 1.0, 0xFFC930);
    paintHighlight(catalog, "imoveablecardhighlight", 0.8, 0x35E0FF);
    paintHighlight(catalog, "imoveablecardhighlightpurple", 0.8, 0xC15CFF);
    // the options dialog shows each back design as a picture of its own
    for (int d = 0; d < kBackDesigns; ++d) {
        Picture back(kWidth, kHeight);
        cairo_t* cr = back.context();
        paintBack(cr, d);
        cairo_destroy(cr);
        // Names count from 1 while designs count from 0, so design 0 becomes icardbacks1.
        catalog.add("icardbacks" + std::to_string(d + 1), std::move(back));
    }
    paintSamples(catalog);
}

void CardArt::paintSamples(Catalog& catalog) {
    // A hand of cards on felt at both sizes, and the court cards enlarged, as the table shows them.
    Picture sample(1000, 210);
    cairo_t* cr = sample.context();
    Draw::rgb(cr, 0x1F6B3A);
    cairo_paint(cr);
    // Each pair is suit, then rank, in the order paintValue takes them.
    const int picks[][2] = {{Hearts, 1},  {Spades, 10}, {Diamonds, 7}, {Clubs, 11},
                            {Hearts, 12}, {Spades, 13}, {Diamonds, 3}, {Clubs, 9}};
    for (int size = 0; size < 2; ++size) {
        double scale = size == 0 ? 1.0 : 0.8;
        for (int i = 0; i < 8; ++i) {
            cairo_save(cr);
            // Cards step by 74 units times the scale, leaving a gap of 4 units. At normal size the
            // eighth starts at 528 and ends at 598, clear of the backs that start at 620.
            cairo_translate(cr, 10 + i * (scale * 74), 10 + size * 110);
            cairo_scale(cr, scale, scale);
            paintFace(cr);
            paintValue(cr, picks[i][0], picks[i][1]);
            cairo_restore(cr);
        }
        for (int d = 0; d < kBackDesigns; ++d) {
            cairo_save(cr);
            cairo_translate(cr, 620 + d * (scale * 74), 10 + size * 110);
            cairo_scale(cr, scale, scale);
            paintBack(cr, d);
            cairo_restore(cr);
        }
    }
    cairo_destroy(cr);
    catalog.addPreview("cards on felt", std::move(sample));

    Picture courts(910, 400);
    cr = courts.context();
    Draw::rgb(cr, 0x1F6B3A);
    cairo_paint(cr);
    for (int suit = 0; suit < 4; ++suit) {
        for (int rank = 11; rank <= 13; ++rank) {
            // The twelve court cards are numbered 0..11 and laid out six to a row. The king of
            // suit 2 is 2 * 3 + 2 = 8, so it goes in column 2 of row 1, at (305, 202).
            int i = suit * 3 + rank - 11;
            cairo_save(cr);
            cairo_translate(cr, (i % 6) * 150 + 5, (i / 6) * 200 + 2);
            cairo_scale(cr, 1.9, 1.9);
            paintFace(cr);
            paintValue(cr, suit, rank);
            cairo_restore(cr);
        }
    }
    cairo_destroy(cr);
    catalog.addPreview("court cards enlarged", std::move(courts));
}

} // namespace assetgen
