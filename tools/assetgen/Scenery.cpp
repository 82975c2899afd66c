// Felt is value noise over a radial vignette; menus and the logo add a title and a fan of cards.
#include "tools/assetgen/Scenery.h"

#include "tools/assetgen/CardArt.h"
#include "tools/assetgen/Draw.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace assetgen {

// Makes the opaque felt backgrounds and the loading bar's parts and hands each to the catalog
// under a fixed name. felt() computes its pixels in a byte buffer and copies them in at once; the
// logo and the menu backs then draw cards, symbols and titles over it with Cairo. Each context is
// destroyed before its picture is moved away. Fixed seeds keep the noise pattern the same from run
// to run.
Picture Scenery::felt(uint32_t base, int seed) {
    Picture pic(kWidth, kHeight);
    std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    const double r0 = (base >> 16) & 255, g0 = (base >> 8) & 255, b0 = base & 255;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Three noise layers, from broad patches to fine grain. The weights add up to 1, so
            // the sum stays within the range of a single layer.
            double n = Draw::smoothNoise(x, y, 90, seed) * 0.6 +
                       Draw::smoothNoise(x, y, 23, seed + 1) * 0.3 +
                       Draw::smoothNoise(x, y, 4, seed + 2) * 0.1;
            double dx = (x - kWidth / 2.0) / (kWidth * 0.62),
                   dy = (y - kHeight / 2.0) / (kHeight * 0.62);
            // Darkening grows with the squared distance from the centre and stops at 0.55. Halfway
            // along an edge dx is about 0.81, giving roughly 0.71; in the corners the sum passes 1
            // and is capped.
            double vignette = 1.0 - 0.45 * std::min(1.0, dx * dx + dy * dy);
            double light = (0.88 + 0.22 * n) * vignette * 1.08;
            size_t at = (static_cast<size_t>(y) * kWidth + x) * 4;
            // Clamping comes before the cast because light can exceed 1, and converting a double
            // outside the byte range is undefined.
            rgba[at] = static_cast<uint8_t>(std::clamp(r0 * light, 0.0, 255.0));
            rgba[at + 1] = static_cast<uint8_t>(std::clamp(g0 * light, 0.0, 255.0));
            rgba[at + 2] = static_cast<uint8_t>(std::clamp(b0 * light, 0.0, 255.0));
            // Full alpha also means setRgba() stores the colours without rounding loss.
            rgba[at + 3] = 255;
        }
    }
    pic.setRgba(rgba);
    return pic;
}

void Scenery::fanOfAces(cairo_t* cr, double cx, double cy, double scale) {
    const int suits[4] = {Spades, Hearts, Clubs, Diamonds};
    for (int i = 0; i < 4; ++i) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        // The four cards turn by -0.42, -0.14, 0.14 and 0.42 radians, about 24 and 8 degrees to
        // either side.
        cairo_rotate(cr, (i - 1.5) * 0.28);
        cairo_scale(cr, scale, scale);
        // Moves the pivot to the card's centre line, 95 percent of the way down, so the cards
        // spread from near their lower edges. It must stay after the rotation and scaling to be
        // measured in card units.
        cairo_translate(cr, -CardArt::kWidth / 2.0, -CardArt::kHeight * 0.95);
        // The shadow is drawn in the card's own turned coordinates and before the face, which then
        // covers all but its offset edge.
        Draw::roundedRect(cr, 2, 3, CardArt::kWidth, CardArt::kHeight, 6);
        Draw::rgb(cr, 0x000000, 0.3);
        cairo_fill(cr);
        CardArt::paintFace(cr);
        CardArt::paintValue(cr, suits[i], 1);
        cairo_restore(cr);
    }
}

void Scenery::paintLoading(Catalog& catalog) {
    Picture logo = felt(0x2A7A45, 11);
    cairo_t* cr = logo.context();
    fanOfAces(cr, 400, 250, 1.25);
    Draw::outlinedText(cr, Face::SerifBold, 64, "Fennimoor", 400, 112, 1, 0xFFE9A0, 0x3A2200, 3);
    Draw::outlinedText(cr, Face::SerifItalic, 26, "Solitaire Collection", 400, 305, 1, 0xFFFFFF,
                       0x10301C, 2);
    Draw::rgb(cr, 0xFFFFFF, 0.8);
    Draw::text(cr, Face::Sans, 13, "Ten patience games and forty-five challenges", 400, 570, 1);
    cairo_destroy(cr);
    catalog.add("logo", std::move(logo));

    const int w = 268, h = 24;
    Picture frame(w, h);
    cr = frame.context();
    // The outline is inset by one pixel so that the two-pixel stroke, centred on it, is not cut
    // off at the picture's edge.
    Draw::roundedRect(cr, 1, 1, w - 2, h - 2, 10);
    Draw::verticalGradient(cr, 0, h, 0x10180F, 0x2C3A2A, 0.9);
    cairo_fill_preserve(cr);
    Draw::rgb(cr, 0xE2B850);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_destroy(cr);
    catalog.add("loading", std::move(frame));
    // The bar has the frame's full size but is inset by four pixels, so drawing both at the same
    // position leaves the frame's border visible around it.
    Picture bar(w, h);
    cr = bar.context();
    Draw::roundedRect(cr, 4, 4, w - 8, h - 8, 7);
    Draw::verticalGradient(cr, 4, h - 4, 0xFFE48A, 0xE08A12);
    cairo_fill(cr);
    // A pale highlight over the upper part, (24 - 8) / 2 = 8 pixels high.
    Draw::roundedRect(cr, 6, 5, w - 12, (h - 8) / 2.0, 4);
    Draw::rgb(cr, 0xFFFFFF, 0.4);
    cairo_fill(cr);
    cairo_destroy(cr);
    catalog.add("loadbar", std::move(bar));
}

void Scenery::paintMenuBacks(Catalog& catalog) {
    struct Back {
        const char* name;
        uint32_t base;
        const char* title;
        const char* subtitle;
        int seed;
    };
    static const Back backs[] = {
        {"iMenuBack", 0x1F5E6B, "Fennimoor", "Solitaire Collection", 21},
        {"challengeBkg", 0x5A1E4A, "Challenges", "Beat them all for a golden medal", 22},
    };
    for (const Back& b : backs) {
        Picture pic = felt(b.base, b.seed);
        cairo_t* cr = pic.context();
        // a faint band of suit symbols along the top and bottom edges
        cairo_push_group(cr);
        for (int i = 0; i < 40; ++i) {
            double x = 10 + i * 20;
            Draw::fillSuit(cr, i % 4, x, 12, 10, 0xFFFFFF);
            // The bottom row runs two suits ahead of the top one, so no symbol stands above its
            // twin.
            Draw::fillSuit(cr, (i + 2) % 4, x, 588, 10, 0xFFFFFF);
        }
        // The symbols are drawn solid into a group and faded together, so any overlap does not
        // show up brighter. The titles come after this to stay at full strength.
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, 0.22);
        Draw::outlinedText(cr, Face::SerifBold, 54, b.title, 400, 78, 1, 0xFFE9A0, 0x2A1600, 3);
        Draw::outlinedText(cr, Face::SerifItalic, 20, b.subtitle, 400, 108, 1, 0xFFFFFF, 0x101010,
                           1.5);
        cairo_destroy(cr);
        catalog.add(b.name, std::move(pic));
    }
}

void Scenery::paintAll(Catalog& catalog) {
    catalog.add("bkg_alacart", felt(0x226B3C, 1));
    catalog.add("bkg_challenge", felt(0x6B2236, 2));
    paintLoading(catalog);
    paintMenuBacks(catalog);
}

} // namespace assetgen
