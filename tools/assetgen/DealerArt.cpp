// Two gloved hands over a small deck; the right thumb flicks the top card away.
#include "tools/assetgen/DealerArt.h"

#include "tools/assetgen/CardArt.h"
#include "tools/assetgen/Draw.h"
#include "tools/assetgen/Strip.h"

#include <cmath>

namespace assetgen {

void DealerArt::hand(cairo_t* cr, double x, double y, double angle, bool left) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    if (left) {
        cairo_scale(cr, -1, 1);
    }
    // sleeve and cuff reach down out of the frame
    cairo_rectangle(cr, -13, 14, 26, 60);
    Draw::verticalGradient(cr, 14, 74, 0x2B2B3A, 0x15151E);
    cairo_fill(cr);
    cairo_rectangle(cr, -14, 10, 28, 8);
    Draw::rgb(cr, 0xF4F4F4);
    cairo_fill_preserve(cr);
    Draw::rgb(cr, 0x9A9A9A);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    // palm and fingers
    cairo_save(cr);
    cairo_scale(cr, 1.0, 1.15);
    cairo_arc(cr, 0, -2, 12, 0, 2 * M_PI);
    cairo_restore(cr);
    Draw::rgb(cr, 0xF2C9A0);
    cairo_fill_preserve(cr);
    Draw::rgb(cr, 0x8A5A3A);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    for (int i = 0; i < 3; ++i) {
        cairo_move_to(cr, -6 + i * 5, -14);
        cairo_line_to(cr, -6 + i * 5, -7);
    }
    Draw::rgb(cr, 0x8A5A3A, 0.6);
    cairo_stroke(cr);
    // thumb
    cairo_save(cr);
    cairo_translate(cr, -12, -2);
    cairo_rotate(cr, -0.6);
    cairo_scale(cr, 1.0, 0.45);
    cairo_arc(cr, 0, 0, 7, 0, 2 * M_PI);
    cairo_restore(cr);
    Draw::rgb(cr, 0xF2C9A0);
    cairo_fill_preserve(cr);
    Draw::rgb(cr, 0x8A5A3A);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void DealerArt::paintFrame(cairo_t* cr, int frame) {
    int row = frame / 6, step = frame % 6;
    bool stopping = row == 5;
    int design = stopping || row == 4 ? 0 : row;
    double lower = stopping ? step * 6.0 : 0.0; // the hands sink as the deal ends
    const double deckX = 80, deckY = 52 + lower;
    const double scale = 0.42;
    // deck: a few stacked backs. The stopping frames follow a deal of any back and the deck is
    // dealt out by then: the hands are empty.
    for (int k = 3; k >= 0 && !stopping; --k) {
        cairo_save(cr);
        cairo_translate(cr, deckX - CardArt::kWidth * scale / 2 + k * 0.8,
                        deckY - CardArt::kHeight * scale / 2 + k * 1.2);
        cairo_scale(cr, scale, scale);
        CardArt::paintBack(cr, design);
        cairo_restore(cr);
    }
    // the flicked card slides up and turns while dealing
    if (!stopping) {
        double t = step / 5.0;
        cairo_save(cr);
        cairo_translate(cr, deckX + 22 * t, deckY - 34 * t);
        cairo_rotate(cr, 0.5 * t);
        cairo_scale(cr, scale * (1 - 0.25 * t), scale * (1 - 0.25 * t));
        cairo_translate(cr, -CardArt::kWidth / 2.0, -CardArt::kHeight / 2.0);
        CardArt::paintBack(cr, design);
        cairo_restore(cr);
    }
    double bob = stopping ? 0 : std::sin(step * M_PI / 3) * 2.5;
    hand(cr, deckX - 26, deckY + 14 + bob, 0.25, true);
    hand(cr, deckX + 26, deckY + 10 - bob, stopping ? -0.1 : -0.35 + 0.08 * step, false);
}

Picture DealerArt::paintStrip() {
    return Strip::build(kFrames, 6, kFrameWidth, kFrameHeight,
                        [](cairo_t* cr, int f) { paintFrame(cr, f); });
}

void DealerArt::paintAll(Catalog& catalog) {
    catalog.add("idealerhands", paintStrip(), 6, 6);
}

} // namespace assetgen
