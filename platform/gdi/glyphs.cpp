// GetGlyphOutlineA: one character's metrics and its bitmap as GDI lays it out (rows padded to
// four bytes; 1-bit, or grey levels 0..4, 0..16 or 0..64).
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/StockObjects.h"

#include <cstring>

namespace {

// The highest grey level of a format, which is one less than the number of levels. Zero doubles as
// the mark of a format that is not grey.
int levelsOf(UINT format) {
    switch (format) {
    case GGO_GRAY2_BITMAP:
        return 4;
    case GGO_GRAY4_BITMAP:
        return 16;
    case GGO_GRAY8_BITMAP:
        return 64;
    default:
        return 0;
    }
}

// Joins the halves into 16.16 fixed point. The fraction is unsigned and counts upwards from value:
// 1.5 is 1 and 32768, giving 98304, while -0.5 is -1 and 32768, giving -32768.
long fixedValue(const FIXED& f) {
    return static_cast<long>(f.value) * 65536 + f.fract;
}

} // namespace

DWORD GetGlyphOutlineA(HDC hdc, UINT character, UINT format, GLYPHMETRICS* metrics, DWORD size,
                       LPVOID buffer, const MAT2* matrix) {
    gdi::DeviceContext* dc = gdi::DeviceContext::from(hdc);
    if (!dc || !metrics)
        return GDI_ERROR;
    gdi::Font* font = dc->state().font ? dc->state().font : gdi::stockFont();
    if (!font)
        return GDI_ERROR;
    int levels = levelsOf(format);
    // Metrics and 1-bit requests also have zero levels, so they are excluded by name before zero
    // is taken as an unknown format.
    if (format != GGO_METRICS && format != GGO_BITMAP && levels == 0)
        return GDI_ERROR;
    long transform[4];
    const long* applied = nullptr;
    if (matrix) {
        // The off-diagonal pair is stored in the opposite order to the MAT2 fields: eM21 comes
        // before eM12. An identity matrix leaves applied null, the same as passing no matrix.
        transform[0] = fixedValue(matrix->eM11);
        transform[1] = fixedValue(matrix->eM21);
        transform[2] = fixedValue(matrix->eM12);
        transform[3] = fixedValue(matrix->eM22);
        if (transform[0] != 65536 || transform[1] != 0 || transform[2] != 0 ||
            transform[3] != 65536)
            applied = transform;
    }
    gdi::Font::Glyph glyph;
    // Only the low byte of the character is used.
    if (!font->render(static_cast<unsigned char>(character & 0xFF), glyph, applied))
        return GDI_ERROR;
    bool blank = glyph.width == 0 || glyph.rows == 0;
    // A blank glyph (a space) reports a 1x1 black box and needs no buffer.
    metrics->gmBlackBoxX = blank ? 1 : static_cast<UINT>(glyph.width);
    metrics->gmBlackBoxY = blank ? 1 : static_cast<UINT>(glyph.rows);
    metrics->gmptGlyphOrigin = POINT{glyph.left, glyph.top};
    metrics->gmCellIncX = static_cast<short>(glyph.advance);
    metrics->gmCellIncY = 0;
    // The metrics are already filled in here, so a call that only asks for the size gets them as
    // well.
    if (format == GGO_METRICS || blank)
        return 0;
    // Both pitches round up to four bytes, one counting bits and the other bytes. A glyph 33
    // pixels wide takes 8 bytes a row in 1-bit form and 36 in grey.
    DWORD pitch = format == GGO_BITMAP ? ((glyph.width + 31) / 32) * 4 : (glyph.width + 3) & ~3;
    DWORD needed = pitch * static_cast<DWORD>(glyph.rows);
    if (!buffer || size == 0)
        return needed;
    if (size < needed)
        return GDI_ERROR;
    auto* out = static_cast<unsigned char*>(buffer);
    // The 1-bit loop only sets bits, and neither loop writes the row padding, so both rely on this
    // clearing.
    std::memset(out, 0, needed);
    for (int y = 0; y < glyph.rows; ++y) {
        unsigned char* row = out + y * pitch;
        for (int x = 0; x < glyph.width; ++x) {
            int coverage = glyph.coverage[static_cast<size_t>(y) * glyph.width + x];
            if (format == GGO_BITMAP) {
                // Half coverage or more turns the pixel on. The leftmost pixel is the high bit: x
                // = 10 sets 0x20 in byte 1.
                if (coverage >= 128)
                    row[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
            } else {
                // Scales 0..255 to 0..levels, rounding to nearest: with 16 levels, 128 gives 8 and
                // 255 gives 16.
                row[x] = static_cast<unsigned char>((coverage * levels + 127) / 255);
            }
        }
    }
    return needed;
}
