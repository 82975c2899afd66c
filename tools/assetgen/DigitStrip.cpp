// Each cell is as wide as the widest character of the strip (of a number strip: the widest
// digit), the character centred in it.
#include "tools/assetgen/DigitStrip.h"

#include "tools/assetgen/Draw.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace assetgen {

// Turns digit and rank styles into one-row strips of equal cells and adds them to the catalog.
// paintAll sends the number styles through paint, which puts the characters in cell order and
// reports their count, while the card ranks go straight to paintCells. paintCells measures first,
// because the cell width fixes the picture's size, and then draws each string centred in its cell.
Picture DigitStrip::paint(const DigitStyle& style, int* cells) {
    std::vector<std::string> chars;
    if (style.symbol) {
        // These signs fill cells 0 to 4, so digit d sits in cell 5 + d; without a symbol it sits
        // in cell d. A 7 is in cell 12 or in cell 7.
        chars = {":", "-", style.symbol, ",", "."};
    }
    for (char d = '0'; d <= '9'; ++d) {
        chars.push_back(std::string(1, d));
    }
    *cells = static_cast<int>(chars.size());
    return paintCells(style, chars, true);
}

Picture DigitStrip::paintCells(const DigitStyle& style, const std::vector<std::string>& chars,
                               bool digitCells) {
    const int count = static_cast<int>(chars.size());
    // The strip cannot be created before its text is measured, so a throwaway 1x1 picture lends
    // its context.
    Picture probe(1, 1);
    cairo_t* cr = probe.context();
    cairo_set_font_face(cr, FontLibrary::shared().cairoFace(style.face));
    cairo_set_font_size(cr, style.size);
    double widest = 0;
    for (const std::string& c : chars) {
        if (digitCells && (c.size() != 1 || c[0] < '0' || c[0] > '9'))
            continue;
        cairo_text_extents_t e;
        cairo_text_extents(cr, c.c_str(), &e);
        widest = std::max(widest, e.x_advance);
    }
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    cairo_destroy(cr);
    const int pad = 2;
    int cellW = static_cast<int>(std::ceil(widest)) + 2 * pad;
    int height = static_cast<int>(std::ceil(fe.ascent * 0.8 + fe.descent * 0.6)) + 2 * pad + 2;
    // With ascent 20 and descent 5 the height is 16 + 3 + 4 + 2 = 25 and the baseline lies at 2 +
    // 16 + 1 = 19.
    double baseline = pad + fe.ascent * 0.8 + 1;
    Picture strip(cellW * count, height);
    cr = strip.context();
    for (int i = 0; i < count; ++i) {
        cairo_save(cr);
        cairo_set_font_face(cr, FontLibrary::shared().cairoFace(style.face));
        cairo_set_font_size(cr, style.size);
        cairo_text_extents_t e;
        cairo_text_extents(cr, chars[i].c_str(), &e);
        // A sign wider than a digit is narrowed about the cell's middle.
        const double squeeze = e.x_advance > widest ? widest / e.x_advance : 1.0;
        const double middle = i * cellW + cellW / 2.0;
        // The origin moves to the cell's middle before scaling, so the squeeze works evenly on
        // both sides. With digits 12 wide, a sign of 15 is scaled by 0.8 back to 12.
        cairo_translate(cr, middle, 0);
        cairo_scale(cr, squeeze, 1);
        cairo_move_to(cr, -e.x_advance / 2, baseline);
        cairo_text_path(cr, chars[i].c_str());
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        Draw::rgb(cr, style.outline);
        cairo_set_line_width(cr, std::max(1.5, style.size / 8));
        // The stroke goes first and keeps the path; the fill then covers its inner half. At size
        // 20 the line is 2.5 wide, of which 1.25 shows.
        cairo_stroke_preserve(cr);
        Draw::verticalGradient(cr, baseline - fe.ascent * 0.75, baseline, style.top, style.bottom);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    return strip;
}

void DigitStrip::paintAll(Catalog& catalog) {
    static const DigitStyle styles[] = {
        {"dig_stats", Face::SansBold, 20, "%", 0xFFF4C2, 0xF2B632, 0x4A2A00},
        {"dig_console", Face::SansBold, 18, "+", 0xFFFFFF, 0xD8E6F5, 0x10243A},
        // small enough that minutes and seconds fit the console clock's display
        {"dig_clock", Face::MonoBold, 18, "+", 0xE6FFE8, 0x8EE59A, 0x06300C},
        {"dig_instructions", Face::SansBold, 24, "+", 0xFFF4C2, 0xF2B632, 0x2A1600},
        {"dig_counter", Face::SansBold, 18, nullptr, 0xFFFFFF, 0xFFE08A, 0x402000},
        {"dig_money", Face::SansBold, 18, "$", 0xFFFFFF, 0xCDEFD0, 0x0F3A14},
    };
    for (const DigitStyle& style : styles) {
        int cells = 0;
        Picture strip = paint(style, &cells);
        catalog.add(style.name, std::move(strip), cells, 1);
    }
    // Canfield's base-rank markers: cell n shows rank n + 1.
    const DigitStyle ranks = {
        "icanfieldbaserank", Face::SerifBold, 20, nullptr, 0xFFFFFF, 0xFFE08A, 0x1E3A12};
    const std::vector<std::string> rankNames = {"A", "2", "3",  "4", "5", "6", "7",
                                                "8", "9", "10", "J", "Q", "K"};
    // digitCells stays false here, so the letters and "10" also count towards the cell width and
    // no rank is squeezed.
    catalog.add(ranks.name, paintCells(ranks, rankNames), int(rankNames.size()), 1);
}

} // namespace assetgen
