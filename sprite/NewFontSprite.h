// sprite::NewFontSprite draws text from bitmap fonts: each glyph a rectangle of a font picture,
// the metrics from a second image's pixel words. It lays out lines, wraps words, shortens text
// with an ellipsis, aligns lines, shows styled text (colours, bold, italic, underline,
// strike-through), reveals text letter by letter, scrolls it as a marquee, and serves as a one-line
// text field with a blinking caret. Dialog titles, statistics lines and the name prompt use it.
#pragma once

#include "lang/Class.h"
#include "lang/StartupGlobal.h"
#include "lang/String.h"
#include "sprite/BoundsSprite.h"
#include "sprite/GlyphTable.h"

#include <vector>

namespace window {
class Event;
class ImageBase;
} // namespace window

namespace sprite {

class NewFontSprite : public BoundsSprite {
public:
    enum Keys { KEY_BACKSPACE = 8 };
    // Frames between caret blinks.
    static constexpr int BlinkFrames = 20;

    // Creates an empty NewFontSprite by the name "NewFontSprite".
    class NewFontSpriteClass : public lang::Class {
    public:
        NewFontSpriteClass() : lang::Class("NewFontSprite") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<NewFontSpriteClass> classObject;

    NewFontSprite();
    // Releases every image.
    ~NewFontSprite() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "NewFontSprite"; }

    void paint(window::Graphics* g) override;
    // Images [0] the glyph picture, [1] the metrics (both required). Numbers [0], [1] the anchor
    // point (required); [2] alignment; [3] colour 0xAARRGGBB; [4] line spacing; [5] fixed width;
    // [6] letter spacing. The text is the text item named like the sprite, fetched when first
    // asked for.
    bool init(lang::ObjectArray* images, lang::IntArray* numbers) override;
    SpriteBase* clone() override;
    bool tick(int frame, util::Rectangle* outBounds, util::Region* region) override;
    bool isIdle() override;
    // Its own motion (the caret, the reveal, the marquee over its text and width) is announced
    // by setCaret, startReveal, setRevealPaused, the scroll setters and every new layout.
    bool announcesMotion() override { return isExactly<NewFontSprite>(); }
    // A blinking caret is the only work: the stage may sleep until the next blink, and through
    // every blink while nothing can show it (the skips replay them).
    int idleFrames() override;
    void skipIdleFrames(int count) override;
    int unseenIdleFrames() override;
    void draw(window::Graphics* g) override;
    bool isShowing() override;
    util::Rectangle* getBounds() override;
    void loadImages() override;
    void unloadImages() override;

    // ---- Virtual operations added here, in slot order ----
    // A key typed into the field: backspace, delete, left and right edit; a character code
    // (0 to 255) is inserted unless maxLength (when not 0) is reached or printableOnly refuses it.
    // True when the text or the caret changed.
    virtual bool editKey(window::Event* event, int maxLength, bool printableOnly);
    // Shortens the text with a trailing ellipsis until it fits, down to the bare ellipsis.
    virtual void ellipsize(int maxWidth);
    // Greedy word wrap at spaces.
    virtual void wrap(int maxWidth);

    void setText(const lang::String& newText);
    // Text with backquote markup (see StyledText).
    void setStyledText(const lang::String& markup);
    // The regular face: its glyph picture and metrics image (references are taken).
    void setFont(window::ImageBase* newPicture, window::ImageBase* newMetrics);
    // The face of style 1 (bold), 2 (italic) or 3 (bold italic).
    void setStyleFace(int style, window::ImageBase* stylePicture, window::ImageBase* metrics);
    void setAlignment(int a);
    void setLetterSpacing(int px);
    void setLineSpacing(int px);
    void setFixedWidth(int px) { fixedWidth = px; }
    void setCaret(bool on);
    // The caret shows at once and stays a whole blink before it goes out: a field that has just
    // opened, or taken a key, shows where the next character goes.
    void restartCaretBlink();
    void setAppendOnly(bool on) { appendOnly = on ? 1 : 0; }
    void setAlignLines(bool on) { alignLines = on ? 1 : 0; }
    void setCaretColour(uint32_t argb) { defaultCaretColour.value = argb; }
    // Whether the field can be seen, as the dialog holding it knows (a sprite cannot tell that a
    // container around it is hidden). Unseen, its caret's blink does not keep it in the steps:
    // the blinks it is left out of are counted by its next tick, so that it shows where the blink
    // stands once it is seen again.
    void setCaretSeen(bool seen);
    // Marquee: pixels per step (negative moves left) and whether it wraps.
    void setScroll(int step, bool loop);
    void setScrollDelay(int frames);
    // Type-on: starts revealing from nothing at speed frames per ten characters.
    void startReveal(int speed);
    void setRevealPaused(bool on) {
        announceMotion();
        revealPaused = on ? 1 : 0;
    }

    const lang::String& getText() const { return text; }
    // The regular face (glyph picture and metrics), so another text can be set in it.
    window::ImageBase* getFontPicture() const { return picture; }
    window::ImageBase* getFontMetrics() const { return metricsImage; }
    int getCaretPos() const { return caretPos; }
    bool isCaretVisible() const { return caretVisible != 0; }
    int getOverhang() const { return overhang; }
    int getLineCount() const { return lineCount; }
    int getRevealCount() const { return revealCount; }
    int getScrollIndex() const { return scrollIndex; }
    int getScrollOffset() const { return scrollOffset; }
    int getScrollLoops() const { return scrollLoops; }
    int getLastGlyphX() const { return lastGlyphX; }
    int getLastGlyphY() const { return lastGlyphY; }
    bool isTextLoaded() const { return textLoaded != 0; }
    // Colour and style bits of character i of styled text (the sprite's colour and 0 otherwise).
    uint32_t charColour(int i) const;
    int charStyle(int i) const;

private:
    struct Face {
        window::ImageBase* picture;
        GlyphTable table;
    };

    // The face a character's style selects; the regular face when that style has none.
    Face faceFor(int i) const;
    GlyphTable regularTable() const { return GlyphTable(metricsImage); }
    // Advance of character i for the marquee (a line break counts as a space).
    int marqueeAdvance(int i) const;
    bool marqueeRuns() const { return scrollDelay > 0 && scrollStep != 0; }
    // The next tick moves the marquee: it runs over text it has not passed yet.
    bool marqueeSteps() const {
        return marqueeRuns() && width > 0 && scrollIndex >= 0 && scrollIndex < text.length();
    }
    // Nothing but the caret's blink works at the next tick.
    bool restsButForCaret();
    // The caret blinks unseen on a known phase: its blinks may be counted rather than stepped.
    bool caretBlinksUnseen() const { return caretOn && caretUnseen && caretPhase >= 0; }
    // Width of the line starting at index start; *end gets the index of its line break or the
    // text's length.
    int lineWidth(int start, int* end, int* lineOverhang) const;
    void layout();
    void restartMarquee();
    void stepMarquee();
    void correctMarqueeLeft();
    void correctMarqueeRight();
    // The text has passed (or can make no headway): the marquee stops and says so.
    void endMarquee();
    // Removes or inserts characters, keeping the per-character arrays in step.
    void eraseAt(int i);
    void insertAt(int i, char c);
    // The text and its per-character looks (both empty for plain text).
    void replaceText(const lang::String& newText, std::vector<int32_t> colours,
                     std::vector<int32_t> styles);
    void releaseImages();
    void fetchTextItem();

    // Drawing helpers (NewFontSpriteDrawing.cpp).
    int lineStart(int boxWidth, int lineWidthNow) const;
    void paintLines(window::Graphics* g);
    void paintMarquee(window::Graphics* g);
    // Draws character i with its pen; returns the pen after it. first: the line's first glyph.
    int paintChar(window::Graphics* g, int i, int pen, int top, bool first);
    void paintCaret(window::Graphics* g, int caretX, int caretY, int endX, int endY);

    lang::String text;
    int alignment;
    window::ImageBase* metricsImage;
    int caretWidth;
    int overhang;
    int letterSpacing;
    int lineSpacing;
    int fixedWidth;
    ColorWin32 defaultCaretColour;
    unsigned char caretVisible;
    unsigned char textLoaded;
    unsigned char caretOn;
    unsigned char appendOnly;
    int caretPos;
    unsigned char alignLines;
    int revealCount;
    int revealClock;
    int revealSpeed;
    unsigned char revealPaused;
    int lastGlyphX;
    int lastGlyphY;
    int scrollClock;
    int scrollDelay;
    int scrollStep;
    unsigned char scrollLoop;
    int scrollLoops;
    int scrollIndex;
    int scrollOffset;
    window::ImageBase* stylePictures[3];
    window::ImageBase* styleMetrics[3];
    std::vector<int32_t> charColours;
    std::vector<int32_t> charStyles;
    window::ImageBase* picture;
    int lineCount;
    // The blink toggles on frames whose number leaves this remainder by BlinkFrames (0 until a
    // restart; -1 while a restart waits for its first frame).
    int caretPhase;
    // See setCaretSeen.
    unsigned char caretUnseen = 0;
    // Its last tick left the caret blinking unseen: the frames until the next one, if it is
    // left out of the steps meanwhile, blinked all the same.
    unsigned char owesMissedBlinks = 0;
};

} // namespace sprite
