// A card-and-spade icon; cursors drawn as a white glove with a dark outline so they show on
// both the felt and the light cards.
#include "tools/assetgen/IconArt.h"

#include "tools/assetgen/CardArt.h"
#include "tools/assetgen/Draw.h"

#include <cmath>
#include <string>

namespace assetgen {

// The parts of the hand are gathered as overlapping shapes in one path, which is then outlined and
// filled once, so they read as a single glove.
void IconArt::paintHand(cairo_t* cr, bool open) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_new_path(cr);
    if (open) {
        // four fingers spread up, thumb to the left
        const double tips[4][2] = {{9, 6}, {13.5, 3}, {18, 3.5}, {22.5, 7}};
        // Each tip gives a finger's middle x and its top y. The first, 9 and 6, becomes a shape
        // from x 6.8 to 11.2 and y 6 to 22, reaching into the palm that starts at y 13.
        for (const auto& t : tips) {
            Draw::roundedRect(cr, t[0] - 2.2, t[1], 4.4, 16, 2.2);
        }
        // The negative angle leans the thumb to the left. Restoring the matrix does not move
        // points already added to the path.
        cairo_save(cr);
        cairo_translate(cr, 6, 18);
        cairo_rotate(cr, -0.7);
        Draw::roundedRect(cr, -2.2, -7, 4.4, 12, 2.2);
        cairo_restore(cr);
        Draw::roundedRect(cr, 7, 13, 18, 14, 6);
    } else {
        // the index finger points up; the others are curled
        Draw::roundedRect(cr, 10, 1, 4.6, 17, 2.3);
        Draw::roundedRect(cr, 14.5, 10, 4.4, 9, 2.2);
        Draw::roundedRect(cr, 18.8, 11, 4.4, 9, 2.2);
        Draw::roundedRect(cr, 23, 12.5, 4, 8, 2);
        cairo_save(cr);
        cairo_translate(cr, 8, 18);
        cairo_rotate(cr, -0.5);
        Draw::roundedRect(cr, -2.2, -6, 4.4, 10, 2.2);
        cairo_restore(cr);
        Draw::roundedRect(cr, 9, 14, 18, 14, 6);
    }
    // With the even-odd rule the places where fingers and palm overlap could turn into holes.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    Draw::rgb(cr, 0x000000);
    cairo_set_line_width(cr, 2.2);
    // The outline goes first so that the white fill hides its inner half and the lines inside the
    // hand, leaving about 1.1 pixels of dark edge.
    cairo_stroke_preserve(cr);
    Draw::rgb(cr, 0xFFFFFF);
    cairo_fill(cr);
}

void IconArt::paintAll(Catalog& catalog) {
    Picture icon(32, 32);
    cairo_t* cr = icon.context();
    cairo_save(cr);
    cairo_translate(cr, 3, 1);
    cairo_rotate(cr, -0.18);
    cairo_scale(cr, 0.26, 0.26);
    CardArt::paintBack(cr, 0);
    // This undoes the small scale and tilt, so the second card is placed from the icon's own
    // origin and lies over the first.
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, 11, 3);
    cairo_rotate(cr, 0.12);
    cairo_scale(cr, 0.27, 0.27);
    CardArt::paintFace(cr);
    cairo_restore(cr);
    Draw::fillSuit(cr, Spades, 20.5, 17.5, 14, 0x1A1A1A);
    cairo_destroy(cr);
    catalog.addResource("icon102.png", std::move(icon));

    std::string hotSpots = "# Cursor hot spots: resource id, x, y (pixels from the top left).\n";
    for (int open = 0; open < 2; ++open) {
        Picture cursor(kCursorSize, kCursorSize);
        cr = cursor.context();
        paintHand(cr, open != 0);
        cairo_destroy(cr);
        // The pointing finger spans x 10 to 14.6 from y 1, which is why its hot spot is 12, 1. The
        // two lines written are "104 12 1" and "106 15 3".
        HotSpot spot = open ? kOpenHandHotSpot : kHandHotSpot;
        std::string id = open ? "106" : "104";
        catalog.addResource("cursor" + id + ".png", std::move(cursor));
        hotSpots += id + " " + std::to_string(spot.x) + " " + std::to_string(spot.y) + "\n";
    }
    catalog.addResourceText("hotspots.txt", hotSpots);
}

} // namespace assetgen
