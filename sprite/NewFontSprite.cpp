// sprite::NewFontSprite: text, faces, layout, word wrap, ellipsis, the text field's keys, the
// caret blink, the type-on reveal and the marquee's step. Drawing is in NewFontSpriteDrawing.cpp.
#include "sprite/NewFontSprite.h"

#include "lang/IntArray.h"
#include "lang/ObjectArray.h"
#include "lang/loadText.h"
#include "sprite/StyledText.h"
#include "window/Event.h"
#include "window/ImageBase.h"
#include "window/WindowGlobals.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace sprite {

namespace {

// Measures a string as lines of glyphs and keeps the sprite's size, caret, reveal and marquee in
// step with it. New text goes through replaceText, which stores it, lays it out, wraps it and
// restarts the marquee; layout adds up what lineWidth finds and sets the size. Colours and styles
// are arrays parallel to the characters, so eraseAt and insertAt change them together with the
// text. tick moves the animations on, while the idle methods say how many ticks may be left out
// and skipIdleFrames makes up the caret's blinks.
constexpr int CaretWidthWithoutTable = 4;
constexpr unsigned char DeleteCharacter = 127;
// A marquee's pen stays well inside the int range even when it can no longer be corrected.
constexpr int ScrollLimit = 1 << 30;

void hold(window::ImageBase*& slot, window::ImageBase* image) {
    if (slot == image)
        return;
    // The new image is held before the old one is released, in case the old one was what kept it
    // alive.
    if (image != nullptr)
        image->addRef();
    lang::safeRelease(slot);
    slot = image;
}

// Gives a clone its own reference, so that the copy and the original can each release the image.
window::ImageBase* shared(window::ImageBase* image) {
    if (image != nullptr)
        image->addRef();
    return image;
}

// Half the int range leaves room to add two clamped values, such as a position and a size, without
// overflow.
int clampInt(int64_t v) {
    return int(std::clamp<int64_t>(v, INT_MIN / 2, INT_MAX / 2));
}

} // namespace

lang::StartupGlobal<NewFontSprite::NewFontSpriteClass> NewFontSprite::classObject;

lang::Object* NewFontSprite::NewFontSpriteClass::newInstance() {
    return new NewFontSprite();
}

// In revealCount and revealClock, -1 means that no reveal is running. textLoaded starts at 0, so
// the first getBounds or draw looks for a text item.
NewFontSprite::NewFontSprite()
    : BoundsSprite(0, 0, 0, 0), alignment(0), metricsImage(nullptr),
      caretWidth(CaretWidthWithoutTable), overhang(0), letterSpacing(0), lineSpacing(0),
      fixedWidth(0), defaultCaretColour(white->value), caretVisible(0), textLoaded(0), caretOn(0),
      appendOnly(0), caretPos(0), alignLines(1), revealCount(-1), revealClock(-1), revealSpeed(0),
      revealPaused(0), lastGlyphX(0), lastGlyphY(0), scrollClock(0), scrollDelay(0), scrollStep(0),
      scrollLoop(0), scrollLoops(0), scrollIndex(0),
      scrollOffset(0), stylePictures{nullptr, nullptr, nullptr}, styleMetrics{nullptr, nullptr,
                                                                              nullptr},
      picture(nullptr), lineCount(1), caretPhase(0) {}

NewFontSprite::~NewFontSprite() {
    releaseImages();
}

void NewFontSprite::releaseImages() {
    lang::safeRelease(metricsImage);
    lang::safeRelease(picture);
    for (int s = 0; s < 3; ++s) {
        lang::safeRelease(stylePictures[s]);
        lang::safeRelease(styleMetrics[s]);
    }
}

bool NewFontSprite::isInstanceOf(const char* className) const {
    return std::strcmp(className, "NewFontSprite") == 0 || BoundsSprite::isInstanceOf(className);
}

// ---- Faces
// ----------------------------------------------------------------------------------------

void NewFontSprite::setFont(window::ImageBase* newPicture, window::ImageBase* newMetrics) {
    hold(picture, newPicture);
    hold(metricsImage, newMetrics);
    // The caret's width comes from the metrics, so it is measured again before layout adds it to
    // the sprite's width.
    if (caretOn)
        setCaret(true);
    layout();
    markDirtyIfVisible();
}

void NewFontSprite::setStyleFace(int style, window::ImageBase* stylePicture,
                                 window::ImageBase* metrics) {
    // The number is the bold and italic bits read together, 1 to 3, and its face is kept at index
    // style - 1. Style 0 is the plain face, which setFont sets.
    if (style < 1 || style > 3)
        return;
    hold(stylePictures[style - 1], stylePicture);
    hold(styleMetrics[style - 1], metrics);
    layout();
    markDirtyIfVisible();
}

NewFontSprite::Face NewFontSprite::faceFor(int i) const {
    int style = charStyle(i) & (StyledText::BOLD | StyledText::ITALIC);
    // A style face is used only when both its images are there; otherwise both come from the plain
    // face, so a picture is never paired with another face's metrics.
    if (style != 0 && stylePictures[style - 1] != nullptr && styleMetrics[style - 1] != nullptr)
        return {stylePictures[style - 1], GlyphTable(styleMetrics[style - 1])};
    return {picture, GlyphTable(metricsImage)};
}

uint32_t NewFontSprite::charColour(int i) const {
    // Plain text has an empty array, so each of its characters lands here and takes the sprite's
    // own colour.
    if (i < 0 || i >= int(charColours.size()))
        return colour.value;
    return uint32_t(charColours[i]);
}

int NewFontSprite::charStyle(int i) const {
    if (i < 0 || i >= int(charStyles.size()))
        return 0;
    return charStyles[i];
}

// ---- Text
// -----------------------------------------------------------------------------------------

void NewFontSprite::setText(const lang::String& newText) {
    replaceText(newText, {}, {});
}

void NewFontSprite::setStyledText(const lang::String& markup) {
    StyledText parsed = StyledText::parse(markup, colour.value);
    replaceText(parsed.text, std::move(parsed.colours), std::move(parsed.styles));
}

void NewFontSprite::replaceText(const lang::String& newText, std::vector<int32_t> colours,
                                std::vector<int32_t> styles) {
    // Marks the text as given, so a later getBounds or draw does not replace it with the text
    // item.
    textLoaded = 1;
    text = newText;
    charColours = std::move(colours);
    charStyles = std::move(styles);
    revealCount = -1;
    revealClock = -1;
    caretPos = text.length();
    // Needed even when wrap follows, because wrap returns without a layout if the text already
    // fits. restartMarquee comes after both since it reads the final width.
    layout();
    if (fixedWidth > 0)
        wrap(fixedWidth);
    restartMarquee();
    markDirtyIfVisible();
}

// setText sets textLoaded whatever the lookup returns, so getBounds and draw do not repeat it.
void NewFontSprite::fetchTextItem() {
    // Only some text sprites have a text item under their name.
    setText(loadOptionalText(name.getBytes()));
}

// Erasing index 1 of "cat" leaves "ct"; an index outside the text changes nothing. The size and
// caretPos are left as they were, so the caller must run layout and move the caret.
void NewFontSprite::eraseAt(int i) {
    int length = text.length();
    if (i < 0 || i >= length)
        return;
    text = lang::String(text.getBytes(), 0, i).append(text.substring(i + 1));
    if (i < int(charColours.size()))
        charColours.erase(charColours.begin() + i);
    if (i < int(charStyles.size()))
        charStyles.erase(charStyles.begin() + i);
}

void NewFontSprite::insertAt(int i, char c) {
    int length = text.length();
    i = std::clamp(i, 0, length);
    lang::String before = lang::String(text.getBytes(), 0, i);
    before.append(c);
    text = before.append(text.substring(i));
    // A styled text's new character takes the look of the one before it.
    if (!charColours.empty()) {
        // At the very start there is no character before, so the look of the one at index 0 is
        // taken. An array shorter than the text gives the sprite's colour, and the insert position
        // is kept within the array.
        int from = std::max(0, i - 1);
        int32_t look = from < int(charColours.size()) ? charColours[from] : int32_t(colour.value);
        charColours.insert(charColours.begin() + std::min<size_t>(i, charColours.size()), look);
    }
    if (!charStyles.empty()) {
        int from = std::max(0, i - 1);
        int32_t look = from < int(charStyles.size()) ? charStyles[from] : 0;
        charStyles.insert(charStyles.begin() + std::min<size_t>(i, charStyles.size()), look);
    }
}

// ---- Layout
// ---------------------------------------------------------------------------------------

int NewFontSprite::lineWidth(int start, int* end, int* lineOverhang) const {
    const int length = text.length();
    const bool marquee = marqueeRuns();
    int64_t w = 0;
    bool first = true;
    Glyph last;
    int i = start;
    for (; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text.charAt(i));
        // A running marquee is a single line: its newlines are measured as spaces and the scan
        // goes on to the end of the text.
        if (c == '\n') {
            if (!marquee)
                break;
            c = ' ';
        }
        if (c < GlyphTable::FirstCode)
            continue;
        Glyph glyph = faceFor(i).table.glyph(c);
        // The line is measured from the first glyph's own left edge, so that glyph's offset is
        // taken off. With offset 1, two advances of 8 and a letter spacing of 1, the width is -1 +
        // 7 + 7 = 13; a positive letter spacing pulls characters together.
        if (first) {
            w = -glyph.offset;
            first = false;
        }
        w += glyph.advance - letterSpacing;
        last = glyph;
    }
    *end = i;
    // How far the last glyph reaches past its advance: width 9, offset 1 and advance 8 give 2
    // pixels. A negative result counts as 0, as does a line without glyphs.
    int excess = first ? 0 : last.width + last.offset - last.advance;
    *lineOverhang = excess > 0 ? excess : 0;
    return clampInt(w);
}

void NewFontSprite::layout() {
    announceMotion(); // new text or width may set the marquee going
    const int length = text.length();
    int widest = 0;
    int most = 0;
    int lines = 1;
    int start = 0;
    for (;;) {
        int end = 0;
        int lineOverhang = 0;
        widest = std::max(widest, lineWidth(start, &end, &lineOverhang));
        most = std::max(most, lineOverhang);
        if (end >= length)
            break;
        // Steps over the newline. For "ab" and a newline the first line ends at 2, the next starts
        // at 3, which is the length, and an empty second line is counted. Empty text still counts
        // as one line.
        start = end + 1;
        ++lines;
    }
    lineCount = lines;
    overhang = most;
    // With a fixed width set, a running marquee takes that width, however long its text is.
    if (marqueeRuns() && fixedWidth >= 1)
        widest = fixedWidth;
    const int lineHeight = regularTable().lineHeight();
    // Line spacing is added between lines, unlike letter spacing, which is subtracted: three lines
    // of 20 with spacing -2 make 60 - 4 = 56. The sums are 64-bit so that large values are clamped
    // and do not overflow.
    int64_t h = int64_t(lines) * lineHeight + int64_t(lines - 1) * lineSpacing;
    // The widest line and the greatest overhang may belong to different lines, so this can be
    // slightly more than a single line needs.
    int64_t w = int64_t(widest) + overhang + (caretOn ? caretWidth : 0);
    setSize(clampInt(w), clampInt(h));
}

void NewFontSprite::setAlignment(int a) {
    static const int anchors[] = {ANCHOR_TOP_LEFT, ANCHOR_HCENTRE | ANCHOR_TOP,
                                  ANCHOR_RIGHT | ANCHOR_TOP};
    // Changing the anchor can change the x that getX reports, so the sprite is moved back by the
    // difference: 100 before and 60 after gives a shift of 40. Values outside 0 to 2 are stored
    // but leave the anchor alone.
    int anchorX = getX();
    alignment = a;
    if (a >= 0 && a <= 2)
        setAnchor(anchors[a]);
    translate(anchorX - getX(), 0);
    setDirty();
}

void NewFontSprite::setLetterSpacing(int px) {
    letterSpacing = px;
    layout();
    setDirty();
}

void NewFontSprite::setLineSpacing(int px) {
    lineSpacing = px;
    layout();
    setDirty();
}

void NewFontSprite::setCaret(bool on) {
    caretOn = on ? 1 : 0;
    GlyphTable table = regularTable();
    // The caret takes the room of an underscore in the plain face, or 4 pixels while no metrics
    // are loaded. That room is part of the sprite's width, so turning the caret on or off needs a
    // new layout.
    caretWidth =
        table.isLoaded() ? table.glyph(GlyphTable::Underscore).advance : CaretWidthWithoutTable;
    layout();
    setDirty();
}

// ---- Wrap and ellipsis
// ----------------------------------------------------------------------------

void NewFontSprite::ellipsize(int maxWidth) {
    // Without metrics no width can be measured, so the text is left as it is.
    if (width <= maxWidth || !regularTable().isLoaded())
        return;
    insertAt(text.length(), char(GlyphTable::Ellipsis));
    layout();
    // Down to the bare ellipsis, never past it.
    while (width > maxWidth && text.length() >= 2) {
        // Takes the character just before the ellipsis. Each round shortens the text by one, so
        // the loop ends at the latest when only the ellipsis remains.
        eraseAt(text.length() - 2);
        layout();
    }
    caretPos = std::min(caretPos, text.length());
    markDirtyIfVisible();
}

void NewFontSprite::wrap(int maxWidth) {
    int end = 0;
    int ignored = 0;
    int widest = 0;
    for (int start = 0; start <= text.length(); start = end + 1) {
        widest = std::max(widest, lineWidth(start, &end, &ignored));
        if (end >= text.length())
            break;
    }
    // A line exactly maxWidth wide gets past this test but stays whole, because the pass below
    // breaks only lines that are wider.
    if (widest < maxWidth)
        return;
    const int length = text.length();
    int64_t lineW = 0;
    bool first = true;
    int breakAt = -1;
    int i = 0;
    while (i <= length) {
        // The end of the text is treated as a newline, so the last word is checked like the
        // others.
        unsigned char c = i < length ? static_cast<unsigned char>(text.charAt(i)) : '\n';
        if (c == ' ' || c == '\n') {
            // Checked at the end of a word, before this space is counted. With 10-pixel characters
            // and a limit of 50, "aaa bbb ccc" measures 70 at the second space, so the first space
            // becomes a newline and counting restarts at "bbb". A word too wide for the line, with
            // no space before it, stays whole.
            if (lineW > maxWidth && breakAt >= 0) {
                // The space is replaced, not removed, so the length, caretPos and the indexes into
                // the colour and style arrays still hold.
                text.setCharAt(breakAt, '\n');
                i = breakAt + 1;
                lineW = 0;
                first = true;
                breakAt = -1;
                continue;
            }
            if (c == '\n') {
                lineW = 0;
                first = true;
                breakAt = -1;
                ++i;
                continue;
            }
            breakAt = i;
        }
        if (c >= GlyphTable::FirstCode) {
            Glyph glyph = faceFor(i).table.glyph(c);
            if (first) {
                lineW = -glyph.offset;
                first = false;
            }
            lineW += glyph.advance - letterSpacing;
        }
        ++i;
    }
    layout();
}

// ---- The text field
// -------------------------------------------------------------------------------

bool NewFontSprite::editKey(window::Event* event, int maxLength, bool printableOnly) {
    if (event == nullptr)
        return false;
    const int key = event->key;
    const int length = text.length();
    bool changed = false;
    switch (key) {
    case KEY_BACKSPACE:
        if (caretPos > 0 && caretPos <= length) {
            // Backspace takes the character before the caret and moves the caret back; Delete
            // takes the one at the caret and leaves it in place.
            eraseAt(caretPos - 1);
            --caretPos;
            changed = true;
        }
        break;
    case window::Event::KEY_LEFT:
        // appendOnly stops the arrow keys from moving the caret; erasing and typing are not
        // affected.
        if (!appendOnly && caretPos > 0) {
            --caretPos;
            changed = true;
        }
        break;
    case window::Event::KEY_RIGHT:
        if (!appendOnly && caretPos < length) {
            ++caretPos;
            changed = true;
        }
        break;
    case window::Event::KEY_DELETE:
        if (caretPos >= 0 && caretPos < length) {
            eraseAt(caretPos);
            changed = true;
        }
        break;
    default: {
        // Only character codes become characters: special keys (1000 and up) are not text.
        if (key < 0 || key > 255)
            break;
        // A maxLength of 0 means no limit. At the limit the key is refused and the method returns
        // false, while erasing and moving still work.
        if (maxLength != 0 && length >= maxLength)
            break;
        unsigned char c = static_cast<unsigned char>(key);
        if (printableOnly && (c < GlyphTable::FirstCode || c == DeleteCharacter))
            break;
        insertAt(caretPos, char(c));
        ++caretPos;
        changed = true;
        break;
    }
    }
    // A moved caret counts as a change too. Lines are laid out again here but not wrapped again.
    if (changed) {
        layout();
        setDirty();
    }
    return changed;
}

// ---- Reveal and marquee
// ---------------------------------------------------------------------------

void NewFontSprite::startReveal(int speed) {
    // speed is the number of frames that ten characters take, so a larger number is slower. A
    // clock of 0 lets tick begin counting.
    revealSpeed = speed;
    revealClock = 0;
    revealCount = 0;
    setDirty();
}

int NewFontSprite::marqueeAdvance(int i) const {
    // Outside the text the advance is 0, which lets restartMarquee ask for the last character of
    // an empty text.
    if (i < 0 || i >= text.length())
        return 0;
    unsigned char c = static_cast<unsigned char>(text.charAt(i));
    if (c == '\n')
        c = ' ';
    if (c < GlyphTable::FirstCode)
        return 0;
    return faceFor(i).table.glyph(c).advance;
}

void NewFontSprite::setScroll(int step, bool loop) {
    announceMotion();
    // Compared before and after, because a running marquee is laid out as one line and a still
    // text is not. A change that leaves it running keeps its present position.
    bool wasRunning = marqueeRuns();
    scrollStep = step;
    scrollLoop = loop ? 1 : 0;
    if (wasRunning != marqueeRuns()) {
        layout();
        restartMarquee();
    }
}

void NewFontSprite::setScrollDelay(int frames) {
    announceMotion();
    bool wasRunning = marqueeRuns();
    scrollDelay = frames;
    if (wasRunning != marqueeRuns()) {
        layout();
        restartMarquee();
    }
}

void NewFontSprite::restartMarquee() {
    announceMotion();
    scrollClock = 0;
    scrollLoops = 1;
    const int length = text.length();
    // Either way the text starts with one pixel inside the sprite. Moving left, the first
    // character starts at width - 1, so at 199 in a width of 200; moving right, a last character
    // with advance 8 starts at 1 - 8 = -7.
    if (scrollStep < 1) {
        scrollIndex = 0;
        scrollOffset = width - 1;
    } else {
        scrollIndex = length - 1;
        scrollOffset = 1 - marqueeAdvance(length - 1);
    }
}

void NewFontSprite::stepMarquee() {
    // With a delay of 3 the clock counts 1, 2, 3, the pen moves on the third tick and the clock
    // goes back to 0.
    if (++scrollClock < scrollDelay)
        return;
    scrollClock -= scrollDelay;
    scrollOffset = std::clamp(scrollOffset + scrollStep, -ScrollLimit, ScrollLimit);
    markDirtyIfVisible();
    if (scrollStep < 1)
        correctMarqueeLeft();
    else
        correctMarqueeRight();
}

void NewFontSprite::correctMarqueeLeft() {
    const int length = text.length();
    bool stoppedAtEnd = false;
    // Characters whose advances less the letter spacing take no room (or give it back) would keep
    // the correction going for ever: a whole pass over the text without headway ends the marquee.
    int passStart = scrollOffset;
    int passSteps = 0;
    // scrollIndex is the leading character and scrollOffset its pen position. When it has wholly
    // passed the left edge, the next one takes over without a jump: at offset -8 with advance 8
    // and letter spacing 1, the new offset is -8 + 7 = -1.
    while (scrollIndex < length && -scrollOffset >= marqueeAdvance(scrollIndex)) {
        int leaving = scrollIndex;
        if (leaving == length - 1) {
            // Without looping the last character has no successor, so the index stays on it and
            // the marquee ends below once that character is out.
            if (!scrollLoop) {
                stoppedAtEnd = true;
                break;
            }
            ++scrollLoops;
            scrollIndex = 0;
        } else {
            ++scrollIndex;
        }
        scrollOffset += marqueeAdvance(leaving) - letterSpacing;
        if (++passSteps >= length) {
            // For example, advances of 5 with a letter spacing of 5 add 0 each time, so the offset
            // is unchanged after a pass and the marquee ends.
            if (scrollOffset <= passStart) {
                endMarquee();
                return;
            }
            passStart = scrollOffset;
            passSteps = 0;
        }
    }
    if (stoppedAtEnd && scrollOffset <= -marqueeAdvance(length - 1))
        endMarquee();
}

void NewFontSprite::correctMarqueeRight() {
    const int length = text.length();
    bool stoppedAtStart = false;
    int passStart = scrollOffset;
    int passSteps = 0;
    // Moving right, the gap opens at the left, so the preceding character is put in front. The
    // index moves first and then that character's advance is taken off: offset 2 and advance 8
    // give -6.
    while (scrollOffset >= -letterSpacing) {
        if (scrollIndex <= 0) {
            if (!scrollLoop) {
                stoppedAtStart = true;
                break;
            }
            scrollIndex = length - 1;
            ++scrollLoops;
        } else {
            --scrollIndex;
        }
        scrollOffset -= marqueeAdvance(scrollIndex);
        if (++passSteps >= length) {
            if (scrollOffset >= passStart) {
                endMarquee();
                return;
            }
            passStart = scrollOffset;
            passSteps = 0;
        }
    }
    // Without looping nothing follows the first character; the text moves on until its start
    // reaches the right edge, and then the marquee ends.
    if (stoppedAtStart && scrollOffset >= width)
        endMarquee();
}

void NewFontSprite::endMarquee() {
    // An index equal to the length stands for a marquee that has run out; correctMarqueeLeft's
    // loop does not run with it.
    scrollIndex = text.length();
    finished = 1;
}

// ---- Frame step
// -----------------------------------------------------------------------------------

bool NewFontSprite::restsButForCaret() {
    // A paused reveal counts as resting, since tick does not advance it.
    bool revealing = revealClock >= 0 && !revealPaused;
    return !revealing && !marqueeSteps() && BoundsSprite::isIdle();
}

bool NewFontSprite::isIdle() {
    return (!caretOn || caretBlinksUnseen()) && restsButForCaret();
}

int NewFontSprite::idleFrames() {
    if (!visible)
        return unseenIdleFrames();
    if (!restsButForCaret())
        return 0;
    if (!caretOn || caretBlinksUnseen())
        return IdleForever;
    if (caretPhase < 0)
        return 0; // the next tick takes the phase
    const int next = lastTickFrame + 1;
    // Frames that can be left out before the one that blinks. With a period of 10, phase 3 and
    // next frame 18, the difference -15 becomes 5, and frame 23 blinks; 0 means the very next tick
    // does. The second addition is needed because the remainder of a negative number is negative.
    return ((caretPhase - next) % BlinkFrames + BlinkFrames) % BlinkFrames;
}

int NewFontSprite::unseenIdleFrames() {
    // An unseen caret may miss its blinks, since they can be made up later, but a restarted one
    // still needs one tick to take its phase.
    return restsButForCaret() && !(caretOn && caretPhase < 0) ? IdleForever : 0;
}

void NewFontSprite::skipIdleFrames(int count) {
    if (caretOn && caretPhase >= 0 && count > 0) {
        // The blinks of the frames after the last tick, up to the skipped count of them.
        auto blinksThrough = [this](int64_t frame) {
            // Frames before the phase need division rounded down: with a period of 10, a shift of
            // -1 gives -1, not 0.
            int64_t shifted = frame - caretPhase;
            return shifted >= 0 ? shifted / BlinkFrames
                                : -((-shifted + BlinkFrames - 1) / BlinkFrames);
        };
        const int64_t last = int64_t(lastTickFrame) + count;
        // Only an odd number of missed blinks changes what shows. With period 10, phase 3, last
        // tick 12 and count 25, the blinks at 13, 23 and 33 make three, so the caret flips.
        if ((blinksThrough(last) - blinksThrough(lastTickFrame)) & 1) {
            caretVisible ^= 1;
            markDirtyIfVisible();
        }
    }
    BoundsSprite::skipIdleFrames(count);
}

void NewFontSprite::setCaretSeen(bool seen) {
    const unsigned char unseen = seen ? 0 : 1;
    if (unseen == caretUnseen)
        return;
    announceMotion();
    caretUnseen = unseen;
}

void NewFontSprite::restartCaretBlink() {
    // The caret shows at once, and the next tick takes its own frame as the new phase, so a full
    // blink period passes before it first goes out.
    caretVisible = 1;
    caretPhase = -1;
    markDirtyIfVisible();
}

bool NewFontSprite::tick(int frame, util::Rectangle* outBounds, util::Region* region) {
    // The blinks of the frames it was left out of; a restart since forgets them.
    const int missed = frame - lastTickFrame - 1;
    // The gap leaves out both the last ticked frame and this one: last 12 and now 38 gives 25.
    // This frame's own blink is handled below.
    if (owesMissedBlinks && missed > 0 && caretOn && caretPhase >= 0)
        skipIdleFrames(missed);
    if (caretOn && caretPhase < 0) {
        // Kept at 0 or above even for a negative frame number, because a negative phase means that
        // none has been taken yet.
        caretPhase = (frame % BlinkFrames + BlinkFrames) % BlinkFrames;
    } else if (caretOn && frame % BlinkFrames == caretPhase) {
        caretVisible ^= 1;
        markDirtyIfVisible();
    }
    if (revealClock >= 0 && !revealPaused) {
        ++revealClock;
        // A speed nobody set counts as one frame per ten characters.
        int64_t speed = revealSpeed < 1 ? 1 : revealSpeed;
        // At speed 5 the third tick shows 30 / 5 = 6 characters; at speed 20 the first tick still
        // shows none and the second shows one. The product is 64-bit so that a long-running clock
        // cannot overflow it.
        int64_t shown = int64_t(revealClock) * 10 / speed;
        if (shown != revealCount) {
            if (shown >= text.length()) {
                // Once the count reaches the text's length the reveal is over: both fields return
                // to -1 and the sprite reports that it has finished.
                revealCount = -1;
                revealClock = -1;
                finished = 1;
            } else {
                revealCount = int(shown);
            }
            markDirtyIfVisible();
        }
    }
    if (marqueeSteps())
        stepMarquee();
    // Noted for the next tick, which makes up a gap in frames only if the caret was blinking
    // unseen at this one.
    owesMissedBlinks = caretBlinksUnseen() ? 1 : 0;
    return BoundsSprite::tick(frame, outBounds, region);
}

// ---- Description entry, copies, images
// ------------------------------------------------------------

bool NewFontSprite::init(lang::ObjectArray* images, lang::IntArray* numbers) {
    if (images == nullptr || images->length < 2 || images->data[0] == nullptr ||
        images->data[1] == nullptr || numbers == nullptr || numbers->length < 2)
        return false;
    // The numbers are, in order, x, y, alignment, colour, line spacing, fixed width and letter
    // spacing. The first two are required; for most of the others a shorter list leaves the
    // sprite's present value.
    const int* n = numbers->data;
    const int count = numbers->length;
    // Set only after the checks above, so a refused call leaves it untouched. The earlier value is
    // kept and put back once the faces are set and laid out.
    unsigned char forced = window::ImageBase::loadingForced.exchange(1);
    setFont(static_cast<window::ImageBase*>(images->data[0]),
            static_cast<window::ImageBase*>(images->data[1]));
    setLocation(n[0], n[1]);
    if (count >= 3)
        setAlignment(n[2]);
    defaultCaretColour.value = white->value;
    if (count >= 4) {
        // The colour is packed as alpha, red, green, blue: 0xFF8000FF gives 255, 128, 0 and 255.
        // It is made unsigned first so that the shift brings in no sign bits.
        uint32_t argb = uint32_t(n[3]);
        setColor(int(argb >> 24), int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF),
                 int(argb & 0xFF));
    }
    if (count >= 5)
        setLineSpacing(n[4]);
    if (count >= 6)
        fixedWidth = n[5];
    if (count >= 7)
        setLetterSpacing(n[6]);
    layout();
    window::ImageBase::loadingForced.store(forced);
    // Leaves the text to be fetched by the first getBounds or draw, unless setText or
    // setStyledText comes first.
    textLoaded = 0;
    return true;
}

SpriteBase* NewFontSprite::clone() {
    // The fields are copied by hand, so a new one must be added below or the copy keeps the
    // constructor's value. Images are shared with a reference of their own; the text's colours and
    // styles are copied.
    NewFontSprite* copy = new NewFontSprite();
    copyBoundsInto(copy);
    copy->text = text;
    copy->alignment = alignment;
    copy->metricsImage = shared(metricsImage);
    copy->caretWidth = caretWidth;
    copy->overhang = overhang;
    copy->letterSpacing = letterSpacing;
    copy->lineSpacing = lineSpacing;
    copy->fixedWidth = fixedWidth;
    copy->defaultCaretColour = defaultCaretColour;
    copy->caretVisible = caretVisible;
    copy->textLoaded = textLoaded;
    copy->caretOn = caretOn;
    copy->appendOnly = appendOnly;
    copy->caretPos = caretPos;
    copy->caretPhase = caretPhase;
    copy->alignLines = alignLines;
    copy->revealCount = revealCount;
    copy->revealClock = revealClock;
    copy->revealSpeed = revealSpeed;
    copy->revealPaused = revealPaused;
    copy->scrollClock = scrollClock;
    copy->scrollDelay = scrollDelay;
    copy->scrollStep = scrollStep;
    copy->scrollLoop = scrollLoop;
    copy->scrollLoops = scrollLoops;
    copy->scrollIndex = scrollIndex;
    copy->scrollOffset = scrollOffset;
    for (int s = 0; s < 3; ++s) {
        copy->stylePictures[s] = shared(stylePictures[s]);
        copy->styleMetrics[s] = shared(styleMetrics[s]);
    }
    copy->charColours = charColours;
    copy->charStyles = charStyles;
    copy->picture = shared(picture);
    copy->lineCount = lineCount;
    return copy;
}

bool NewFontSprite::isShowing() {
    // Metrics must have their pixels here, while the picture only has to be set.
    return BoundsSprite::isShowing() && picture != nullptr && metricsImage != nullptr &&
           metricsImage->getPixels() != nullptr;
}

util::Rectangle* NewFontSprite::getBounds() {
    // The text comes first because laying it out sets the size that the bounds report.
    if (!textLoaded)
        fetchTextItem();
    return BoundsSprite::getBounds();
}

void NewFontSprite::draw(window::Graphics* g) {
    if (!textLoaded)
        fetchTextItem();
    BoundsSprite::draw(g);
}

void NewFontSprite::loadImages() {
    if (picture != nullptr)
        picture->load();
    for (window::ImageBase* stylePicture : stylePictures)
        if (stylePicture != nullptr)
            stylePicture->load();
}

void NewFontSprite::unloadImages() {
    // Only the pictures are unloaded; the metrics images are not touched, so the text can still be
    // measured meanwhile.
    if (picture != nullptr)
        picture->unload();
    for (window::ImageBase* stylePicture : stylePictures)
        if (stylePicture != nullptr)
            stylePicture->unload();
}

} // namespace sprite
