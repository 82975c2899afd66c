// FreeType renders each glyph at the font's pixel size; cells are packed into rows no wider
// than one texture tile, each cell a full line tall with the baseline on a fixed row.
#include "tools/assetgen/BitmapFont.h"

#include "tools/assetgen/Codepage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace assetgen {

namespace {

// One rendered character. The pixels are copied here because FreeType reuses the face's glyph slot
// on the next load; top counts rows from the baseline up to the bitmap's first row.
struct Glyph {
    int width = 0, rows = 0, left = 0, top = 0, advance = 0;
    std::vector<uint8_t> coverage; // width x rows
    bool blank = true;
};

} // namespace

const std::vector<FontStyle>& BitmapFont::styles() {
    static const std::vector<FontStyle> list = {
        {"fnt_title", Face::SerifBold, 30, 2},
        {"fnt_heading", Face::SansBold, 20, 1},
        {"fnt_body", Face::Sans, 15, 0},
        {"fnt_small", Face::Sans, 12, 0},
        {"fnt_ticker", Face::LiberationSansBold, 14, 0},
        {"fnt_console", Face::SansBold, 18, 1},
        // for console titles too long for the console font
        {"fnt_consolecompact", Face::SansCondensedBold, 15, 1},
    };
    return list;
}

// Works in passes: render all glyphs to learn the common line height, place the cells, paint them,
// then write the metrics. If the face can't be opened it returns false with both outputs
// untouched.
bool BitmapFont::bake(const FontStyle& style, Picture* picture, std::vector<uint32_t>* table) {
    FT_Face face = FontLibrary::shared().openFace(style.face);
    if (!face) {
        return false;
    }
    // A width of 0 tells FreeType to use the same size as the height.
    FT_Set_Pixel_Sizes(face, 0, style.pixelSize);
    const int o = style.outline;
    std::vector<Glyph> glyphs(kGlyphs);
    // FreeType metrics are in 1/64 pixel, and the descender is negative below the baseline, hence
    // the sign change.
    int ascent = static_cast<int>(std::ceil(face->size->metrics.ascender / 64.0));
    int descent = static_cast<int>(std::ceil(-face->size->metrics.descender / 64.0));
    // Fallback for a face without a space: 5 pixels at size 15.
    int spaceAdvance = style.pixelSize / 3;
    for (int g = 0; g < kGlyphs; ++g) {
        uint32_t cp = Codepage::toUnicode(g + kFirstCode);
        Glyph& gl = glyphs[g];
        // undefined codes, control codes and characters the face lacks stay blank
        if (cp == 0 || cp == 127 || FT_Get_Char_Index(face, cp) == 0 ||
            FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) {
            continue; // undefined code: a blank cell with the space's advance
        }
        FT_GlyphSlot slot = face->glyph;
        gl.width = static_cast<int>(slot->bitmap.width);
        gl.rows = static_cast<int>(slot->bitmap.rows);
        gl.left = slot->bitmap_left;
        gl.top = slot->bitmap_top;
        gl.advance = static_cast<int>(std::lround(slot->advance.x / 64.0));
        gl.coverage.resize(static_cast<size_t>(gl.width) * gl.rows);
        for (int y = 0; y < gl.rows; ++y) {
            for (int x = 0; x < gl.width; ++x) {
                // The source steps by pitch, which may exceed the width; the copy is packed
                // without padding.
                gl.coverage[y * gl.width + x] = slot->bitmap.buffer[y * slot->bitmap.pitch + x];
            }
        }
        // A space has no pixels, so it gets no cell, but it keeps its own advance.
        gl.blank = gl.width == 0 || gl.rows == 0;
        if (!gl.blank) {
            // Some glyphs reach past the face's nominal metrics; growing both extents keeps them
            // from being cut off.
            ascent = std::max(ascent, gl.top);
            descent = std::max(descent, gl.rows - gl.top);
        }
        if (cp == ' ') {
            spaceAdvance = gl.advance;
        }
    }
    FT_Done_Face(face);
    const int lineHeight = ascent + descent + 2 * o;

    // pack the cells
    std::vector<int> cellX(kGlyphs, 0), cellY(kGlyphs, 0), cellW(kGlyphs, 0);
    // Starting widest at 1 keeps the picture at least one pixel wide even if every glyph is blank.
    int x = 0, y = 0, widest = 1;
    for (int g = 0; g < kGlyphs; ++g) {
        if (glyphs[g].blank) {
            continue;
        }
        int w = glyphs[g].width + 2 * o;
        // Cells and rows are one pixel apart, so neighbours don't touch.
        if (x + w > kMaxWidth) {
            x = 0;
            y += lineHeight + 1;
        }
        cellX[g] = x;
        cellY[g] = y;
        cellW[g] = w;
        x += w + 1;
        widest = std::max(widest, x);
    }
    // widest includes the gap after the last cell, which can pass the limit by one when a row is
    // exactly full.
    const int width = std::min(kMaxWidth, widest);
    const int height = y + lineHeight;
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 0);
    for (int g = 0; g < kGlyphs; ++g) {
        const Glyph& gl = glyphs[g];
        if (gl.blank) {
            continue;
        }
        auto cov = [&](int gx, int gy) -> int {
            if (gx < 0 || gy < 0 || gx >= gl.width || gy >= gl.rows) {
                return 0;
            }
            return gl.coverage[gy * gl.width + gx];
        };
        for (int cy = 0; cy < lineHeight; ++cy) {
            for (int cx = 0; cx < cellW[g]; ++cx) {
                // Puts every baseline on the same cell row. With outline 1, ascent 20 and top 14,
                // the bitmap's first row lands on cell row 7, since 7 - 1 - 6 = 0.
                int gx = cx - o, gy = cy - o - (ascent - gl.top);
                int fill = cov(gx, gy);
                int edge = 0;
                for (int dy = -o; dy <= o && o > 0; ++dy) {
                    for (int dx = -o; dx <= o; ++dx) {
                        // The extra o rounds the disc outwards: outline 1 takes the full 3x3
                        // block, outline 2 the 5x5 block without its four corners (8 > 6).
                        if (dx * dx + dy * dy <= o * o + o) {
                            edge = std::max(edge, cov(gx + dx, gy + dy));
                        }
                    }
                }
                // white glyph over a dark outline: straight colour = fill share of white
                int alpha = std::max(fill, edge);
                // Not premultiplied, and rounded to nearest: fill 128 under edge 255 gives alpha
                // 255 and grey 128; a pixel with edge only is black.
                int grey = alpha ? (255 * fill + alpha / 2) / alpha : 0;
                size_t at = (static_cast<size_t>(cellY[g] + cy) * width + cellX[g] + cx) * 4;
                // Without an outline, covered pixels are pure white and alpha alone carries the
                // smoothing.
                if (o == 0) {
                    grey = alpha ? 255 : 0;
                }
                rgba[at] = rgba[at + 1] = rgba[at + 2] = static_cast<uint8_t>(grey);
                rgba[at + 3] = static_cast<uint8_t>(alpha);
            }
        }
    }
    *picture = Picture(width, height);
    picture->setRgba(rgba);

    table->assign(kGlyphs * kWords, 0);
    for (int g = 0; g < kGlyphs; ++g) {
        const Glyph& gl = glyphs[g];
        // Words per glyph: cell x, y, width, height, offset from the pen to the cell, advance.
        uint32_t* w = &(*table)[g * kWords];
        if (gl.blank) {
            w[0] = w[1] = w[2] = 0;
            // Entry 0 carries the line height even when blank, so it can be read there for the
            // whole font.
            w[3] = g == 0 ? static_cast<uint32_t>(lineHeight) : 0;
            w[4] = 0;
            w[5] = static_cast<uint32_t>(gl.advance > 0 ? gl.advance : spaceAdvance);
            continue;
        }
        w[0] = static_cast<uint32_t>(cellX[g]);
        w[1] = static_cast<uint32_t>(cellY[g]);
        w[2] = static_cast<uint32_t>(cellW[g]);
        w[3] = static_cast<uint32_t>(lineHeight);
        // Can be negative, stored as its 32-bit wraparound: left 0 with outline 2 becomes
        // 0xFFFFFFFE.
        w[4] = static_cast<uint32_t>(gl.left - o);
        w[5] = static_cast<uint32_t>(gl.advance + (o > 1 ? 1 : 0));
    }
    return true;
}

void BitmapFont::paintAll(Catalog& catalog) {
    for (const FontStyle& style : styles()) {
        Picture picture(1, 1);
        std::vector<uint32_t> table;
        // A font whose face is unavailable is left out of the catalog, picture and metrics alike.
        if (!bake(style, &picture, &table)) {
            continue;
        }
        catalog.add(style.name, std::move(picture));
        catalog.addWords(metricsName(style.name), kWords, kGlyphs, table);
    }
}

} // namespace assetgen
