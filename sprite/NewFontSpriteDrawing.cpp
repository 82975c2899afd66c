// sprite::NewFontSprite's drawing: lines aligned in the box, the marquee's window, styled glyphs
// with their lines, the reveal's cut and the caret.
#include "sprite/NewFontSprite.h"

#include "sprite/ImageCell.h"
#include "sprite/StyledText.h"
#include "window/Graphics.h"

#include <algorithm>
#include <cstdint>

namespace sprite {

namespace {

// Paints the text in a box whose top left is the origin, either as whole lines with a caret or as
// one scrolling line without one. Both paths walk the text by index and hand each character to the
// same glyph painter, which returns the pen for the next. The walks and the glyph painter only
// read the scroll, reveal and caret state, which has to be settled before painting. The position
// of the last glyph drawn is the one thing stored on the way.
constexpr int CaretBarWidth = 2;

// The colour a white glyph pixel takes under a modulation colour (0x80 is neutral), for the lines
// drawn without a texture.
uint32_t modulatedWhite(uint32_t modulation) {
    // Each channel, alpha included, is doubled and capped: 0x40 gives 0x80, while 0x80 would give
    // 256 and stays at 255.
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t channel = std::min<uint32_t>(255, ((modulation >> shift) & 0xFF) * 2);
        result |= channel << shift;
    }
    return result;
}

} // namespace

void NewFontSprite::paint(window::Graphics* g) {
    g->translate(x, y);
    g->rotate(rotation);
    g->scale(scaleX, scaleY);
    // Rotation and scaling turn about the box's centre, because this last shift by half the size
    // comes after them; the painters below can then count from 0.
    g->translate(-(width >> 1), -(height >> 1));
    if (marqueeRuns())
        paintMarquee(g);
    else
        paintLines(g);
}

int NewFontSprite::lineStart(int boxWidth, int lineWidthNow) const {
    if (!alignLines)
        return 0;
    // A line wider than the box gets a negative start, so it hangs over both sides when centred:
    // 100 less 106 starts at -3.
    if (alignment == 1)
        return (boxWidth - lineWidthNow) >> 1;
    if (alignment == 2)
        return boxWidth - lineWidthNow;
    return 0;
}

int NewFontSprite::paintChar(window::Graphics* g, int i, int pen, int top, bool first) {
    unsigned char c = static_cast<unsigned char>(text.charAt(i));
    if (c == '\n')
        c = ' ';
    Face face = faceFor(i);
    Glyph glyph = face.table.glyph(c);
    // Styled text replaces only red, green and blue. The alpha stays the sprite's own, so fading
    // the sprite fades styled characters too.
    uint32_t look = charColours.empty()
                        ? colour.value
                        : (charColour(i) & 0x00FFFFFFu) | (colour.value & 0xFF000000u);
    g->setModulationColor(look);
    const int startPen = pen;
    // The line's first glyph skips its offset to sit flush at the start. With offset 1, advance 10
    // and letter spacing 2 the first glyph moves the pen 7, a later one 8; positive letter spacing
    // therefore tightens the text.
    if (!first)
        pen += glyph.offset;
    if (c != ' ' && glyph.width > 0 && glyph.height > 0) {
        drawCell(g, face.picture, util::Rectangle(glyph.x, glyph.y, glyph.width, glyph.height), pen,
                 top);
        // The position is kept in the coordinates of x and y, before rotation and scale. Spaces
        // and empty glyphs leave it as it was.
        lastGlyphX = x - (width >> 1) + pen;
        lastGlyphY = y - (height >> 1) + top;
    }
    pen += glyph.advance - glyph.offset - letterSpacing;
    int style = charStyle(i);
    if (style & (StyledText::UNDERLINE | StyledText::STRIKE_THROUGH)) {
        // One-pixel lines as one-pixel-high boxes: every surface fills those, while a line's
        // box between two ends on one row has no height on the Direct3D surface.
        g->setColor(modulatedWhite(look));
        // The line runs from the pen before the offset to the pen after the advance, so
        // neighbouring underlined characters join, spaces included.
        if (style & StyledText::UNDERLINE)
            g->fillRect(startPen, top + glyph.height - 2, pen - startPen, 1);
        if (style & StyledText::STRIKE_THROUGH)
            g->fillRect(startPen, top + glyph.height / 2, pen - startPen, 1);
    }
    return pen;
}

void NewFontSprite::paintLines(window::Graphics* g) {
    if (revealCount == 0)
        return;
    const int length = text.length();
    const int lineHeight = regularTable().lineHeight();
    int limit = length;
    // The count runs one ahead of the characters: 1 shows none but lets the caret be painted, 4
    // shows three. A negative count leaves the whole text visible.
    if (revealCount > 0)
        limit = std::min(length, revealCount - 1);
    int end = 0;
    int ignored = 0;
    // The width is that of the full line, not of its revealed part, so an aligned line does not
    // shift while its letters appear.
    int pen = lineStart(width, lineWidth(0, &end, &ignored));
    int top = 0;
    bool first = true;
    int caretX = pen;
    int caretY = top;
    for (int i = 0; i < limit; ++i) {
        unsigned char c = static_cast<unsigned char>(text.charAt(i));
        if (c == '\n') {
            top += lineHeight + lineSpacing;
            pen = lineStart(width, lineWidth(i + 1, &end, &ignored));
            first = true;
        } else if (c >= GlyphTable::FirstCode) {
            pen = paintChar(g, i, pen, top, first);
            first = false;
        }
        // The test comes after the pen has moved, so a caret just behind a line break lands at the
        // start of the new line. Position 0 keeps the values set before the loop.
        if (i + 1 == caretPos) {
            caretX = pen;
            caretY = top;
        }
    }
    paintCaret(g, caretX, caretY, pen, top);
}

void NewFontSprite::paintMarquee(window::Graphics* g) {
    g->clipRect(0, 0, width, height);
    const int length = text.length();
    if (scrollIndex < 0 || scrollIndex >= length)
        return;
    int pen = scrollOffset;
    int passStart = pen;
    int wraps = 0;
    bool first = true;
    int i = scrollIndex;
    // However odd the advances, the walk ends: no window needs more characters than this.
    int64_t budget = 16 * (int64_t(std::max(width, 0)) + length + 16);
    while (pen < width && budget-- > 0) {
        if (i >= length) {
            if (!scrollLoop)
                break;
            // Moving right, a repeat may follow only for passes already counted: with scrollLoops
            // at 3 the text starts again at most twice within the window.
            if (scrollStep >= 1 && wraps >= scrollLoops - 1)
                break;
            // A pass that made no headway would repeat for ever.
            if (pen <= passStart)
                break;
            passStart = pen;
            i = 0;
            ++wraps;
        }
        unsigned char c = static_cast<unsigned char>(text.charAt(i));
        if (c >= GlyphTable::FirstCode || c == '\n') {
            pen = paintChar(g, i, pen, 0, first);
            first = false;
        }
        ++i;
    }
}

void NewFontSprite::paintCaret(window::Graphics* g, int caretX, int caretY, int endX, int endY) {
    if (!caretOn || !caretVisible)
        return;
    GlyphTable table = regularTable();
    // The underscore follows the last character painted, whatever caretPos says; the bar below
    // stands at caretPos.
    if (appendOnly) {
        Glyph underscore = table.glyph(GlyphTable::Underscore);
        g->setModulationColor(colour);
        drawCell(g, picture,
                 util::Rectangle(underscore.x, underscore.y, underscore.width, underscore.height),
                 endX + underscore.offset, endY);
        return;
    }
    g->setColor(defaultCaretColour);
    g->fillRect(caretX, caretY, CaretBarWidth, table.lineHeight());
}

} // namespace sprite
