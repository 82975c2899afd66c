// A bitmap font small enough to reason about, made by the tests: a 64 x 16 white glyph picture
// and a metrics image holding the table's words for the space, "A", "B", "C", "_" and the
// ellipsis (other codes are all zero). Line height 10.
#pragma once

#include "window/ImageWinDX.h"

#include <initializer_list>

namespace spritetest {

struct TinyGlyph {
    int code, x, y, w, h, offset, advance;
};

// Space: advance 4. A: offset 1, advance 10. B: advance 8. C: 12 wide on an advance of 8 (it
// overhangs by 4). D: an advance of -12 (it gives room back). "_": advance 6. Ellipsis (133):
// advance 9.
inline const std::initializer_list<TinyGlyph>& tinyGlyphs() {
    static const std::initializer_list<TinyGlyph> glyphs = {
        {32, 0, 0, 0, 10, 0, 4},   {65, 0, 0, 8, 10, 1, 10},   {66, 10, 0, 7, 10, 0, 8},
        {67, 40, 0, 12, 10, 0, 8}, {68, 52, 0, 4, 10, 0, -12}, {95, 20, 0, 6, 10, 0, 6},
        {133, 30, 0, 9, 10, 0, 9},
    };
    return glyphs;
}

// The metrics image: 6 words a row, rows for codes 32 to 32 + rows - 1.
inline window::ImageWinDX* tinyMetrics(int rows = 224) {
    auto* image = new window::ImageWinDX(6, rows, 1, false);
    uint32_t* words = image->getPixels();
    for (const TinyGlyph& g : tinyGlyphs()) {
        int row = g.code - 32;
        if (row >= rows)
            continue;
        const int values[6] = {g.x, g.y, g.w, g.h, g.offset, g.advance};
        for (int i = 0; i < 6; ++i)
            words[row * 6 + i] = uint32_t(values[i]);
    }
    return image;
}

inline window::ImageWinDX* tinyPicture() {
    auto* image = new window::ImageWinDX(64, 16, 1, false);
    uint32_t* pixels = image->getPixels();
    for (int i = 0; i < 64 * 16; ++i)
        pixels[i] = 0xFFFFFFFFu;
    return image;
}

} // namespace spritetest
