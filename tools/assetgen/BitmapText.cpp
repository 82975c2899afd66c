// Pen arithmetic as the text sprites do it: the first glyph starts at minus its left offset,
// each glyph is drawn at the pen plus its left offset and moves the pen by its advance.
#include "tools/assetgen/BitmapText.h"

#include "tools/assetgen/Codepage.h"
#include "tools/assetgen/Draw.h"

namespace assetgen {

// The one-pixel picture is a placeholder handed to bake with the empty table. If bake fails, m_ok
// is false, so width returns 0 and draw paints nothing.
BitmapText::BitmapText(const FontStyle& style) : m_picture(1, 1) {
    m_ok = BitmapFont::bake(style, &m_picture, &m_table);
}

std::string BitmapText::toCodepage(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        uint32_t cp = c;
        if (c >= 0xC0 && i + 1 < utf8.size()) {
            int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
            // The lead byte keeps 5, 4 or 3 payload bits for 1, 2 or 3 further bytes: C3 A9 gives
            // 3, then (3 << 6) | 0x29 = 0xE9. A sequence cut off by the end of the string is
            // decoded from the bytes present.
            cp = c & (0x3F >> extra);
            for (int k = 0; k < extra && i + 1 < utf8.size(); ++k) {
                cp = (cp << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
            }
        }
        char mapped = '?';
        // The lowest matching code wins; a character without a code from 32 to 255 stays '?'.
        for (int code = 32; code < 256; ++code) {
            if (Codepage::toUnicode(code) == cp) {
                mapped = static_cast<char>(code);
                break;
            }
        }
        out += mapped;
    }
    return out;
}

int BitmapText::width(const std::string& text) const {
    int w = 0;
    bool first = true;
    for (unsigned char c : text) {
        if (c < 32 || !m_ok) {
            continue;
        }
        const uint32_t* g = &m_table[(c - 32) * BitmapFont::kWords];
        if (first) {
            // Offsets are stored as unsigned words, so the cast restores their sign. A first
            // offset of 2 with advances 10 and 12 gives 20.
            w = -static_cast<int32_t>(g[4]);
            first = false;
        }
        w += static_cast<int32_t>(g[5]);
    }
    return w;
}

void BitmapText::draw(cairo_t* cr, const std::string& utf8, double x, double y, uint32_t rgb,
                      int align) const {
    if (!m_ok) {
        return;
    }
    std::string text = toCodepage(utf8);
    int w = width(text);
    double pen = align == 1 ? x - w / 2.0 : align == 2 ? x - w : x;
    bool first = true;
    for (unsigned char c : text) {
        if (c < 32) {
            continue;
        }
        const uint32_t* g = &m_table[(c - 32) * BitmapFont::kWords];
        int left = static_cast<int32_t>(g[4]);
        if (first) {
            pen -= left;
            first = false;
        }
        if (g[2] > 0) {
            // tint: the glyph picture is white, modulated by the colour
            cairo_save(cr);
            // The clip keeps neighbouring glyphs of the shared picture out of the paints below.
            cairo_rectangle(cr, pen + left, y, g[2], g[3]);
            cairo_clip(cr);
            cairo_push_group(cr);
            cairo_set_source_surface(cr, m_picture.surface(), pen + left - g[0], y - g[1]);
            cairo_paint(cr);
            // Multiplying by the colour also fills the group's transparent pixels, so DEST_IN with
            // the same glyph cuts the result back to its coverage. Popping the group restores the
            // operator for the final paint.
            cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
            Draw::rgb(cr, rgb);
            cairo_paint(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
            cairo_set_source_surface(cr, m_picture.surface(), pen + left - g[0], y - g[1]);
            cairo_paint(cr);
            cairo_pop_group_to_source(cr);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        pen += static_cast<int32_t>(g[5]);
    }
}

} // namespace assetgen
