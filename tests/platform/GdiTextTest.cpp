// Fonts and text: "Arial" through fontconfig (Liberation Sans, metric-compatible), the metrics
// and extents the text sprites rely on, glyph bitmaps, and text drawn into a DIB section.
#include "GdiSurface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks text output at a small pixel size, going from numbers to pixels: font metrics first, then
// text widths, glyph bitmaps, and finally what lands on a 40 by 16 surface. The fixture selects
// one font into the surface's device context before each test and takes it out again before
// deleting it. Tests that select another font put the fixture's font back first, for the same
// reason. Measured widths serve as the yardstick for glyph advances, filled cells and DrawText
// rectangles.
HFONT arial(int height = -10) {
    return CreateFontA(height, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, 0, "Arial");
}

// Returns the width alone. A failed call is recorded as a test failure but does not stop the test.
int extent(HDC dc, const char* text) {
    SIZE size = {};
    EXPECT_TRUE(GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size));
    return size.cx;
}

// The surface is a member, so its device context exists before SetUp and outlives TearDown, which
// both use it.
class GdiText : public ::testing::Test {
protected:
    void SetUp() override {
        m_font = arial();
        ASSERT_NE(m_font, nullptr);
        // SelectObject hands back the object it displaces, which TearDown needs to restore the
        // context.
        m_previous = SelectObject(m_surface.dc(), m_font);
    }
    void TearDown() override {
        // A font must not be deleted while a device context still has it selected, so the old
        // object goes back first.
        SelectObject(m_surface.dc(), m_previous);
        DeleteObject(m_font);
    }
    HDC dc() { return m_surface.dc(); }

    GdiSurface m_surface{40, 16};
    HFONT m_font = nullptr;
    HGDIOBJ m_previous = nullptr;
};

TEST_F(GdiText, TenPixelArialHasTheMetricsMeasuredWithLiberationSans) {
    TEXTMETRICA tm = {};
    ASSERT_TRUE(GetTextMetricsA(dc(), &tm));
    EXPECT_EQ(tm.tmAscent, 9);
    EXPECT_EQ(tm.tmDescent, 2);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_EQ(tm.tmInternalLeading, 1); // cell 11 minus the 10-pixel character height
    struct Case {
        const char* text;
        int width;
    } cases[] = {{"A", 7}, {"Hello", 24}, {"Hello, World!", 60}, {"Klondike", 40}};
    for (const Case& c : cases)
        EXPECT_EQ(extent(dc(), c.text), c.width) << c.text;
    SIZE size = {};
    GetTextExtentPoint32A(dc(), "Hello", 5, &size);
    EXPECT_EQ(size.cy, tm.tmHeight);
}

TEST_F(GdiText, ExtentsGrowWithTheTextAndAscentPlusDescentIsTheHeight) {
    // Each string adds one character to the one before, so every width must be strictly larger.
    const char* texts[] = {"", "i", "in", "ink", "inks", "inks!"};
    // Starting at -1 lets the empty string pass with a width of zero.
    int previous = -1;
    for (const char* text : texts) {
        int width = extent(dc(), text);
        EXPECT_GT(width, previous) << text;
        previous = width;
    }
    // Both signs are tried because CreateFont reads them differently: 20 asks for a cell 20 high,
    // while -24 asks for characters of 24, to which internal leading may add.
    for (int height : {-8, -10, -14, -24, 12, 20}) {
        HFONT font = arial(height);
        SelectObject(dc(), font);
        TEXTMETRICA tm = {};
        GetTextMetricsA(dc(), &tm);
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight) << height;
        if (height > 0)
            EXPECT_EQ(tm.tmHeight, height); // a positive height is the cell height
        else
            EXPECT_GE(tm.tmHeight, -height); // a negative one the character height
        // The loop's font has to leave the context before it is deleted, and the next round then
        // starts from the fixture's font.
        SelectObject(dc(), m_font);
        DeleteObject(font);
    }
}

TEST_F(GdiText, AMissingFaceFallsBackToAWorkingFont) {
    HFONT missing = CreateFontA(-10, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0,
                                0, PROOF_QUALITY, 0, "No Such Face At All");
    ASSERT_NE(missing, nullptr);
    SelectObject(dc(), missing);
    EXPECT_GT(extent(dc(), "Hello"), 0);
    SelectObject(dc(), m_font);
    DeleteObject(missing);
    // A null face name must also give a font. It is never selected, so it can be deleted straight
    // away.
    HFONT unnamed = CreateFontA(-10, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 2, 0, nullptr);
    EXPECT_NE(unnamed, nullptr);
    DeleteObject(unnamed);
}

TEST_F(GdiText, GlyphOutlineGivesSixtyFiveGreyLevelsInPaddedRows) {
    // Each FIXED holds the fraction first and the whole part second, so {0, 1} is 1.0 and the
    // matrix leaves the glyph unscaled and unrotated.
    MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    GLYPHMETRICS gm = {};
    // With no buffer the call only reports the bytes needed, but it still fills in the glyph's
    // metrics, which the pitch below is worked out from.
    DWORD size = GetGlyphOutlineA(dc(), 'A', GGO_GRAY8_BITMAP, &gm, 0, nullptr, &identity);
    ASSERT_NE(size, GDI_ERROR);
    // Rows are padded to a multiple of four bytes: a black box 7 wide gives (7 + 3) & ~3 = 8, and
    // one 8 wide stays at 8.
    DWORD pitch = (gm.gmBlackBoxX + 3) & ~3u;
    EXPECT_EQ(size, pitch * gm.gmBlackBoxY);
    EXPECT_EQ(gm.gmCellIncX, extent(dc(), "A"));
    EXPECT_LE(gm.gmptGlyphOrigin.y, 9); // the glyph's top stays within the ascent
    std::vector<unsigned char> bits(size);
    ASSERT_EQ(GetGlyphOutlineA(dc(), 'A', GGO_GRAY8_BITMAP, &gm, size, bits.data(), &identity),
              size);
    int darkest = 0;
    for (DWORD y = 0; y < gm.gmBlackBoxY; ++y)
        for (DWORD x = 0; x < pitch; ++x) {
            // Rows are stepped by the pitch, not the black box width, so the padding bytes are
            // visited too.
            int level = bits[y * pitch + x];
            EXPECT_LE(level, 64);
            if (x >= gm.gmBlackBoxX) {
                EXPECT_EQ(level, 0); // padding
            }
            darkest = std::max(darkest, level);
        }
    EXPECT_GE(darkest, 48); // strokes near full cover, on the 0..64 scale
    // Too small a buffer is an error, a space needs none.
    EXPECT_EQ(GetGlyphOutlineA(dc(), 'A', GGO_GRAY8_BITMAP, &gm, 1, bits.data(), &identity),
              GDI_ERROR);
    // A space has no bitmap, hence size 0, yet its metrics still report a box one pixel wide and a
    // positive advance.
    EXPECT_EQ(GetGlyphOutlineA(dc(), ' ', GGO_GRAY8_BITMAP, &gm, 0, nullptr, &identity), 0u);
    EXPECT_EQ(gm.gmBlackBoxX, 1u);
    EXPECT_GT(gm.gmCellIncX, 0);
    // An unknown format is refused even when only the size is asked for.
    EXPECT_EQ(GetGlyphOutlineA(dc(), 'A', 99, &gm, 0, nullptr, &identity), GDI_ERROR);
}

TEST_F(GdiText, WindowsCodePageCharactersReachTheFont) {
    // 0x80 is the euro sign in Windows-1252, not a control character.
    MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    GLYPHMETRICS gm = {};
    EXPECT_GT(GetGlyphOutlineA(dc(), 0x80, GGO_GRAY8_BITMAP, &gm, 0, nullptr, &identity), 0u);
    EXPECT_GT(gm.gmCellIncX, 0);
}

TEST_F(GdiText, TextIsDrawnOnTheBaselineInTheTextColourWithAlphaZero) {
    SetTextColor(dc(), RGB(255, 255, 255));
    SetBkMode(dc(), TRANSPARENT);
    SetTextAlign(dc(), TA_BASELINE);
    // With baseline alignment, y = 10 names the baseline and not the top of the cell. An ascent of
    // 9 therefore allows rows 1 to 9 for these letters.
    ASSERT_TRUE(ExtTextOutA(dc(), 2, 10, 0, nullptr, "Hi", 2, nullptr));
    // Both bounds start outside rows 0 to 15, so the first drawn pixel replaces them. If nothing
    // were drawn, bottom would stay -1 and fail the check for 9.
    int top = 16, bottom = -1, solid = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 40; ++x) {
            uint32_t p = m_surface.at(x, y);
            if (p == GdiSurface::kBackground)
                continue;
            // Drawing clears the top byte of each pixel it touches, so the result carries no
            // opacity of its own.
            EXPECT_EQ(p >> 24, 0u) << x << "," << y;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            // The text is white, so one colour byte is enough to tell coverage. The comparison
            // adds 1 for each pixel at 224 or more out of 255.
            solid += (p & 0xFF) >= 0xE0; // stems snap to whole pixels
        }
    EXPECT_GE(top, 10 - 9); // nothing above the ascent
    EXPECT_EQ(bottom, 9);   // "Hi" has no descender: the last row is just above the baseline
    EXPECT_GT(solid, 8);    // the stems are fully covered
}

TEST_F(GdiText, TopAlignedTextAndAnOpaqueBackground) {
    SetTextColor(dc(), RGB(0, 0, 0));
    SetBkColor(dc(), RGB(255, 0, 0));
    SetBkMode(dc(), OPAQUE);
    SetTextAlign(dc(), TA_TOP);
    ExtTextOutA(dc(), 0, 0, 0, nullptr, "ab", 2, nullptr);
    int width = extent(dc(), "ab");
    EXPECT_NE(m_surface.at(0, 0), GdiSurface::kBackground); // the cell is filled
    // Columns run from 0 to width - 1, so the column at width is the first one outside the filled
    // cell.
    EXPECT_EQ(m_surface.at(width, 0), GdiSurface::kBackground);
    EXPECT_EQ(m_surface.at(0, 11), GdiSurface::kBackground); // below the 11-pixel cell
}

TEST_F(GdiText, DrawTextCutsWordsThatDoNotFitWithAnEllipsis) {
    // Three outcomes are covered: text that fits, text shortened to fit, and a rectangle of 3
    // pixels that is too narrow for the word.
    struct Case {
        const char* text;
        int right;
        bool cut;
    } cases[] = {{"Short", 40, false}, {"A rather long line", 40, true}, {"Wide", 3, true}};
    for (const Case& c : cases) {
        // A fresh surface for each case keeps pixels of the previous text out of the search for
        // the rightmost one.
        GdiSurface surface(40, 16);
        SelectObject(surface.dc(), m_font);
        SetBkMode(surface.dc(), TRANSPARENT);
        RECT r{0, 0, c.right, 16};
        // DrawTextExA takes a writable buffer, so it gets a copy and not the literal. The length
        // -1 means the text ends at its null.
        std::string text = c.text;
        int height =
            DrawTextExA(surface.dc(), &text[0], -1, &r, DT_WORD_ELLIPSIS | DT_NOPREFIX, nullptr);
        EXPECT_EQ(height, 11) << c.text;
        int rightmost = -1;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 40; ++x)
                if (surface.at(x, y) != GdiSurface::kBackground)
                    rightmost = std::max(rightmost, x);
        EXPECT_LT(rightmost, c.right) << c.text; // nothing outside the rectangle
        // DT_CALCRECT draws nothing and writes the measured size into the rectangle, so it gets
        // one of its own.
        RECT measured{0, 0, c.right, 16};
        DrawTextExA(surface.dc(), &text[0], -1, &measured,
                    DT_WORD_ELLIPSIS | DT_NOPREFIX | DT_CALCRECT, nullptr);
        EXPECT_EQ(measured.right <= c.right, true) << c.text;
        // Only uncut text has a width known beforehand. For cut text the right edge is merely
        // bounded.
        if (!c.cut) {
            EXPECT_EQ(measured.right, extent(surface.dc(), c.text));
        }
        // The fixture's font must leave this context before the surface goes, as TearDown later
        // deletes the font.
        SelectObject(surface.dc(), GetStockObject(SYSTEM_FONT));
    }
}

TEST_F(GdiText, DrawTextShowsPrefixesUnlessToldNotTo) {
    // The rectangles may be larger than the surface because these calls only measure. Without
    // DT_NOPREFIX the ampersand marks the next letter and takes no width, so "&Save" measures like
    // "Save".
    RECT plain{0, 0, 100, 20}, prefixed{0, 0, 100, 20};
    std::string text = "&Save";
    DrawTextExA(dc(), &text[0], -1, &plain, DT_NOPREFIX | DT_CALCRECT, nullptr);
    DrawTextExA(dc(), &text[0], -1, &prefixed, DT_CALCRECT, nullptr);
    EXPECT_EQ(prefixed.right, extent(dc(), "Save"));
    EXPECT_EQ(plain.right, extent(dc(), "&Save"));
}

} // namespace
