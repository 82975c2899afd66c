// Digit strips for the number sprites: 15 equal cells (colon, minus, symbol, comma, full stop,
// digits 0 to 9) or 10 cells of digits only; and the strip of card ranks A to K.
#pragma once

#include "tools/assetgen/Catalog.h"
#include "tools/assetgen/FontLibrary.h"

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct DigitStyle {
    const char* name;
    Face face;
    double size;
    const char* symbol; // cell 2: currency, plus or suffix sign; null for a digits-only strip
    uint32_t top, bottom, outline; // fill gradient and outline colour
};

class DigitStrip {
public:
    static void paintAll(Catalog& catalog);
    // A number strip: its cells as wide as a digit, so that the digits of a number stand as
    // close as in text; a wider sign is narrowed to its cell.
    static Picture paint(const DigitStyle& style, int* cells);
    // One cell for each of the strings, in order, as wide as the widest of them (or, with
    // digitCells, as the widest digit, narrowing anything wider).
    static Picture paintCells(const DigitStyle& style, const std::vector<std::string>& chars,
                              bool digitCells = false);
};

} // namespace assetgen
