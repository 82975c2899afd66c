// Draws 8-bit text with one of the generated bitmap fonts, the way the game's text sprites lay
// it out, for the contact sheet's screen mock-ups.
#pragma once

#include "tools/assetgen/BitmapFont.h"

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

class BitmapText {
public:
    explicit BitmapText(const FontStyle& style);

    // Text in UTF-8 (Latin characters only), tinted with `rgb`; align 0 left, 1 centre, 2 right
    // at x; y is the top of the line.
    void draw(cairo_t* cr, const std::string& utf8, double x, double y, uint32_t rgb,
              int align = 0) const;
    int width(const std::string& latin1) const;
    int widthOf(const std::string& utf8) const { return width(toCodepage(utf8)); }
    bool ok() const { return m_ok; }

private:
    static std::string toCodepage(const std::string& utf8);

    Picture m_picture;
    std::vector<uint32_t> m_table;
    bool m_ok = false;
};

} // namespace assetgen
