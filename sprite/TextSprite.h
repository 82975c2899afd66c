// sprite::TextSprite shows a line of text in a system font: rendered once into an image from the
// font's anti-aliased glyph outlines, or in outlined mode drawn as strings with a four-fold
// outline. It can reserve room for a blinking "|" caret. The options dialog and the name prompt
// use it for text in the user's chosen font.
#pragma once

#include "lang/Class.h"
#include "lang/StartupGlobal.h"
#include "lang/String.h"
#include "sprite/BoundsSprite.h"

namespace window {
class Font;
class FontMetrics;
class ImageBase;
} // namespace window

namespace sprite {

class TextSprite : public BoundsSprite {
public:
    // Creates TextSprite(null, black, white, false, false) by the name "TextSprite".
    class TextSpriteClass : public lang::Class {
    public:
        TextSpriteClass() : lang::Class("TextSprite") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<TextSpriteClass> classObject;

    static constexpr int BlinkFrames = 20;

    // The anchor is the left end of the bottom edge.
    TextSprite(window::Font* font, const ColorBase& textColour, const ColorBase& backColour,
               bool outlined, bool fillBackground);
    // Releases the font, its metrics and the rendered image.
    ~TextSprite() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "TextSprite"; }

    void paint(window::Graphics* g) override;
    // Numbers [0], [1] the anchor point (required); [2] the alignment. Images are not used.
    bool init(lang::ObjectArray* images, lang::IntArray* numbers) override;
    SpriteBase* clone() override;
    bool tick(int frame, util::Rectangle* outBounds, util::Region* region) override;
    bool isIdle() override;
    // Its caret's blink is its own motion, and setCaret announces it.
    bool announcesMotion() override { return isExactly<TextSprite>(); }
    // Two pixels above the anchor point of a sprite that has a height.
    int getY() override;
    bool isShowing() override;
    void unloadImages() override;
    void loadImages() override;
    // Nothing ahead: its text is rendered where it is drawn, by the thread that draws.
    void loadShownImages() override {}

    // ---- Virtual operation added here ----
    virtual void drawText(window::Graphics* g, lang::String* line);

    void setFont(window::Font* newFont);
    // Nothing when both equal the current colours.
    void setColors(const ColorBase& text, const ColorBase& back);
    void setText(const lang::String& newText);
    // 0 left, 1 centre, 2 right; the anchor x stays where it was.
    void setAlignment(int a);
    // Reserves reserve pixels for a blinking caret, or none.
    void setCaret(bool on, int reserve);

    const lang::String& getText() const { return text; }
    window::ImageBase* getRendered() const { return rendered; }
    bool isCaretVisible() const { return caretVisible != 0; }
    uint32_t getTextColour() const { return textColour.value; }
    uint32_t getBackColour() const { return backColour.value; }
    // Times the text was rendered into an image.
    int getRenderCount() const { return renderCount; }

    // A grey level of the outline bitmaps (0 to 64) as alpha.
    static int alphaOfGreyLevel(int level);
    // Writes one glyph's grey bitmap (rows of pitch bytes) into the image's alpha with its
    // top-left corner at (left, top), clipped to the image on every side: tall glyphs and scaled
    // sprites reach past the top and bottom as well as the right.
    static void writeGlyph(window::ImageBase* image, const unsigned char* bits, int glyphWidth,
                           int glyphHeight, int pitch, int left, int top);

private:
    void recomputeSize();
    void render();

    lang::String text;
    window::Font* font;
    window::FontMetrics* metrics;
    ColorWin32 textColour;
    ColorWin32 backColour;
    unsigned char outlined;
    unsigned char fillBackground;
    int alignment;
    unsigned char systemFlag;
    unsigned char caretOn;
    unsigned char caretVisible;
    int caretReserve;
    window::ImageBase* rendered;
    int renderCount;
};

} // namespace sprite
