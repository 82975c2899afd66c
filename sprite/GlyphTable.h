// sprite::GlyphTable reads a bitmap font's glyph metrics from the pixel words of its metrics image:
// six signed words per glyph, starting at the space. Tables come from the archive (and names from
// players and servers reach them), so a character the table does not hold is measured and drawn
// as a space, and a table too short even for the space gives empty glyphs.
#pragma once

#include <cstdint>

namespace window {
class ImageBase;
}

namespace sprite {

struct Glyph {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int offset = 0;  // drawn this far right of the pen
    int advance = 0; // pen movement before the letter spacing
};

class GlyphTable {
public:
    static constexpr int WordsPerGlyph = 6;
    static constexpr int FirstCode = 32;
    static constexpr unsigned char Ellipsis = 133;
    static constexpr unsigned char Underscore = 95;

    // An empty table (no metrics image, or one without pixels).
    GlyphTable() = default;
    // The image's pixels as words; the image must outlive the table (its pixels are loaded).
    explicit GlyphTable(window::ImageBase* metrics);

    bool isLoaded() const { return words != nullptr; }
    // The glyph of an 8-bit character; a code below the space or past the table gives the space.
    Glyph glyph(unsigned char code) const;
    // Word 3 of the space.
    int lineHeight() const { return glyphAt(0).height; }

private:
    Glyph glyphAt(int index) const;

    const int32_t* words = nullptr;
    int wordCount = 0;
};

} // namespace sprite
