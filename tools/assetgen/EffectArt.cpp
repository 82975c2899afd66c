// Radial glows, mask shapes (circle, rounded square, eight-point star, heart) and bulbs.
#include "tools/assetgen/EffectArt.h"

#include "tools/assetgen/Draw.h"

#include <cmath>
#include <string>

namespace assetgen {

// Paints small effect pictures and hands them to the catalog under fixed names: tinted glow dots,
// white mask shapes, bulbs and a medal. paintAll runs four independent painters that share no
// state but the catalog. They follow one pattern: create a picture, draw through its context,
// destroy the context, and only then move the picture into the catalog.
void EffectArt::paintParticles(Catalog& catalog) {
    static const double colours[4][3] = {
        {1.0, 0.35, 0.3}, {1.0, 0.85, 0.3}, {0.45, 1.0, 0.45}, {0.45, 0.7, 1.0}};
    for (int i = 0; i < 4; ++i) {
        Picture pic(16, 16);
        cairo_t* cr = pic.context();
        cairo_pattern_t* p = cairo_pattern_create_radial(8, 8, 0, 8, 8, 8);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 1);
        cairo_pattern_add_color_stop_rgba(p, 0.25, colours[i][0], colours[i][1], colours[i][2],
                                          0.9);
        // The last stop keeps the tint and drops only the alpha, so the dot fades without changing
        // hue. The corners lie beyond the gradient's radius and take this transparent stop.
        cairo_pattern_add_color_stop_rgba(p, 1, colours[i][0], colours[i][1], colours[i][2], 0);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
        cairo_destroy(cr);
        // Particle names count from 1 to 4, whereas the mask names below count from 0.
        catalog.add("iParticleTest" + std::to_string(i + 1), std::move(pic));
    }
}

void EffectArt::paintMasks(Catalog& catalog) {
    const double c = kMaskSize / 2.0;
    for (int kind = 0; kind < 4; ++kind) {
        Picture pic(kMaskSize, kMaskSize);
        cairo_t* cr = pic.context();
        switch (kind) {
        case 0:
            cairo_arc(cr, c, c, c - 2, 0, 2 * M_PI);
            break;
        case 1:
            // Half the side is 150, so the flat edges stay 150 pixels from the centre whatever
            // kMaskSize is.
            Draw::roundedRect(cr, c - 150, c - 150, 300, 300, 48);
            break;
        case 2: // eight points; the inner corners stay outside the covering radius
            for (int i = 0; i < 16; ++i) {
                // Even steps are the points and odd steps the inner corners, 22.5 degrees apart.
                // Step 0 has angle -90 degrees, which is straight up because y grows downwards.
                double r = i % 2 ? kMaskInnerRadius + 14 : c - 4, a = i * M_PI / 8 - M_PI / 2;
                if (i == 0) {
                    cairo_move_to(cr, c + r * std::cos(a), c + r * std::sin(a));
                } else {
                    cairo_line_to(cr, c + r * std::cos(a), c + r * std::sin(a));
                }
            }
            cairo_close_path(cr);
            break;
        default:
            // placed so its inner notch stays 134 pixels from the centre
            Draw::suitPath(cr, Hearts, c, c - 10, kMaskSize + 4);
            break;
        }
        Draw::rgb(cr, 0xFFFFFF);
        cairo_fill(cr);
        cairo_destroy(cr);
        catalog.add("iTransitionMask" + std::to_string(kind), std::move(pic));
    }
}

void EffectArt::paintLights(Catalog& catalog) {
    // Builds a square glow whose gradient ends at the sides. For size 10 the radius is 5: white
    // turns to the full tint at 1.75, is half transparent at 3 and gone at 5.
    auto glow = [](int size, double r, double g, double b) {
        Picture pic(size, size);
        cairo_t* cr = pic.context();
        double c = size / 2.0;
        cairo_pattern_t* p = cairo_pattern_create_radial(c, c, 0, c, c, c);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 1);
        cairo_pattern_add_color_stop_rgba(p, 0.35, r, g, b, 1);
        cairo_pattern_add_color_stop_rgba(p, 0.6, r, g, b, 0.5);
        cairo_pattern_add_color_stop_rgba(p, 1, r, g, b, 0);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
        cairo_destroy(cr);
        return pic;
    };
    catalog.add("imarqueebulb", glow(10, 1.0, 0.82, 0.25));
    catalog.add("iwindowlight", glow(14, 1.0, 0.95, 0.7));
}

void EffectArt::paintMedal(Catalog& catalog) {
    Picture pic(100, 120);
    cairo_t* cr = pic.context();
    // ribbon
    cairo_move_to(cr, 30, 0);
    cairo_line_to(cr, 50, 45);
    cairo_line_to(cr, 70, 0);
    cairo_line_to(cr, 58, 0);
    cairo_line_to(cr, 50, 22);
    cairo_line_to(cr, 42, 0);
    cairo_close_path(cr);
    Draw::rgb(cr, 0xC62828);
    cairo_fill(cr);
    // Drawn after the ribbon so that it hides the ribbon's tip: the disc starts at y = 32 and the
    // tip reaches down to 45.
    cairo_arc(cr, 50, 72, 40, 0, 2 * M_PI);
    // The inner circle sits up and to the left of the disc's centre, which places the highlight
    // there and makes the disc look domed.
    cairo_pattern_t* p = cairo_pattern_create_radial(38, 58, 4, 50, 72, 40);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 0.97, 0.75);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.8, 0.55, 0.1);
    cairo_set_source(cr, p);
    // Keeps the circle so that the rim can be stroked on the same path.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    Draw::rgb(cr, 0x7A4A00);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_arc(cr, 50, 72, 32, 0, 2 * M_PI);
    Draw::rgb(cr, 0x9A6A10, 0.8);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // a star in the middle
    cairo_move_to(cr, 50, 50);
    // Starts at 1 because the move above already set point 0 at y = 72 - 22 = 50. Odd steps are
    // the inner corners at radius 10, even ones the tips at 22.
    for (int i = 1; i < 10; ++i) {
        double r = i % 2 ? 10 : 22, a = i * M_PI / 5 - M_PI / 2;
        cairo_line_to(cr, 50 + r * std::cos(a), 72 + r * std::sin(a));
    }
    cairo_close_path(cr);
    Draw::rgb(cr, 0xFFF4C0);
    cairo_fill_preserve(cr);
    Draw::rgb(cr, 0x8A5A00);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_destroy(cr);
    catalog.add("iChallengeMedal", std::move(pic));
}

void EffectArt::paintAll(Catalog& catalog) {
    paintParticles(catalog);
    paintMasks(catalog);
    paintLights(catalog);
    paintMedal(catalog);
}

} // namespace assetgen
