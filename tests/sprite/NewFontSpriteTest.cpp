// sprite::NewFontSprite over a tiny font the test makes: widths, lines, wrap, ellipsis,
// alignment, styled text, the text field's keys, the caret's blink, the reveal and the marquee
// both ways; short glyph tables and characters without glyphs; the text item named like the
// sprite.
#include "sprite/NewFontSprite.h"
#include "lang/ObjectArray.h"
#include "sprite/StyledText.h"
#include "tests/sprite/RecordingGraphics.h"
#include "tests/sprite/SpriteTestSupport.h"
#include "tests/sprite/TinyFont.h"
#include "window/Event.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using sprite::NewFontSprite;
using sprite::StyledText;
using spritetest::RecordingGraphics;

namespace {

// Holds one reference each to the picture, the metrics and the sprite and gives them back in the
// destructor, so a test needs no release of its own even when an ASSERT leaves it early.
struct TinyFontSprite {
    window::ImageWinDX* picture = spritetest::tinyPicture();
    window::ImageWinDX* metrics = spritetest::tinyMetrics();
    NewFontSprite* sprite = new NewFontSprite();
    TinyFontSprite() { sprite->setFont(picture, metrics); }
    ~TinyFontSprite() {
        sprite->release();
        picture->release();
        metrics->release();
    }
    NewFontSprite* operator->() { return sprite; }
};

std::string textOf(NewFontSprite* s) {
    return std::string(s->getText().getBytes(), size_t(s->getText().length()));
}

// Draws once on a fresh surface, so the counts of cells and fills belong to that drawing alone.
// The handle to the log is taken before the surface is released, because the log is read after
// that.
RecordingGraphics::Log paintOf(NewFontSprite* s) {
    auto* g = new RecordingGraphics();
    auto log = g->log;
    s->draw(g);
    g->release();
    return *log;
}

// A key event for editKey.
struct Key {
    window::Event* event;
    explicit Key(int code, spritetest::Recorder* source)
        : event(new window::Event(source, window::Event::KEY_PRESS, nullptr)) {
        event->key = code;
    }
    ~Key() { event->release(); }
};

} // namespace

// At a letter spacing of 0, A is 9 and B 8 wide, so AB is 17; a positive spacing pulls letters
// together, and 1 makes AB 15. The widest line gives the width. Line spacing counts only between
// lines: two lines with a spacing of 3 are 10 + 3 + 10 = 23 high. The empty text still has one
// line.
TEST(NewFontSprite, WidthsLinesAndOverhang) {
    struct Case {
        const char* text;
        int letterSpacing, lineSpacing;
        int width, height, lines;
    } cases[] = {
        {"AB", 1, 0, 15, 10, 1}, // -1 + 9 + 7
        {"AB", 0, 0, 17, 10, 1},
        {"A", 0, 0, 9, 10, 1},
        {"C", 0, 0, 12, 10, 1}, // 8 and an overhang of 4
        {"", 0, 0, 0, 10, 1},
        {"A\nAB", 0, 3, 17, 23, 2},
        {"a\nb", 0, 2, 0, 22, 2}, // no glyphs for lower case: spaces of advance... 0 here
        {"A\x01\x1f"
         "B",
         0, 0, 17, 10, 1}, // control characters are skipped
    };
    for (const Case& c : cases) {
        TinyFontSprite s;
        s->setLetterSpacing(c.letterSpacing);
        s->setLineSpacing(c.lineSpacing);
        s->setText(c.text);
        EXPECT_EQ(s->getWidth(), c.width) << c.text;
        EXPECT_EQ(s->getHeight(), c.height) << c.text;
        EXPECT_EQ(s->getLineCount(), c.lines) << c.text;
    }
}

TEST(NewFontSprite, CharactersWithoutGlyphsMeasureAndDrawAsSpaces) {
    // A short table once read words past its end for any character it did not hold (names of
    // players and servers reach these fonts): such characters are spaces now.
    window::ImageWinDX* picture = spritetest::tinyPicture();
    // The table starts at character 32, so A (65) would need row 33, one past the end of a table
    // with rows 0 to 32. Such characters take the space's advance of 4, and two of them measure 8.
    // The 224 rows do reach 255, whose own entry of zero is used. Without one complete row there
    // is no space to measure either, hence 0.
    struct Case {
        int rows;
        const char* text;
        int width;
    } cases[] = {
        {224, "\xff\xff", 0}, // a full table whose entries for 255 are zero
        {33, "AA", 8},        // rows for 32 to 64 only: A is missing, so two spaces
        {33,
         "\xe9"
         "A",
         8},
        {1, "AB", 8}, // only the space
        {0, "AB", 0}, // no words at all
    };
    for (const Case& c : cases) {
        window::ImageWinDX* metrics = spritetest::tinyMetrics(c.rows == 0 ? 1 : c.rows);
        // The case of 0 rows starts from a table of one row and narrows it to 5 words, one short
        // of a complete row.
        if (c.rows == 0)
            metrics->getPixels()[5] = 0, metrics->width = 5; // fewer than six words
        auto* s = new NewFontSprite();
        s->setFont(picture, metrics);
        s->setText(c.text);
        EXPECT_EQ(s->getWidth(), c.width) << c.rows << " rows, " << c.text;
        EXPECT_TRUE(paintOf(s).cells.empty()) << "spaces draw nothing";
        s->release();
        metrics->release();
    }
    picture->release();
}

// AB is 17 wide and a space 4, so two words measure 17 + 4 + 17 = 38: too wide for 30, but not for
// 40, where only the third word moves down. The line break takes the place of the space. A break
// already in the text starts the measuring afresh.
TEST(NewFontSprite, WrapAtSpaces) {
    struct Case {
        const char* text;
        int maxWidth;
        const char* wrapped;
    } cases[] = {
        {"AB AB AB", 30, "AB\nAB\nAB"},
        {"AB AB AB", 40, "AB AB\nAB"},
        {"AB AB AB", 100, "AB AB AB"},
        {"ABABAB AB", 20, "ABABAB\nAB"}, // a word wider than the box stays whole
        {"AB\nAB AB", 40, "AB\nAB AB"},
        {"", 10, ""},
    };
    for (const Case& c : cases) {
        TinyFontSprite s;
        s->setText(c.text);
        s->wrap(c.maxWidth);
        EXPECT_EQ(textOf(s.sprite), c.wrapped) << c.text << " in " << c.maxWidth;
    }
    TinyFontSprite fixed;
    // The width has to be set before the text, since it is setText that wraps: 38 does not fit in
    // 30.
    fixed->setFixedWidth(30);
    fixed->setText("AB AB");
    EXPECT_EQ(textOf(fixed.sprite), "AB\nAB") << "setText wraps at the fixed width";
}

// The ellipsis is one character, 0x85, and counts toward the width. AB with it measures 26, so at
// 25 one more letter has to go. When even the ellipsis is too wide, as at 1 or 0, it is still
// shown alone instead of an empty text.
TEST(NewFontSprite, EllipsisDownToTheBareEllipsis) {
    // Too narrow a box once cut the text below the ellipsis itself.
    struct Case {
        const char* text;
        int maxWidth;
        const char* shortened;
    } cases[] = {
        {"ABABAB", 100, "ABABAB"}, // fits: nothing changes
        {"ABABAB", 53, "ABABAB"},  {"ABABAB", 30, "AB\x85"}, {"ABABAB", 26, "AB\x85"},
        {"ABABAB", 25, "A\x85"},   {"ABABAB", 1, "\x85"},    {"A", 0, "\x85"},
    };
    for (const Case& c : cases) {
        TinyFontSprite s;
        s->setText(c.text);
        s->ellipsize(c.maxWidth);
        EXPECT_EQ(textOf(s.sprite), c.shortened) << c.text << " in " << c.maxWidth;
    }
    auto* fontless = new NewFontSprite();
    fontless->setText("ABABAB");
    fontless->ellipsize(-1);
    EXPECT_EQ(textOf(fontless), "ABABAB") << "no font, no ellipsis";
    fontless->release();
}

// The short line is 17 - 9 = 8 pixels narrower than the long one. Alignment 1 puts half of that on
// its left, alignment 2 the whole. With setAlignLines(false) it starts at the left edge even under
// alignment 2.
TEST(NewFontSprite, LinesAlignedInTheBox) {
    struct Case {
        int alignment;
        bool alignLines;
        int secondLineLeft; // the A of the short line, relative to the box's left edge
    } cases[] = {{0, true, 0}, {1, true, 4}, {2, true, 8}, {2, false, 0}};
    for (const Case& c : cases) {
        TinyFontSprite s;
        s->setAlignment(c.alignment);
        s->setAlignLines(c.alignLines);
        s->setText("AB\nA"); // widths 17 and 9
        s->setLocation(100, 50);
        RecordingGraphics::Log log = paintOf(s.sprite);
        ASSERT_EQ(log.cells.size(), 3u);
        // Taken from the bounds and not assumed to be 100, so the check holds wherever the
        // alignment puts the box.
        int boxLeft = s->getBounds()->x;
        EXPECT_EQ(log.cells[2].left - boxLeft, c.secondLineLeft) << c.alignment;
        EXPECT_EQ(log.cells[2].top - log.cells[0].top, 10) << "one line down";
    }
}

// A style is a sum of bits: b is 1, i 2, u 4 and s 8, so i, u and s in turn give 2, 6 and 14. A
// slash before the letter clears that bit; n clears the style and goes back to the plain colour. C
// takes six hex digits and c three, each of which becomes the upper half of its byte: 0F8 gives
// 00F080, not 00FF88.
TEST(NewFontSprite, StyledTextCodes) {
    // The colour for text without a colour code. Its top byte also appears in the coloured
    // results, because the codes replace only the lower three bytes.
    const uint32_t plain = 0x80808080u;
    struct Case {
        const char* markup;
        const char* text;
        std::vector<int> styles;
        std::vector<uint32_t> colours;
    } cases[] = {
        {"`bX`/bY", "XY", {1, 0}, {plain, plain}},
        {"`iX`uY`sZ", "XYZ", {2, 6, 14}, {plain, plain, plain}},
        {"`b`iX`nY", "XY", {3, 0}, {plain, plain}},
        {"A``B", "A`B", {0, 0, 0}, {plain, plain, plain}},
        {"`C00FF00AB", "AB", {0, 0}, {0x8000FF00u, 0x8000FF00u}},
        {"`c0F8X", "X", {0}, {0x8000F080u}},
        {"`CffAa01X", "X", {0}, {0x80FFAA01u}},
        {"`C12X", "12X", {0, 0, 0}, {plain, plain, plain}}, // too few hex digits: dropped code
        {"`c1gX", "1gX", {0, 0, 0}, {plain, plain, plain}},
        {"`C00FF00A`nB", "AB", {0, 0}, {0x8000FF00u, plain}},
        {"`qX`/zY", "XY", {0, 0}, {plain, plain}}, // unknown codes are dropped
        {"X`", "X", {0}, {plain}},                 // a code cut off at the end
        {"X`/", "X", {0}, {plain}},
        {"`C00FF", "00FF", {0, 0, 0, 0}, {plain, plain, plain, plain}},
    };
    for (const Case& c : cases) {
        StyledText parsed = StyledText::parse(c.markup, plain);
        EXPECT_EQ(std::string(parsed.text.getBytes(), size_t(parsed.text.length())), c.text)
            << c.markup;
        EXPECT_EQ(parsed.styles, std::vector<int32_t>(c.styles.begin(), c.styles.end()))
            << c.markup;
        EXPECT_EQ(std::vector<uint32_t>(parsed.colours.begin(), parsed.colours.end()), c.colours)
            << c.markup;
    }
}

// The last A has two lines because u is still on when s is added. The bold face has the same
// contents but is another picture object, so the image pointer tells which face a cell came from.
TEST(NewFontSprite, StyledGlyphsTakeTheirFaceColourAndLines) {
    TinyFontSprite s;
    window::ImageWinDX* boldPicture = spritetest::tinyPicture();
    window::ImageWinDX* boldMetrics = spritetest::tinyMetrics();
    s->setStyleFace(1, boldPicture, boldMetrics);
    s->setAlpha(100);
    s->setStyledText("`bA`/b`uB`C00FF00`sA");
    RecordingGraphics::Log log = paintOf(s.sprite);
    ASSERT_EQ(log.cells.size(), 3u);
    EXPECT_EQ(log.cells[0].image, boldPicture);
    EXPECT_EQ(log.cells[1].image, s.picture);
    EXPECT_EQ(log.cells[2].modulation >> 24, 100u) << "the sprite's alpha";
    EXPECT_EQ(log.cells[2].modulation & 0xFFFFFFu, 0x00FF00u);
    ASSERT_EQ(log.fills.size(), 3u) << "B underlined, the last A underlined and struck through";
    int top = log.cells[0].top;
    // Fill 0 is an underline, 8 pixels below the top of the line; fill 2 is the strike-through, 5
    // below it.
    EXPECT_EQ(log.fills[0].rect.y, top + 8);
    EXPECT_EQ(log.fills[2].rect.y, top + 5);
    EXPECT_EQ(log.fills[0].rect.height, 1);
    EXPECT_EQ(log.fills[0].rect.width, 8) << "from B's start pen to the next";
    boldPicture->release();
    boldMetrics->release();
}

// Backspace removes the character before the caret and moves the caret back; delete removes the
// one after it and leaves the caret in place. A maximum length of 0 means no limit. Printable only
// refuses the tab (9) but lets 0xE9 through, while the codes for F1, up and down add nothing to
// the text.
TEST(NewFontSprite, EditKeys) {
    spritetest::Recorder source;
    struct Case {
        const char* what;
        const char* text;
        int caretBefore;
        bool appendOnly;
        int key, maxLength;
        bool printableOnly;
        const char* after;
        int caretAfter;
    } cases[] = {
        {"backspace at 0", "AB", 0, false, 8, 0, false, "AB", 0},
        {"backspace", "AB", 2, false, 8, 0, false, "A", 1},
        {"delete at the end", "AB", 2, false, 1046, 0, false, "AB", 2},
        {"delete", "AB", 0, false, 1046, 0, false, "B", 0},
        {"left", "AB", 2, false, 1037, 0, false, "AB", 1},
        {"left append only", "AB", 2, true, 1037, 0, false, "AB", 2},
        {"right at the end", "AB", 2, false, 1039, 0, false, "AB", 2},
        {"insert at the caret", "AB", 1, false, 'C', 0, false, "ACB", 2},
        {"maximum length reached", "AB", 2, false, 'C', 2, false, "AB", 2},
        {"below maximum", "AB", 2, false, 'C', 3, false, "ABC", 3},
        {"printable only refuses a tab", "AB", 2, false, 9, 0, true, "AB", 2},
        {"a tab otherwise", "AB", 2, false, 9, 0, false, "AB\t", 3},
        {"F1 is not a character", "AB", 2, false, 1112, 0, false, "AB", 2},
        {"up is not a character", "AB", 2, false, 1038, 0, false, "AB", 2},
        {"down is not a character", "AB", 2, false, 1040, 0, true, "AB", 2},
        {"a Latin-1 letter", "AB", 2, false, 0xE9, 0, true, "AB\xe9", 3},
    };
    for (const Case& c : cases) {
        TinyFontSprite s;
        s->setText(c.text);
        s->setAppendOnly(c.appendOnly);
        // setText leaves the caret at the end, so left keys bring it to its starting place: two
        // presses from 2 to 0. The loop counts with its own i and ends even if a press moves
        // nothing.
        for (int i = s->getCaretPos(); i > c.caretBefore; --i) {
            Key left(1037, &source);
            s->editKey(left.event, 0, false);
        }
        ASSERT_EQ(s->getCaretPos(), c.appendOnly ? 2 : c.caretBefore) << c.what;
        Key key(c.key, &source);
        s->editKey(key.event, c.maxLength, c.printableOnly);
        EXPECT_EQ(textOf(s.sprite), c.after) << c.what;
        EXPECT_EQ(s->getCaretPos(), c.caretAfter) << c.what;
    }
}

// The caret starts dark and changes at 20, 40 and 60, so it is lit after the loop, as the drawing
// checks need. Its room is already part of the width while it is still dark.
TEST(NewFontSprite, CaretBlinksEveryTwentyFramesAndTakesRoom) {
    TinyFontSprite s;
    s->setText("AB");
    int plain = s->getWidth();
    s->setCaret(true);
    EXPECT_EQ(s->getWidth(), plain + 6) << "the advance of \"_\"";
    std::vector<int> toggles;
    bool visible = s->isCaretVisible();
    for (int frame = 1; frame <= 60; ++frame) {
        s->tick(frame, nullptr, nullptr);
        if (s->isCaretVisible() != visible)
            toggles.push_back(frame);
        visible = s->isCaretVisible();
    }
    EXPECT_EQ(toggles, (std::vector<int>{20, 40, 60}));
    ASSERT_TRUE(s->isCaretVisible());
    RecordingGraphics::Log bar = paintOf(s.sprite);
    ASSERT_EQ(bar.fills.size(), 1u);
    EXPECT_EQ(bar.fills[0].rect.x - s->getBounds()->x, 17) << "after the last character";
    // In append-only mode the caret is the font's own underscore, drawn as a third cell after A
    // and B, and not a filled bar.
    s->setAppendOnly(true);
    RecordingGraphics::Log underscore = paintOf(s.sprite);
    EXPECT_TRUE(underscore.fills.empty());
    ASSERT_EQ(underscore.cells.size(), 3u);
    EXPECT_TRUE(underscore.cells[2].source.equals(util::Rectangle(20, 0, 6, 10)));
}

TEST(NewFontSprite, ARestartedCaretShowsAtOnceForAWholeBlink) {
    TinyFontSprite s;
    s->setText("AB");
    s->setCaret(true);
    // Whatever frame the restart falls on, the caret is lit for the next twenty frames.
    for (int restartAt : {1, 19, 20, 33}) {
        SCOPED_TRACE(restartAt);
        for (int frame = 1; frame < restartAt; ++frame)
            s->tick(frame, nullptr, nullptr);
        s->restartCaretBlink();
        EXPECT_TRUE(s->isCaretVisible());
        int firstDark = 0;
        // The restart comes before the tick of frame restartAt: after a restart at 19, frames 19
        // to 38 are lit and 39 is the first dark one. If no dark frame comes within 45, firstDark
        // stays 0 and the check fails.
        for (int frame = restartAt; frame < restartAt + 45 && firstDark == 0; ++frame) {
            s->tick(frame, nullptr, nullptr);
            if (!s->isCaretVisible())
                firstDark = frame;
        }
        EXPECT_EQ(firstDark, restartAt + 20);
    }
}

// The speed is the number of frames for ten characters, so four letters take 4 frames at 10 and 8
// at 20. Until the end the drawing runs one letter behind: at speed 10, frame 3 shows two. The
// last frame jumps from 2 to 4 because the reveal is then over and the whole text is drawn.
TEST(NewFontSprite, RevealLetterByLetter) {
    struct Case {
        int speed;
        std::vector<int> drawnPerFrame;
    } cases[] = {
        {10, {0, 1, 2, 4}},
        {20, {0, 0, 0, 1, 1, 2, 2, 4}},
        {0, {4}}, // a speed nobody set counts as one frame per ten characters
        {-5, {4}},
    };
    for (const Case& c : cases) {
        TinyFontSprite s;
        spritetest::Recorder listener;
        s->setFinishListener(&listener, nullptr);
        s->setText("ABAB");
        s->startReveal(c.speed);
        EXPECT_TRUE(paintOf(s.sprite).cells.empty()) << "nothing before the first frame";
        std::vector<int> drawn;
        for (int frame = 1; frame <= int(c.drawnPerFrame.size()); ++frame) {
            s->tick(frame, nullptr, nullptr);
            drawn.push_back(int(paintOf(s.sprite).cells.size()));
        }
        EXPECT_EQ(drawn, c.drawnPerFrame) << "speed " << c.speed;
        // A count of -1 means that no reveal is in progress.
        EXPECT_EQ(s->getRevealCount(), -1);
        EXPECT_EQ(listener.heard.size(), 1u) << "speed " << c.speed;
    }
}

// A negative step moves the text left, a positive one right. With A 9 and B 8 wide, a letter
// spacing of 10 or 12 leaves neither letter a positive advance, which makes the cases without
// headway.
TEST(NewFontSprite, MarqueeBothWaysWithAndWithoutLoop) {
    struct Case {
        const char* what;
        const char* text;
        int step;
        bool loop;
        int letterSpacing;
        bool finishes;
    } cases[] = {
        {"left", "ABA", -3, false, 0, true},
        {"left looping", "ABA", -3, true, 0, false},
        {"right", "ABA", 3, false, 0, true},
        {"right looping", "ABA", 3, true, 0, false},
        // Advances less the letter spacing of 0 or less once kept the correction going for ever;
        // so did a pass over the text that gives back what it gains. Such a marquee ends.
        {"left, no headway", "ABA", -3, false, 10, true},
        {"left looping, no headway", "ABA", -3, true, 12, true},
        {"right looping, no headway", "ABA", 3, true, 12, false},
        {"left looping, room given back", "AD", -3, true, 0, true},
        {"right looping, room given back", "AD", 3, true, 0, true},
    };
    for (const Case& c : cases) {
        TinyFontSprite s;
        spritetest::Recorder listener;
        s->setFinishListener(&listener, nullptr);
        s->setFixedWidth(20);
        s->setLetterSpacing(c.letterSpacing);
        s->setText(c.text);
        s->setScrollDelay(1);
        s->setScroll(c.step, c.loop);
        EXPECT_EQ(s->getWidth(), 20 + s->getOverhang()) << c.what;
        if (c.step < 0) {
            EXPECT_EQ(s->getScrollOffset(), s->getWidth() - 1) << "enters at the right";
        }
        int frames = 0;
        // Stops at the first finish heard. The limit of 200 frames ends the marquees that loop for
        // ever, and reaching it counts as not finishing.
        for (; frames < 200 && listener.heard.empty(); ++frames) {
            s->tick(frames + 1, nullptr, nullptr);
            RecordingGraphics::Log log = paintOf(s.sprite);
            for (const auto& cell : log.cells)
                EXPECT_TRUE(cell.source.width > 0) << c.what;
        }
        EXPECT_EQ(!listener.heard.empty(), c.finishes) << c.what << " after " << frames;
        if (c.finishes) {
            // A finished marquee stands past its last character: 3 for ABA, 2 for AD.
            EXPECT_EQ(s->getScrollIndex(), int(std::strlen(c.text))) << c.what;
        }
        if (c.loop && !c.finishes && c.letterSpacing == 0) {
            EXPECT_GT(s->getScrollLoops(), 2) << c.what;
        }
    }
}

TEST(NewFontSprite, TextItemNamedLikeTheSpriteWhenNoneWasSet) {
    spritetest::SpriteGlobalsScope globals;
    window::ImageWinDX* picture = spritetest::tinyPicture();
    window::ImageWinDX* metrics = spritetest::tinyMetrics();
    lang::Class* fontClass = lang::Class::forName("NewFontSprite");
    ASSERT_NE(fontClass, nullptr);
    auto* s = static_cast<NewFontSprite*>(fontClass->newInstance());
    auto* images = new lang::ObjectArray(2);
    images->data[0] = picture;
    images->data[1] = metrics;
    // The pointers went straight into the array's data, so the test adds the references for those
    // slots itself and keeps its own for the last loop.
    picture->addRef();
    metrics->addRef();
    lang::IntArray* numbers = spritetest::numbers({10, 20, 1, int(0x80FF0000u), 2, 0, 1});
    ASSERT_TRUE(s->init(images, numbers));
    EXPECT_FALSE(s->isTextLoaded());
    EXPECT_EQ(s->getColor().value, 0x80FF0000u);
    s->setName("IDS_NO_SUCH_ITEM_IN_THIS_TEST");
    // Called only for its effect: the text is fetched when the bounds are first needed, so the
    // name has to be set before. A name without an item counts as loaded too.
    s->getBounds();
    EXPECT_TRUE(s->isTextLoaded()) << "fetched on the first getBounds";
    EXPECT_EQ(s->getText().length(), 0) << "a missing item is the empty text";
    lang::IntArray* tooFew = spritetest::numbers({10});
    EXPECT_FALSE(s->init(images, tooFew));
    for (lang::Object* o :
         std::initializer_list<lang::Object*>{s, images, numbers, tooFew, picture, metrics})
        o->release();
}
