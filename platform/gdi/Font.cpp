// Fonts on fontconfig and FreeType: matching a face name, sizing it as GDI sizes fonts, the GDI
// metrics, and rendering Windows-1252 characters to coverage bitmaps.
#include "platform/gdi/Font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gdi {

namespace {

// Turns a face name and a GDI height into a sized FreeType face, then measures and renders
// single-byte characters from it. Font::create asks fontconfig for a file, opens it, derives the
// metrics and sets the pixel size; advance and render then load glyphs at that size. The faces
// share one FreeType library, made on first use, and the code that touches it holds one
// process-wide lock. Advances are cached per byte, while each render rasterises afresh. If the
// library fails to start, the null is remembered and every create fails.
FT_Library library() {
    static FT_Library instance = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0)
            lib = nullptr;
        return lib;
    }();
    return instance;
}

// The font file fontconfig chooses for a family, weight and slant ("" when none).
std::string matchFile(const char* family, int weight, bool italic, int* index) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return std::string();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    // Weights collapse to two: 600 and above asks for bold, anything lower for regular.
    FcPatternAddInteger(pattern, FC_WEIGHT, weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must run before the match: they add the configured aliases and fill in
    // the properties left unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    std::string file;
    if (match) {
        FcChar8* path = nullptr;
        // The path belongs to the match, so it is copied before the match is destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
            file = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(match, FC_INDEX, 0, index) != FcResultMatch)
            *index = 0;
        FcPatternDestroy(match);
    }
    return file;
}

// FreeType's own hinter snaps stems to whole pixels in both directions before the grey (or black
// and white) rendering, close to GDI's grey-scale text; advances are whole pixels.
constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_NORMAL | FT_LOAD_FORCE_AUTOHINT;

int roundDiv(long long a, long long b) {
    // Rounds to nearest, halves upwards, for a non-negative a and positive b: 7 / 2 gives 16 / 4 =
    // 4, and 5 / 4 gives 14 / 8 = 1.
    return static_cast<int>((2 * a + b) / (2 * b));
}

const uint16_t kHigh1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

std::recursive_mutex& fontLock() {
    // Never deleted, so fonts destroyed during program exit can still take it. It is recursive
    // because create calls advance while holding it.
    static std::recursive_mutex* lock = new std::recursive_mutex();
    return *lock;
}

uint32_t codePoint1252(unsigned char c) {
    // Only 0x80 to 0x9F go through the table: 0x80 becomes 0x20AC, while 0xE9 stays 0xE9.
    return c >= 0x80 && c < 0xA0 ? kHigh1252[c - 0x80] : c;
}

Font* Font::create(int height, int width, int weight, bool italic, const char* face,
                   bool antialiased, bool stock) {
    (void)width; // GDI would squeeze the glyphs; every caller asks for the natural width
    std::lock_guard<std::recursive_mutex> guard(fontLock());
    FT_Library lib = library();
    if (!lib)
        return nullptr;
    const char* families[2] = {face && *face ? face : "sans-serif", "sans-serif"};
    FT_Face ftFace = nullptr;
    std::string file;
    // The second round runs only when the requested family gives no file that FreeType can open.
    for (const char* family : families) {
        int index = 0;
        file = matchFile(family, weight, italic, &index);
        if (!file.empty() && FT_New_Face(lib, file.c_str(), index, &ftFace) == 0)
            break;
        ftFace = nullptr;
    }
    if (!ftFace)
        return nullptr;

    // From here the Font owns the face, and its destructor closes it.
    Font* font = new Font(stock);
    font->m_face = ftFace;
    font->m_file = file;
    font->m_weight = weight == FW_DONTCARE ? FW_NORMAL : weight;
    font->m_italic = italic;
    font->m_antialiased = antialiased;

    // GDI's vertical metrics come from the OS/2 table's Windows ascent and descent.
    long long units = ftFace->units_per_EM > 0 ? ftFace->units_per_EM : 2048;
    // FreeType's descender is negative below the baseline, so it is negated to match the positive
    // Windows descent.
    long long winAscent = ftFace->ascender, winDescent = -ftFace->descender;
    long long average = 0;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ftFace, FT_SFNT_OS2))) {
        if (os2->usWinAscent + os2->usWinDescent > 0) {
            winAscent = os2->usWinAscent;
            winDescent = os2->usWinDescent;
        }
        average = os2->xAvgCharWidth;
    }
    // Without usable metrics the em is split four to one, which also keeps the divisor below from
    // being zero.
    if (winAscent + winDescent <= 0) {
        winAscent = units * 4 / 5;
        winDescent = units / 5;
    }
    if (height == 0)
        height = 16;
    // A negative height is the em size, a positive one the whole cell. With 2048 units, ascent
    // 1854 and descent 434, -16 gives em 16, ascent 14 and descent 3; +16 gives em 14, ascent 13
    // and descent 3.
    if (height < 0) {
        font->m_em = -height;
        font->m_ascent = roundDiv(winAscent * font->m_em, units);
        font->m_descent = roundDiv(winDescent * font->m_em, units);
    } else {
        font->m_em = std::max(1, roundDiv(height * units, winAscent + winDescent));
        font->m_ascent = roundDiv(winAscent * height, winAscent + winDescent);
        // Taken as the remainder, so that rounding never makes ascent plus descent differ from the
        // requested height.
        font->m_descent = height - font->m_ascent;
    }
    // Must come before the first advance call, since glyphs are loaded at the face's current size.
    FT_Set_Pixel_Sizes(ftFace, 0, font->m_em);
    font->m_averageWidth = roundDiv(average * font->m_em, units);
    font->m_maxWidth =
        roundDiv(static_cast<long long>(ftFace->max_advance_width) * font->m_em, units);
    // -1 marks a character not measured yet; 0 is a valid cached width.
    for (int& a : font->m_advances)
        a = -1;
    // Covers fonts with no OS/2 table or no average in it; this needs both the pixel size and the
    // cleared cache.
    if (font->m_averageWidth <= 0)
        font->m_averageWidth = font->advance('x');
    return font;
}

Font::~Font() {
    std::lock_guard<std::recursive_mutex> guard(fontLock());
    if (m_face)
        FT_Done_Face(m_face);
}

int Font::advance(unsigned char c) {
    std::lock_guard<std::recursive_mutex> guard(fontLock());
    if (m_advances[c] < 0) {
        FT_UInt index = FT_Get_Char_Index(m_face, codePoint1252(c));
        // Advances are in 64ths of a pixel, so adding 32 and shifting rounds them: 600 gives 632
        // >> 6 = 9. A glyph that fails to load is cached as 0 and not tried again.
        m_advances[c] = FT_Load_Glyph(m_face, index, kLoadFlags) == 0
                            ? static_cast<int>((m_face->glyph->advance.x + 32) >> 6)
                            : 0;
    }
    return m_advances[c];
}

int Font::textWidth(const char* text, int count) {
    int width = 0;
    for (int i = 0; i < count; ++i)
        width += advance(static_cast<unsigned char>(text[i]));
    return width;
}

bool Font::render(unsigned char c, Glyph& glyph, const long* matrix) {
    std::lock_guard<std::recursive_mutex> guard(fontLock());
    FT_Matrix transform;
    if (matrix) {
        // The entries are 16.16 fixed point, so 65536 means 1.0.
        transform.xx = matrix[0];
        transform.xy = matrix[1];
        transform.yx = matrix[2];
        transform.yy = matrix[3];
        FT_Set_Transform(m_face, &transform, nullptr);
    }
    FT_UInt index = FT_Get_Char_Index(m_face, codePoint1252(c));
    FT_Error error = FT_Load_Glyph(m_face, index, kLoadFlags);
    if (error == 0)
        error = FT_Render_Glyph(m_face->glyph,
                                m_antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO);
    // The transform stays on the face, so it is removed before the error return too; otherwise
    // later advances and renders would be transformed as well.
    if (matrix)
        FT_Set_Transform(m_face, nullptr, nullptr);
    if (error != 0)
        return false;
    FT_GlyphSlot slot = m_face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    glyph.coverage.assign(static_cast<size_t>(glyph.width) * glyph.rows, 0);
    for (int y = 0; y < glyph.rows; ++y) {
        // The pitch is the signed byte step between rows and may include padding, so it can't be
        // replaced by the width.
        const unsigned char* source = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        uint8_t* target = glyph.coverage.data() + static_cast<size_t>(y) * glyph.width;
        for (int x = 0; x < glyph.width; ++x) {
            // Monochrome rows pack eight pixels a byte, leftmost in the high bit: x = 10 tests
            // mask 0x20 of byte 1. Grey values are scaled so that the top level becomes 255.
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                target[x] = (source[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
                target[x] =
                    static_cast<uint8_t>(source[x] * 255 / std::max(1, bitmap.num_grays - 1));
        }
    }
    return true;
}

} // namespace gdi
