// Court-card portraits built from simple shapes: robe, face, hair, headwear and an emblem.
#include "tools/assetgen/CourtFigure.h"

#include "tools/assetgen/Draw.h"

#include <cmath>

namespace assetgen {

namespace {

// Paints the portrait panel of a jack, queen or king from a table of colours and a few shapes.
// paint fills the panel, calls halfFigure twice, the second time turned by half a circle, and then
// adds the dividing line, frame and suit marks over the result. All measures are fractions of the
// panel size, so the figure follows the panel. Later shapes cover earlier ones, which makes the
// drawing order part of the design.
struct Costume {
    uint32_t robe;
    uint32_t robeDark;
    uint32_t trim;
    uint32_t hair;
    uint32_t panel;
};

// One costume per suit and rank so that no two court cards look alike.
Costume costumeOf(int suit, int rank) {
    // Rows follow the suit numbers 0..3 and columns are rank - 11, so the rank must be 11, 12 or
    // 13. Each entry lists robe, dark robe, trim, hair and panel colours in the field order of
    // Costume. Suit 2 with rank 12 reads table[2][1], whose robe is 0xAD1457.
    static const Costume table[4][3] = {
        // clubs: greens and browns
        {{0x2E7D32, 0x1B5E20, 0xF2C744, 0x6D4C41, 0xEAF4E4},
         {0x6A1B9A, 0x4A148C, 0xF2C744, 0x3E2723, 0xEEE6F4},
         {0x1565C0, 0x0D47A1, 0xF2C744, 0x9E9E9E, 0xE4ECF6}},
        // spades: blues and blacks
        {{0x283593, 0x1A237E, 0xE0E0E0, 0x212121, 0xE6E8F4},
         {0x37474F, 0x263238, 0xF2C744, 0xD7A94B, 0xECEEEF},
         {0x212121, 0x000000, 0xF2C744, 0xBDBDBD, 0xEDEDED}},
        // hearts: reds and golds
        {{0xC62828, 0x8E0000, 0xF2C744, 0xA1887F, 0xF8E6E6},
         {0xAD1457, 0x78002E, 0xFFFFFF, 0xF0C060, 0xF8E4EE},
         {0xB71C1C, 0x7F0000, 0xF2C744, 0xEEEEEE, 0xF8E8E4}},
        // diamonds: oranges and teal
        {{0xEF6C00, 0xB53D00, 0x2E7D32, 0x5D4037, 0xFBEEDD},
         {0x00838F, 0x005662, 0xF2C744, 0x8D2E1A, 0xE0F2F1},
         {0xD84315, 0x9F0000, 0xF2C744, 0x795548, 0xFBE9E4}},
    };
    return table[suit][rank - 11];
}

void crown(cairo_t* cr, double cx, double top, double w, double h, uint32_t jewel) {
    // The outline climbs the left side, dips between three points and comes down on the right. The
    // centre point is highest, at top; the outer two stop a quarter of the height lower, and the
    // dips reach 60 percent.
    cairo_move_to(cr, cx - w / 2, top + h);
    cairo_line_to(cr, cx - w / 2, top + h * 0.25);
    cairo_line_to(cr, cx - w / 4, top + h * 0.6);
    cairo_line_to(cr, cx, top);
    cairo_line_to(cr, cx + w / 4, top + h * 0.6);
    cairo_line_to(cr, cx + w / 2, top + h * 0.25);
    cairo_line_to(cr, cx + w / 2, top + h);
    cairo_close_path(cr);
    Draw::rgb(cr, 0xF2C230);
    cairo_fill_preserve(cr);
    Draw::rgb(cr, 0x8A6A00);
    cairo_set_line_width(cr, 0.6);
    cairo_stroke(cr);
    // The jewel sits at 72 percent of the height, below the dips, so it lies wholly on the gold
    // band.
    cairo_arc(cr, cx, top + h * 0.72, h * 0.16, 0, 2 * M_PI);
    Draw::rgb(cr, jewel);
    cairo_fill(cr);
}

} // namespace

void CourtFigure::halfFigure(cairo_t* cr, int suit, int rank, double w, double h) {
    // Coordinates: the half panel is w wide and h tall; the figure's waist is at the bottom.
    Costume c = costumeOf(suit, rank);
    // For the 40 by 82 card panel each half is 40 by 41, which gives a centre of 20, a head radius
    // of 6 and a head centre at y = 16.4. Everything on the head is measured in head radii from
    // there.
    double cx = w / 2;
    double headR = w * 0.15;
    double headY = h * 0.40;
    cairo_set_line_width(cr, 0.7);

    // robe: shoulders down to the panel's middle, with a trimmed collar
    cairo_move_to(cr, cx - w * 0.44, h);
    cairo_curve_to(cr, cx - w * 0.44, h * 0.72, cx - w * 0.30, h * 0.62, cx - headR * 0.6,
                   headY + headR * 0.9);
    cairo_line_to(cr, cx + headR * 0.6, headY + headR * 0.9);
    cairo_curve_to(cr, cx + w * 0.30, h * 0.62, cx + w * 0.44, h * 0.72, cx + w * 0.44, h);
    cairo_close_path(cr);
    Draw::verticalGradient(cr, headY, h, c.robe, c.robeDark);
    cairo_fill_preserve(cr);
    Draw::rgb(cr, 0x1A1A1A);
    cairo_stroke(cr);
    // robe pattern: a trim band and a row of suit emblems
    cairo_move_to(cr, cx - headR * 1.1, headY + headR * 0.95);
    cairo_line_to(cr, cx, h * 0.86);
    cairo_line_to(cr, cx + headR * 1.1, headY + headR * 0.95);
    Draw::rgb(cr, c.trim);
    cairo_set_line_width(cr, w * 0.06);
    cairo_stroke(cr);
    // The thick trim width is put back to 0.7 here because the face outline further down relies on
    // it.
    cairo_set_line_width(cr, 0.7);
    Draw::fillSuit(cr, suit, cx - w * 0.27, h * 0.86, w * 0.13, c.trim);
    Draw::fillSuit(cr, suit, cx + w * 0.27, h * 0.86, w * 0.13, c.trim);

    // hair behind the face
    Draw::rgb(cr, c.hair);
    if (rank == 12) { // queen: long hair down to the shoulders
        // The queen's hair goes on before the face and reaches two head radii below its centre, so
        // it remains visible on both sides once the face covers the middle.
        cairo_move_to(cr, cx - headR * 1.35, headY + headR * 2.0);
        cairo_curve_to(cr, cx - headR * 1.6, headY - headR * 0.6, cx - headR, headY - headR * 1.3,
                       cx, headY - headR * 1.2);
        cairo_curve_to(cr, cx + headR, headY - headR * 1.3, cx + headR * 1.6, headY - headR * 0.6,
                       cx + headR * 1.35, headY + headR * 2.0);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else {
        // With y pointing down, the arc from pi to 2 pi is the upper half of a circle. It is
        // slightly larger than the head, so a rim of hair shows around the face.
        cairo_arc(cr, cx, headY - headR * 0.1, headR * 1.12, M_PI, 2 * M_PI);
        cairo_fill(cr);
    }

    // face
    cairo_arc(cr, cx, headY, headR, 0, 2 * M_PI);
    Draw::rgb(cr, 0xF5D0A9);
    cairo_fill_preserve(cr);
    Draw::rgb(cr, 0x6B4A2B);
    cairo_stroke(cr);
    // eyes and mouth
    Draw::rgb(cr, 0x2B1B10);
    cairo_arc(cr, cx - headR * 0.38, headY - headR * 0.1, headR * 0.13, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_arc(cr, cx + headR * 0.38, headY - headR * 0.1, headR * 0.13, 0, 2 * M_PI);
    cairo_fill(cr);
    Draw::rgb(cr, 0xB03030);
    cairo_set_line_width(cr, headR * 0.14);
    cairo_move_to(cr, cx - headR * 0.28, headY + headR * 0.45);
    // The control points lie lower than the ends, which curves the mouth into a smile.
    cairo_curve_to(cr, cx - headR * 0.1, headY + headR * 0.6, cx + headR * 0.1, headY + headR * 0.6,
                   cx + headR * 0.28, headY + headR * 0.45);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 0.7);

    if (rank == 13) { // king: beard and a tall crown
        // The beard is a crescent: the first curve hangs below the chin and the second returns
        // higher up. At the centre its upper edge is about 0.65 head radii below the middle of the
        // face, just under the mouth, so the mouth stays visible.
        cairo_move_to(cr, cx - headR * 0.95, headY + headR * 0.2);
        cairo_curve_to(cr, cx - headR * 0.9, headY + headR * 1.9, cx + headR * 0.9,
                       headY + headR * 1.9, cx + headR * 0.95, headY + headR * 0.2);
        cairo_curve_to(cr, cx + headR * 0.5, headY + headR * 0.8, cx - headR * 0.5,
                       headY + headR * 0.8, cx - headR * 0.95, headY + headR * 0.2);
        Draw::rgb(cr, c.hair);
        cairo_fill(cr);
        // Top and height are matched so that the crown's base meets the top of the head: -2.35 +
        // 1.35 is one head radius above the centre.
        crown(cr, cx, headY - headR * 2.35, headR * 2.2, headR * 1.35, 0xC8102E);
    } else if (rank == 12) { // queen: a small crown with a jewel
        crown(cr, cx, headY - headR * 2.0, headR * 1.7, headR * 1.05, 0x1E88E5);
    } else { // jack: a cap with a feather
        // Closing the path draws the cap's straight brim across the forehead. The cap covers the
        // crown of the hair drawn earlier.
        cairo_move_to(cr, cx - headR * 1.25, headY - headR * 0.45);
        cairo_curve_to(cr, cx - headR * 1.2, headY - headR * 1.9, cx + headR * 1.2,
                       headY - headR * 1.9, cx + headR * 1.25, headY - headR * 0.45);
        cairo_close_path(cr);
        Draw::rgb(cr, c.robe);
        cairo_fill_preserve(cr);
        Draw::rgb(cr, 0x1A1A1A);
        cairo_stroke(cr);
        cairo_move_to(cr, cx + headR * 0.6, headY - headR * 1.3);
        // The feather is a thick open stroke rather than a filled shape. On the card panel it ends
        // at about (35.6, 0.8), close to the top right corner, so a larger curve would be cut by
        // the clip set in paint.
        cairo_curve_to(cr, cx + headR * 1.6, headY - headR * 2.6, cx + headR * 2.4,
                       headY - headR * 2.2, cx + headR * 2.6, headY - headR * 2.6);
        Draw::rgb(cr, c.trim);
        cairo_set_line_width(cr, headR * 0.35);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 0.7);
    }

    // the emblem each rank holds: king a sword, queen a flower, jack a staff
    if (rank == 13) {
        double sx = cx + w * 0.33;
        cairo_rectangle(cr, sx - w * 0.025, h * 0.18, w * 0.05, h * 0.62);
        Draw::rgb(cr, 0xD8DDE3);
        cairo_fill_preserve(cr);
        Draw::rgb(cr, 0x555555);
        cairo_stroke(cr);
        // The guard overlaps the lower end of the blade, which stops at 80 percent of the height,
        // and hides its outline there.
        cairo_rectangle(cr, sx - w * 0.09, h * 0.78, w * 0.18, h * 0.05);
        Draw::rgb(cr, 0xC79A1E);
        cairo_fill(cr);
    } else if (rank == 12) {
        double fx = cx - w * 0.32, fy = h * 0.62;
        cairo_move_to(cr, fx, fy);
        cairo_line_to(cr, fx + w * 0.05, h * 0.95);
        Draw::rgb(cr, 0x2E7D32);
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
        // Five petals stand 72 degrees apart. Their radius equals their distance from the centre,
        // so they overlap into one flower, and the yellow middle is painted last to cover the
        // point where they meet.
        for (int i = 0; i < 5; ++i) {
            double a = i * 2 * M_PI / 5;
            cairo_arc(cr, fx + std::cos(a) * w * 0.05, fy + std::sin(a) * w * 0.05, w * 0.05, 0,
                      2 * M_PI);
            // Petals are white for the red suits and red for the others.
            Draw::rgb(cr, suit == Hearts || suit == Diamonds ? 0xFFFFFF : 0xE53950);
            cairo_fill(cr);
        }
        cairo_arc(cr, fx, fy, w * 0.035, 0, 2 * M_PI);
        Draw::rgb(cr, 0xF2C230);
        cairo_fill(cr);
        cairo_set_line_width(cr, 0.7);
    } else {
        double sx = cx - w * 0.34;
        cairo_move_to(cr, sx, h * 0.15);
        cairo_line_to(cr, sx, h);
        Draw::rgb(cr, 0x6D4C41);
        cairo_set_line_width(cr, w * 0.045);
        cairo_stroke(cr);
        // The tip is drawn after the shaft and spans 8 to 22 percent of the height, covering the
        // shaft's upper end at 15 percent.
        cairo_move_to(cr, sx, h * 0.08);
        cairo_line_to(cr, sx + w * 0.07, h * 0.22);
        cairo_line_to(cr, sx - w * 0.07, h * 0.22);
        cairo_close_path(cr);
        Draw::rgb(cr, 0xC0C6CC);
        cairo_fill(cr);
        cairo_set_line_width(cr, 0.7);
    }
}

void CourtFigure::paint(cairo_t* cr, int suit, int rank, double x, double y, double w, double h) {
    Costume c = costumeOf(suit, rank);
    uint32_t ink = Draw::suitColour(suit);
    cairo_save(cr);
    // panel
    cairo_rectangle(cr, x, y, w, h);
    Draw::rgb(cr, c.panel);
    cairo_fill(cr);
    // the two halves, the lower one turned around
    cairo_save(cr);
    // Each half is clipped to its own area because the robe outline is centred on the shared edge
    // and would otherwise spill into the other half.
    cairo_rectangle(cr, x, y, w, h / 2);
    cairo_clip(cr);
    cairo_translate(cr, x, y);
    halfFigure(cr, suit, rank, w, h / 2);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_rectangle(cr, x, y + h / 2, w, h / 2);
    cairo_clip(cr);
    // With the origin at the bottom right corner and a half turn, the second figure's waist lands
    // on the same middle line as the first. For y = 9 and h = 82 both meet at y = 50.
    cairo_translate(cr, x + w, y + h);
    cairo_rotate(cr, M_PI);
    halfFigure(cr, suit, rank, w, h / 2);
    cairo_restore(cr);
    // dividing line and frame
    cairo_move_to(cr, x, y + h / 2);
    cairo_line_to(cr, x + w, y + h / 2);
    Draw::rgb(cr, c.trim);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // Half a unit of inset keeps the 1 unit frame inside the panel.
    cairo_rectangle(cr, x + 0.5, y + 0.5, w - 1, h - 1);
    Draw::rgb(cr, ink);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // suit marks in two panel corners
    Draw::fillSuit(cr, suit, x + w * 0.14, y + h * 0.07, w * 0.17, ink);
    // This turn needs no save of its own, as the restore right after undoes it. The marks end up
    // at opposite corners, at about (20.6, 14.7) and (49.4, 85.3) on the card.
    cairo_translate(cr, x + w, y + h);
    cairo_rotate(cr, M_PI);
    Draw::fillSuit(cr, suit, w * 0.14, h * 0.07, w * 0.17, ink);
    cairo_restore(cr);
}

} // namespace assetgen
