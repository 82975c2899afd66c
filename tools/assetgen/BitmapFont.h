// Bitmap fonts for the game's text sprites: a glyph picture (white glyphs, coverage in alpha)
// and a metrics image whose pixels are the glyph table, six words per code from 32 to 255.
#pragma once

#include "tools/assetgen/Catalog.h"
#include "tools/assetgen/FontLibrary.h"

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct FontStyle {
    const char* name; // item name of the glyph picture; the table is name + "_metrics"
    Face face;
    int pixelSize;
    int outline; // dark outline width in pixels (0 = none), baked under the white glyph
};

class BitmapFont {
public:
    static constexpr int kFirstCode = 32;
    static constexpr int kGlyphs = 224;
    static constexpr int kWords = 6;
    static constexpr int kMaxWidth = 1024;

    // The fonts the game's screens use.
    static const std::vector<FontStyle>& styles();
    static void paintAll(Catalog& catalog);

    // Bakes one font; the table holds kGlyphs * kWords words.
    static bool bake(const FontStyle& style, Picture* picture, std::vector<uint32_t>* table);
    static std::string metricsName(const std::string& fontName) { return fontName + "_metrics"; }
};

} // namespace assetgen
