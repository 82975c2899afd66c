// sprite::TextSprite: size, rendering from the glyph outlines' grey levels, and drawing.
#include "sprite/TextSprite.h"

#include "lang/IntArray.h"
#include "platform/gdi/gdi.h"
#include "platform/user/user.h"
#include "window/Font.h"
#include "window/FontMetrics.h"
#include "window/Graphics.h"
#include "window/ImageWinDX.h"
#include "window/WindowGlobals.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace sprite {

namespace {

// Shows a line of text in a box sized from its font. The text comes either from an image rendered
// ahead out of GDI's grey-level glyphs or, while there is no such image, from strings drawn
// directly. Setters that can alter the size call recomputeSize before render, because the image
// takes its dimensions from the box, and mark the sprite dirty last. Outlined text is not rendered
// by render, so drawText draws its strings each time. unloadImages drops the image and loadImages
// builds it again.
constexpr int PenStart = 2;
constexpr int GreyLevels = 64;
constexpr size_t FirstBufferSize = 900;
const char CaretText[] = "|";

} // namespace

lang::StartupGlobal<TextSprite::TextSpriteClass> TextSprite::classObject;

// The new object has no font and therefore no metrics, so isShowing stays false until setFont
// supplies one.
lang::Object* TextSprite::TextSpriteClass::newInstance() {
    return new TextSprite(nullptr, *black, *white, false, false);
}

TextSprite::TextSprite(window::Font* newFont, const ColorBase& text, const ColorBase& back,
                       bool outline, bool fill)
    : BoundsSprite(0, 0, 0, 0), font(nullptr), metrics(nullptr), textColour(text), backColour(back),
      outlined(outline ? 1 : 0), fillBackground(fill ? 1 : 0), alignment(0), systemFlag(0),
      caretOn(0), caretVisible(0), caretReserve(0), rendered(nullptr), renderCount(0) {
    anchor = ANCHOR_LEFT | ANCHOR_BOTTOM;
    // The sprite holds a reference to the font and one to its metrics; both are given back in
    // setFont and in the destructor.
    if (newFont != nullptr) {
        newFont->addRef();
        font = newFont;
        metrics = font->getFontMetrics();
    }
}

TextSprite::~TextSprite() {
    lang::safeRelease(rendered);
    lang::safeRelease(metrics);
    lang::safeRelease(font);
}

bool TextSprite::isInstanceOf(const char* className) const {
    return std::strcmp(className, "TextSprite") == 0 || BoundsSprite::isInstanceOf(className);
}

int TextSprite::alphaOfGreyLevel(int level) {
    if (level <= 0)
        return 0;
    // Level 1 gives 3, 32 gives 127 and 64 gives 255; higher levels are capped at 64 so that the
    // result fits in a byte.
    return std::min(level, GreyLevels) * 4 - 1;
}

// ---- Settings
// -------------------------------------------------------------------------------------

void TextSprite::setFont(window::Font* newFont) {
    // This return also matters for ownership: further down the old font is released before the new
    // one gets its reference, which must not happen to one and the same font.
    if (newFont == font)
        return;
    lang::safeRelease(metrics);
    lang::safeRelease(font);
    metrics = nullptr;
    font = nullptr;
    if (newFont != nullptr) {
        newFont->addRef();
        font = newFont;
        metrics = font->getFontMetrics();
    }
    recomputeSize();
    render();
    markDirtyIfVisible();
}

void TextSprite::setColors(const ColorBase& text, const ColorBase& back) {
    if (text.value == textColour.value && back.value == backColour.value)
        return;
    textColour.value = text.value;
    backColour.value = back.value;
    render();
    markDirtyIfVisible();
}

void TextSprite::setText(const lang::String& newText) {
    text = newText;
    recomputeSize();
    render();
    markDirtyIfVisible();
}

void TextSprite::setAlignment(int a) {
    static const int anchors[] = {ANCHOR_LEFT | ANCHOR_BOTTOM, ANCHOR_HCENTRE | ANCHOR_BOTTOM,
                                  ANCHOR_RIGHT | ANCHOR_BOTTOM};
    // The anchor's x is noted first, because the same box reports another x under another anchor.
    // The translate at the end takes back the difference, so the text stays aligned to the same
    // point: a box 40 wide, left-anchored at 100, ends with its right edge at 100 for alignment 2.
    int anchorX = getX();
    alignment = a;
    // Other values are stored in alignment but leave the anchor as it was.
    if (a >= 0 && a <= 2)
        setAnchor(anchors[a]);
    translate(anchorX - getX(), 0);
}

void TextSprite::setCaret(bool on, int reserve) {
    announceMotion(); // a hidden caret blinks too
    caretOn = on ? 1 : 0;
    caretReserve = reserve;
    recomputeSize();
    render();
    markDirtyIfVisible();
}

void TextSprite::recomputeSize() {
    bool hasText = !text.isEmpty() && metrics != nullptr;
    // A caret alone still needs a box, so that an empty line being edited has a height and room
    // for the caret.
    if (!hasText && !caretOn) {
        setSize(0, 0);
        return;
    }
    int textWidth = hasText ? metrics->stringWidth(text) : 0;
    int fontHeight = metrics != nullptr ? int(metrics->textMetric.tmHeight) : 0;
    // Text 50 wide in a font 16 high, with a caret reserve of 6, gives a box of 60 by 18. The
    // reserve counts only while the caret is on.
    setSize(textWidth + (caretOn ? caretReserve : 0) + 4, fontHeight + 2);
}

int TextSprite::getY() {
    int anchorY = SpriteBase::getY();
    return height >= 1 ? anchorY - 2 : anchorY;
}

bool TextSprite::isShowing() {
    return metrics != nullptr && BoundsSprite::isShowing();
}

// ---- Rendering
// ------------------------------------------------------------------------------------

void TextSprite::writeGlyph(window::ImageBase* image, const unsigned char* bits, int glyphWidth,
                            int glyphHeight, int pitch, int left, int top) {
    uint32_t* pixels = image->pixels;
    for (int row = 0; row < glyphHeight; ++row) {
        int y = top + row;
        // Rows and columns that fall outside the image are skipped, so a glyph overhanging the
        // edge is cut off instead of written past the pixels.
        if (y < 0 || y >= image->height)
            continue;
        for (int column = 0; column < glyphWidth; ++column) {
            int x = left + column;
            if (x < 0 || x >= image->width)
                continue;
            int level = bits[row * pitch + column];
            // Blank glyph pixels are left alone, so a glyph box that overlaps its neighbour does
            // not erase it.
            if (level == 0)
                continue;
            uint32_t& pixel = pixels[y * image->width + x];
            // Only the alpha byte is replaced; the colour under it is the text colour that render
            // filled in.
            pixel = (pixel & 0x00FFFFFFu) | uint32_t(alphaOfGreyLevel(level)) << 24;
        }
    }
}

void TextSprite::render() {
    if (outlined || text.isEmpty() || font == nullptr || metrics == nullptr)
        return;
    const int imageWidth = int(width * scaleX);
    const int imageHeight = int(height * scaleY);
    if (imageWidth <= 0 || imageHeight <= 0)
        return;
    window::ImageBase* image = rendered;
    bool made = false;
    // An image of the right size is drawn over again. Otherwise a new one is made, which belongs
    // to this function until it is stored in rendered at the end; made tells the two cases apart.
    if (image == nullptr || image->pixels == nullptr || image->width != imageWidth ||
        image->height != imageHeight) {
        image = new window::ImageWinDX(imageWidth, imageHeight, 1, false);
        image->hasAlpha = 1;
        made = true;
    }
    uint32_t* pixels = image->getPixels();
    if (pixels == nullptr) {
        if (made)
            image->release();
        return;
    }
    // Every pixel starts in the text colour with alpha 0, so the image is fully transparent until
    // writeGlyph raises the alpha.
    std::fill(pixels, pixels + size_t(imageWidth) * imageHeight, textColour.value & 0x00FFFFFFu);

    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font->hfont);
    // GetGlyphOutlineA requires a transformation matrix; ones on the diagonal leave the glyphs
    // unchanged.
    MAT2 identity = {};
    identity.eM11.value = 1;
    identity.eM22.value = 1;
    const int ascent = metrics->getAscent();
    std::vector<unsigned char> buffer(FirstBufferSize);
    int pen = PenStart;
    for (int i = 0; i < text.length(); ++i) {
        unsigned char c = static_cast<unsigned char>(text.charAt(i));
        GLYPHMETRICS glyph = {};
        // Called without a buffer, this returns the number of bytes the bitmap needs and fills in
        // the glyph metrics. An error ends the loop, and the glyphs written so far stay in the
        // image.
        DWORD size = GetGlyphOutlineA(dc, c, GGO_GRAY8_BITMAP, &glyph, 0, nullptr, &identity);
        if (size == GDI_ERROR)
            break;
        // Control characters and the space have nothing to draw, but still move the pen below.
        if (c >= 33 && size > 0) {
            if (buffer.size() < size)
                buffer.resize(size);
            if (GetGlyphOutlineA(dc, c, GGO_GRAY8_BITMAP, &glyph, size, buffer.data(), &identity) ==
                GDI_ERROR)
                break;
            int glyphWidth = int(glyph.gmBlackBoxX);
            int glyphHeight = int(glyph.gmBlackBoxY);
            // GDI pads each row of the bitmap to a multiple of four bytes: a glyph 13 wide has
            // rows of 16.
            int pitch = (glyphWidth + 3) & ~3;
            // The glyph is written only if its rows fit in the bytes GDI reported. A negative left
            // bearing may not push it off the image: pen 2 with origin -3 starts at 0. Its top is
            // the ascent less the origin's height above the baseline.
            if (int64_t(pitch) * glyphHeight <= int64_t(size))
                writeGlyph(image, buffer.data(), glyphWidth, glyphHeight, pitch,
                           std::max(0, pen + int(glyph.gmptGlyphOrigin.x)),
                           ascent - int(glyph.gmptGlyphOrigin.y));
        }
        pen += glyph.gmCellIncX;
    }
    // The font must be deselected before the shared screen context goes back.
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    image->changed = 1;
    ++renderCount;
    if (made) {
        // The old image is released only now, when its replacement is complete.
        lang::safeRelease(rendered);
        rendered = image;
    }
}

void TextSprite::unloadImages() {
    lang::safeRelease(rendered);
    // The null is what makes loadImages render again and drawText fall back to strings.
    rendered = nullptr;
}

void TextSprite::loadImages() {
    if (rendered == nullptr)
        render();
}

// ---- Drawing
// --------------------------------------------------------------------------------------

void TextSprite::paint(window::Graphics* g) {
    drawText(g, &text);
}

void TextSprite::drawText(window::Graphics* g, lang::String* line) {
    if (!isShowing() || line == nullptr)
        return;
    // From here on the origin is the sprite's centre, so the box starts at minus half its size.
    g->translate(x, y);
    g->rotate(rotation);
    g->setModulationColor(colour);
    g->setFont(font);
    if (rendered != nullptr) {
        // The image was rendered at the scaled size: it lands 1:1 on the surface.
        int imageWidth = rendered->width;
        int imageHeight = rendered->height;
        if (fillBackground)
            g->fillRectColor(-(imageWidth / 2), -(imageHeight / 2), imageWidth, imageHeight,
                             backColour.value);
        g->drawImageCentered(rendered, -(imageWidth / 2), -(imageHeight / 2),
                             util::Rectangle(0, 0, imageWidth, imageHeight), 1.0, 1.0, 0.0, 0);
    }
    // Scaling starts only after the image, which already has the scaled size; the strings and the
    // caret below use unscaled coordinates.
    g->scale(scaleX, scaleY);
    const int left = -(width >> 1);
    // The baseline is measured from the centre: height 18 and descent 3 give 18 - 9 - 2 - 3 = 4.
    const int baseline = height - (height >> 1) - 2 - metrics->getDescent();
    if (rendered == nullptr) {
        // The outline is four copies in the back colour at the corners of a 2-pixel square. The
        // text colour goes on top in the middle, at (1, 1), so it must be drawn last.
        if (outlined) {
            g->setColor(backColour);
            g->drawString(*line, left + 2, baseline + 2);
            g->drawString(*line, left, baseline + 2);
            g->drawString(*line, left + 2, baseline);
            g->drawString(*line, left, baseline);
        } else if (fillBackground) {
            g->fillRectColor(left, -(height >> 1), width, height, backColour.value);
        }
        g->setColor(textColour);
        g->drawString(*line, left + 1, baseline + 1);
    }
    if (caretOn && caretVisible) {
        g->setColor(textColour);
        // The caret stands at the start of the reserved strip: width 60 and reserve 6 put it at
        // -30 + 60 - 6 = 24.
        g->drawString(lang::String(CaretText), left + width - caretReserve, baseline);
    }
}

// ---- Frame step, description entry, copies
// --------------------------------------------------------

bool TextSprite::isIdle() {
    // A blinking caret is work done in tick, so a sprite with one must not be slept through.
    return !caretOn && BoundsSprite::isIdle();
}

bool TextSprite::tick(int frame, util::Rectangle* outBounds, util::Region* region) {
    // The caret toggles on multiples of BlinkFrames in the frame number, not counted from when it
    // was switched on. This comes before the base tick so that the dirty mark counts in the same
    // frame.
    if (caretOn && frame % BlinkFrames == 0) {
        caretVisible ^= 1;
        markDirtyIfVisible();
    }
    return BoundsSprite::tick(frame, outBounds, region);
}

bool TextSprite::init(lang::ObjectArray*, lang::IntArray* numbers) {
    if (numbers == nullptr || numbers->length < 2)
        return false;
    // The entry holds x, y and optionally an alignment. The location is set first, since
    // setAlignment keeps the anchor's x and so makes the given x hold for the new alignment.
    setLocation(numbers->data[0], numbers->data[1]);
    if (numbers->length >= 3)
        setAlignment(numbers->data[2]);
    return true;
}

SpriteBase* TextSprite::clone() {
    TextSprite* copy = new TextSprite(font, textColour, backColour, outlined, fillBackground);
    copyBoundsInto(copy);
    copy->text = text;
    copy->alignment = alignment;
    copy->systemFlag = systemFlag;
    copy->caretOn = caretOn;
    copy->caretVisible = caretVisible;
    copy->caretReserve = caretReserve;
    // The fields above are assigned without their setters, so nothing has rendered yet; the copy
    // makes an image of its own instead of sharing this one.
    copy->render();
    return copy;
}

} // namespace sprite
