// Text: colours and modes, ExtTextOutA, DrawTextExA with word ellipsis, metrics and extents.
// Characters are Windows-1252 bytes; glyphs are FreeType's, mixed into the pixels by coverage.
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Raster.h"
#include "platform/gdi/StockObjects.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using gdi::DeviceContext;
using gdi::Font;
using gdi::Raster;

namespace {

// Uses the stock font when none is selected into the DC. The result can still be null, so the
// callers test it before measuring or drawing.
Font* fontOf(DeviceContext& dc) {
    return dc.state().font ? dc.state().font : gdi::stockFont();
}

// Draws a run of characters with the pen at (x, y) on the baseline, device coordinates.
void drawRun(DeviceContext& dc, Font& font, int x, int y, const char* text, int count,
             const INT* dx, const RECT* clip) {
    Raster raster(dc, clip);
    if (raster.empty())
        return;
    // The colour is converted once for the run. The background mode plays no part here: callers
    // fill the background first, because the glyph edges are blended with whatever pixels are
    // already there.
    uint32_t rgb = Raster::pixelOf(dc.state().textColor);
    Font::Glyph glyph;
    for (int i = 0; i < count; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // A character that cannot be rendered leaves no pixels, yet the pen still moves past it
        // below, so the characters after it keep their places.
        if (font.render(c, glyph)) {
            // The glyph's top counts upwards from the baseline while device rows count downwards,
            // hence the subtraction. With the baseline at y = 20 and a top of 9, row 0 lands on y
            // = 11.
            for (int row = 0; row < glyph.rows; ++row)
                for (int col = 0; col < glyph.width; ++col)
                    raster.blend(x + glyph.left + col, y - glyph.top + row, rgb,
                                 glyph.coverage[static_cast<size_t>(row) * glyph.width + col]);
        }
        // Caller-given advances replace the font's own entirely. runWidth must add up the same
        // numbers, or alignment and background would not match what is drawn.
        x += dx ? dx[i] : font.advance(c);
    }
}

// Gives the width that ExtTextOutA uses for alignment and for the background. With dx {7, 5, 6}
// the run is 18 wide whatever the font says, as drawRun steps by those same values.
int runWidth(Font& font, const char* text, int count, const INT* dx) {
    if (!dx)
        return font.textWidth(text, count);
    int width = 0;
    for (int i = 0; i < count; ++i)
        width += dx[i];
    return width;
}

// Cuts a line so that it and a trailing "..." fit the width.
std::string withEllipsis(Font& font, const std::string& line, int width) {
    if (font.textWidth(line.data(), static_cast<int>(line.size())) <= width)
        return line;
    std::string cut = line;
    const int dots = font.textWidth("...", 3);
    // Shortens byte by byte until the text and the dots fit together. If characters and dots were
    // 10 wide each, "ab cdefg" in a width of 60 would be cut to "ab ".
    while (!cut.empty() && font.textWidth(cut.data(), static_cast<int>(cut.size())) + dots > width)
        cut.pop_back();
    // Drops spaces left at the cut so that the dots follow a word directly: "ab " becomes "ab...".
    while (!cut.empty() && cut.back() == ' ')
        cut.pop_back();
    std::string result = cut + "...";
    while (!result.empty() &&
           font.textWidth(result.data(), static_cast<int>(result.size())) > width)
        result.pop_back(); // not even the dots fit: as many as do
    return result;
}

// Splits text into lines at line ends, and at spaces when words must wrap to the width.
std::vector<std::string> splitLines(Font& font, const std::string& text, UINT format, int width) {
    std::vector<std::string> lines;
    // Line ends are removed with nothing put in their place, so "ab\r\ncd" becomes "abcd". This
    // returns before the wrapping step, so DT_WORDBREAK has no effect together with DT_SINGLELINE.
    if (format & DT_SINGLELINE) {
        std::string one;
        for (char c : text)
            if (c != '\r' && c != '\n')
                one += c;
        lines.push_back(one);
        return lines;
    }
    std::string current;
    // Runs one step past the last character so that the end of the text closes the final line.
    // Empty text therefore gives one empty line, and "a\n" gives "a" and an empty line.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
            lines.push_back(current);
            current.clear();
            // A CR LF pair counts as one line end; without this skip it would add an empty line
            // between the two.
            if (i < text.size() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            continue;
        }
        current += text[i];
    }
    if (!(format & DT_WORDBREAK))
        return lines;
    std::vector<std::string> wrapped;
    for (const std::string& line : lines) {
        std::string rest = line;
        // Each round cuts one line off the front, at the last space whose preceding text fits. At
        // 10 per character and a width of 70, "the quick fox" tries the space at 9 (90, too wide),
        // then the one at 3 (30, fits), and goes on with "quick fox".
        while (font.textWidth(rest.data(), static_cast<int>(rest.size())) > width) {
            size_t cut = rest.size();
            while (cut > 0) {
                cut = rest.rfind(' ', cut - 1);
                // Must come before the measuring below, since npos is not a usable length. A space
                // at position 0 is refused as well, because cutting there would produce an empty
                // line.
                if (cut == std::string::npos || cut == 0)
                    break;
                if (font.textWidth(rest.data(), static_cast<int>(cut)) <= width)
                    break;
            }
            if (cut == std::string::npos || cut == 0)
                break; // one word wider than the rectangle stays whole
            wrapped.push_back(rest.substr(0, cut));
            // The next line starts at the first character after the cut that is not a space. As
            // cut is above 0 here, rest gets shorter each round and the loop ends.
            rest = rest.substr(rest.find_first_not_of(' ', cut) == std::string::npos
                                   ? rest.size()
                                   : rest.find_first_not_of(' ', cut));
        }
        wrapped.push_back(rest);
    }
    return wrapped;
}

// Removes the "&" marks without drawing any underline. The character after a mark is copied
// unexamined, so "R&&D &File" becomes "R&D File". A lone "&" at the very end has nothing to mark
// and is kept.
std::string withoutPrefixes(const char* text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (text[i] == '&' && i + 1 < count)
            ++i; // "&x" shows x; "&&" shows one "&"
        out += text[i];
    }
    return out;
}

} // namespace

namespace {

// Stores a colour of the DC's text state and answers the one it replaces.
COLORREF swapColor(HDC hdc, COLORREF DeviceContext::State::*member, COLORREF color) {
    DeviceContext* dc = DeviceContext::from(hdc);
    if (!dc)
        return CLR_INVALID;
    COLORREF previous = dc->state().*member;
    // The top byte is dropped, so 0xFF112233 is stored as 0x00112233. A colour stored here can
    // thus never be mistaken for CLR_INVALID, the failure answer.
    dc->state().*member = color & 0x00FFFFFFu;
    return previous;
}

COLORREF colorOf(HDC hdc, COLORREF DeviceContext::State::*member) {
    DeviceContext* dc = DeviceContext::from(hdc);
    return dc ? dc->state().*member : CLR_INVALID;
}

} // namespace

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    return swapColor(hdc, &DeviceContext::State::textColor, color);
}

COLORREF GetTextColor(HDC hdc) {
    return colorOf(hdc, &DeviceContext::State::textColor);
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    return swapColor(hdc, &DeviceContext::State::backColor, color);
}

COLORREF GetBkColor(HDC hdc) {
    return colorOf(hdc, &DeviceContext::State::backColor);
}

int SetBkMode(HDC hdc, int mode) {
    DeviceContext* dc = DeviceContext::from(hdc);
    // An unknown mode leaves the state as it was. Zero can report this because neither TRANSPARENT
    // nor OPAQUE has that value.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    int previous = dc->state().backMode;
    dc->state().backMode = mode;
    return previous;
}

UINT SetTextAlign(HDC hdc, UINT align) {
    DeviceContext* dc = DeviceContext::from(hdc);
    if (!dc)
        return GDI_ERROR;
    UINT previous = dc->state().textAlign;
    // The flags are stored unchecked and are decoded when ExtTextOutA draws. DrawTextExA does not
    // look at them; it aligns by its format argument.
    dc->state().textAlign = align;
    return previous;
}

BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                 const INT* dx) {
    DeviceContext* dc = DeviceContext::from(hdc);
    if (!dc || (count > 0 && !text))
        return FALSE;
    // Kept at function level because clip may point to it until drawRun is done.
    RECT deviceRect{0, 0, 0, 0};
    if (rect)
        deviceRect = dc->toDevice(*rect);
    // Comes before the test for an empty count, so a call with no text still fills the rectangle.
    if ((options & ETO_OPAQUE) && rect) {
        Raster raster(*dc);
        raster.fillRect(deviceRect, Raster::pixelOf(dc->state().backColor));
    }
    if (count == 0)
        return TRUE;
    Font* font = fontOf(*dc);
    if (!font)
        return FALSE;
    int n = static_cast<int>(count);
    int width = runWidth(*font, text, n, dx);
    DeviceContext::State& state = dc->state();
    // With TA_UPDATECP the caller's x and y are ignored in favour of the DC's current position.
    // That position is in logical units, so this must happen before the conversion to device
    // coordinates.
    if (state.textAlign & TA_UPDATECP) {
        x = state.position.x;
        y = state.position.y;
    }
    POINT pen = dc->toDevice(x, y);
    // TA_CENTER has both horizontal bits set and includes the bit of TA_RIGHT, so it serves as the
    // mask and the values are compared whole. Testing the TA_RIGHT bit alone would also match
    // centred text.
    UINT horizontal = state.textAlign & TA_CENTER;
    if (horizontal == TA_CENTER)
        pen.x -= width / 2;
    else if (horizontal == TA_RIGHT)
        pen.x -= width;
    // The same masking for the vertical bits; afterwards pen.y is the baseline. With an ascent of
    // 12 and a descent of 4, y = 100 becomes 112 for TA_TOP and 96 for TA_BOTTOM.
    UINT vertical = state.textAlign & TA_BASELINE;
    if (vertical == TA_TOP)
        pen.y += font->ascent();
    else if (vertical == TA_BOTTOM)
        pen.y -= font->descent();
    const RECT* clip = (options & ETO_CLIPPED) && rect ? &deviceRect : nullptr;
    // The text's cell reaches from the ascent above the baseline to the descent below it, and must
    // be filled before the glyphs are blended over it.
    if (state.backMode == OPAQUE && !(options & ETO_OPAQUE)) {
        Raster raster(*dc, clip);
        raster.fillRect(RECT{pen.x, pen.y - font->ascent(), pen.x + width, pen.y + font->descent()},
                        Raster::pixelOf(state.backColor));
    }
    drawRun(*dc, *font, pen.x, pen.y, text, n, dx, clip);
    if (state.textAlign & TA_UPDATECP)
        state.position.x += horizontal == TA_LEFT ? width : 0;
    return TRUE;
}

int DrawTextExA(HDC hdc, LPSTR text, int count, LPRECT rect, UINT format, DRAWTEXTPARAMS* params) {
    DeviceContext* dc = DeviceContext::from(hdc);
    if (!dc || !rect || (!text && count != 0))
        return 0;
    Font* font = fontOf(*dc);
    if (!font)
        return 0;
    // A null text with a negative count was already refused above, so strlen gets a real string.
    if (count < 0)
        count = static_cast<int>(std::strlen(text));
    std::string content = (format & DT_NOPREFIX) ? std::string(text, static_cast<size_t>(count))
                                                 : withoutPrefixes(text, count);
    RECT area = *rect;
    // The margins narrow the area used for wrapping, alignment and clipping. The length reported
    // is the full count, taken before "&" marks are removed or lines are shortened.
    if (params) {
        area.left += params->iLeftMargin;
        area.right -= params->iRightMargin;
        params->uiLengthDrawn = static_cast<UINT>(count);
    }
    int width = area.right - area.left;
    std::vector<std::string> lines = splitLines(*font, content, format, width);
    // Either flag shortens each line on its own, after wrapping, so several lines can end in dots.
    if (format & (DT_WORD_ELLIPSIS | DT_END_ELLIPSIS))
        for (std::string& line : lines)
            line = withEllipsis(*font, line, width);
    const int lineHeight = font->height();
    const int total = lineHeight * static_cast<int>(lines.size());
    // Measures and returns without drawing. area.left already holds the left margin, so only the
    // right one is added: left 10, margins 3 and 4 and a widest line of 50 give a right edge of
    // 67.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const std::string& line : lines)
            widest = std::max(widest, font->textWidth(line.data(), static_cast<int>(line.size())));
        rect->right = area.left + widest + (params ? params->iRightMargin : 0);
        rect->bottom = rect->top + total;
        return total;
    }
    int top = area.top;
    // Vertical placement applies to single lines. A line of height 16 centred between 10 and 50
    // starts at 10 + (40 - 16) / 2 = 22.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = area.top + (area.bottom - area.top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = area.bottom - lineHeight;
    }
    RECT clip = dc->toDevice(area);
    const RECT* clipTo = (format & DT_NOCLIP) ? nullptr : &clip;
    DeviceContext::State& state = dc->state();
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        int n = static_cast<int>(line.size());
        int lineWidth = font->textWidth(line.data(), n);
        int left = area.left;
        if (format & DT_CENTER)
            left = area.left + (width - lineWidth) / 2;
        else if (format & DT_RIGHT)
            left = area.right - lineWidth;
        POINT pen = dc->toDevice(left, top + static_cast<int>(i) * lineHeight);
        if (state.backMode == OPAQUE) {
            Raster raster(*dc, clipTo);
            raster.fillRect(RECT{pen.x, pen.y, pen.x + lineWidth, pen.y + lineHeight},
                            Raster::pixelOf(state.backColor));
        }
        // pen is the top of the line here, while drawRun wants the baseline, hence the added
        // ascent.
        drawRun(*dc, *font, pen.x, pen.y + font->ascent(), line.data(), n, nullptr, clipTo);
    }
    // For a centred or bottom-aligned single line the result runs from the rectangle's top to the
    // bottom of the text: 22 - 10 + 16 = 28 in the example above. Otherwise it is the height of
    // the lines.
    return (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)) ? top - area.top + total
                                                                           : total;
}

BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* metrics) {
    DeviceContext* dc = DeviceContext::from(hdc);
    Font* font = dc ? fontOf(*dc) : nullptr;
    if (!font || !metrics)
        return FALSE;
    // Fields not assigned below, such as tmExternalLeading and tmOverhang, are therefore reported
    // as 0.
    std::memset(metrics, 0, sizeof *metrics);
    metrics->tmHeight = font->height();
    metrics->tmAscent = font->ascent();
    metrics->tmDescent = font->descent();
    // Height beyond the em square: a height of 16 with an em of 13 gives 3. The clamp covers fonts
    // whose em is taller than their line.
    metrics->tmInternalLeading = std::max(0, font->height() - font->emHeight());
    metrics->tmAveCharWidth = font->averageWidth();
    metrics->tmMaxCharWidth = font->maxWidth();
    metrics->tmWeight = font->weight();
    metrics->tmDigitizedAspectX = 96;
    metrics->tmDigitizedAspectY = 96;
    metrics->tmFirstChar = 0x20;
    metrics->tmLastChar = 0xFF;
    metrics->tmDefaultChar = 0x1F;
    metrics->tmBreakChar = 0x20;
    metrics->tmItalic = font->italic() ? 1 : 0;
    metrics->tmPitchAndFamily = 0x06; // variable pitch, TrueType
    metrics->tmCharSet = ANSI_CHARSET;
    return TRUE;
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, LPSIZE size) {
    DeviceContext* dc = DeviceContext::from(hdc);
    Font* font = dc ? fontOf(*dc) : nullptr;
    if (!font || !size || count < 0 || (count > 0 && !text))
        return FALSE;
    size->cx = font->textWidth(text, count);
    // The height is the font's, whatever the text, so an empty string still has a full line's
    // height.
    size->cy = font->height();
    return TRUE;
}
