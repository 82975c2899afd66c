// Drawing helpers shared by every generator: shapes, suit symbols, text, gradients, glows, noise.
#pragma once

#include "tools/assetgen/FontLibrary.h"
#include "tools/assetgen/Picture.h"

#include <cairo.h>

#include <cstdint>
#include <string>

namespace assetgen {

// Card suits in the game's order (the row of the value strip).
enum Suit { Clubs = 0, Spades = 1, Hearts = 2, Diamonds = 3 };

class Draw {
public:
    static void rgb(cairo_t* cr, uint32_t rgb, double alpha = 1.0);
    static void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
    // A vertical two-colour gradient as the source.
    static void verticalGradient(cairo_t* cr, double y0, double y1, uint32_t top, uint32_t bottom,
                                 double alpha = 1.0);
    // Appends the outline of a suit symbol of height `size` centred on (cx, cy).
    static void suitPath(cairo_t* cr, int suit, double cx, double cy, double size);
    static void fillSuit(cairo_t* cr, int suit, double cx, double cy, double size, uint32_t colour);
    static uint32_t suitColour(int suit);

    // Text in UTF-8; align 0 left, 1 centre, 2 right at x; y is the baseline.
    static void text(cairo_t* cr, Face face, double size, const std::string& utf8, double x,
                     double y, int align = 0);
    static double textWidth(cairo_t* cr, Face face, double size, const std::string& utf8);
    // How far right of the pen the glyphs' ink reaches (may exceed the advance width).
    static double textInkRight(cairo_t* cr, Face face, double size, const std::string& utf8);
    // Text with an outline and a soft drop shadow, for titles on busy backgrounds.
    static void outlinedText(cairo_t* cr, Face face, double size, const std::string& utf8, double x,
                             double y, int align, uint32_t fill, uint32_t outline,
                             double outlineWidth);

    // Blurs the picture's pixels (all channels) with three box passes of the given radius.
    static void blur(Picture& picture, int radius);
    // The shape over a soft glow of itself in `colour`, blurred by radius.
    static Picture glowOf(const Picture& shape, uint32_t colour, int radius);

    // Deterministic value noise in [0, 1) for a lattice point and a seed.
    static double hashNoise(int x, int y, int seed);
    // Smooth value noise at a real position with the given cell size.
    static double smoothNoise(double x, double y, double cell, int seed);
};

} // namespace assetgen
