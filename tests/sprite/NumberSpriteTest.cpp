// sprite::NumberSprite: the cells drawn for values, styles, minimum digits and separators, the
// clock's storage, the count toward a target frame by frame, and the ends of the int range.
#include "sprite/NumberSprite.h"
#include "tests/sprite/RecordingGraphics.h"
#include "window/ImageWinDX.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

using sprite::NumberSprite;
using spritetest::RecordingGraphics;

namespace {

constexpr int CellWidth = 4;

// Makes a strip of equal cells, 4 pixels wide and 6 high, and asks for its pixels at once so that
// they exist before a sprite gets it. The caller owns the reference.
window::ImageWinDX* strip(int cells) {
    auto* image = new window::ImageWinDX(cells * CellWidth, 6, 1, false);
    image->getPixels();
    return image;
}

// The drawn cells from left to right as text: ":-$,." and the digits; separators drawn at half
// width show as such too.
std::string drawnText(NumberSprite* number, bool digitsOnly) {
    auto* g = new RecordingGraphics();
    auto log = g->log;
    number->draw(g);
    g->release();
    std::vector<RecordingGraphics::Cell> cells = log->cells;
    // Sorted by position, so the result does not depend on the order in which the sprite draws its
    // cells.
    std::sort(cells.begin(), cells.end(),
              [](const auto& a, const auto& b) { return a.left < b.left; });
    std::string text;
    for (const auto& cell : cells) {
        // The left edge in the strip tells the character: x 20 is cell 5, the digit 0, in a strip
        // of 15, while in a strip of digits alone x 20 is the digit 5. The division rounds down,
        // so a piece cut from inside a cell still counts as that cell.
        int c = cell.source.x / CellWidth;
        text += digitsOnly ? char('0' + c) : ":-$,.0123456789"[c];
    }
    return text;
}

} // namespace

// Zeros added for the minimum digits are grouped like the others: 7 with four digits is 0,007. A
// space or character 160 as thousands separator draws nothing. Style 1 shows neither sign nor
// separators. Style 2 takes hundredths, leaves out cents of zero (500 is $5) and has no zero
// before the point (5 is $.05). Style 3 takes seconds: 3725 = 3600 + 2 x 60 + 5. Style 4 drops the
// dollar sign for a negative value.
TEST(NumberSprite, CellsDrawnForValuesAndStyles) {
    struct Case {
        int style, value, minDigits, spacing;
        char decimal, thousands;
        const char* shown;
    } cases[] = {
        {0, 0, 0, 0, '.', ',', "0"},
        {0, 1234567, 0, 0, '.', ',', "1,234,567"},
        {0, 1234567, 0, 0, ',', '.', "1.234.567"},
        {0, 1234567, 0, 0, ',', ' ', "1234567"},
        {0, 1234567, 0, 0, ',', char(160), "1234567"},
        {0, -42, 0, 0, '.', ',', "-42"},
        {0, 7, 3, 0, '.', ',', "007"},
        {0, 7, 4, 0, '.', ',', "0,007"},
        {0, 123, 0, -1, '.', ',', "123"},
        {1, -42, 0, 0, '.', ',', "42"},
        {1, 1234, 0, 0, '.', ',', "1234"},
        {2, 12345, 0, 0, '.', ',', "$123.45"},
        {2, 12345, 0, 0, ',', '.', "$123,45"},
        {2, 500, 0, 0, '.', ',', "$5"},
        {2, 5, 0, 0, '.', ',', "$.05"},
        {3, 3725, 0, 0, '.', ',', "1:02:05"},
        {3, 59, 3, 0, '.', ',', "0:59"},
        {4, 25, 0, 0, '.', ',', "$25"},
        {4, -25, 0, 0, '.', ',', "-25"},
        {5, 25, 0, 0, '.', ',', "25$"},
        {0, INT_MIN, 0, 0, '.', ',', "-2,147,483,648"},
        {0, INT_MAX, 0, 0, '.', ',', "2,147,483,647"},
    };
    window::ImageWinDX* full = strip(15);
    window::ImageWinDX* digits = strip(10);
    for (const Case& c : cases) {
        NumberSprite::setSeparators(c.decimal, c.thousands);
        auto* number = new NumberSprite(c.style);
        number->setDigitImage(c.style == 1 ? digits : full);
        number->setMinDigits(c.minDigits);
        number->setSpacing(c.spacing);
        number->setValue(c.value);
        EXPECT_EQ(drawnText(number, c.style == 1), c.shown)
            << "style " << c.style << " value " << c.value;
        number->release();
    }
    // The separators are static and shared by all number sprites, so they are put back here; the
    // widths in the next test count on a thousands separator that is drawn.
    NumberSprite::setSeparators('.', ',');
    full->release();
    digits->release();
}

// A digit, a minus or a colon takes two half cells and a thousands separator one, at 2 pixels
// each. 1,234 has 4 x 2 + 1 = 9, so 18 pixels; 1:02:05 has 7 x 2 = 14; INT_MIN has 2 + 20 + 3 =
// 25. A positive spacing of 2 narrows the 18 to 11 and leaves the half cells as they are.
TEST(NumberSprite, WidthInHalfCells) {
    struct Case {
        int style, value, minDigits, spacing, halfCells, width;
    } cases[] = {
        {0, 0, 0, 0, 2, 4},        {0, 1234, 0, 0, 9, 18}, {0, -5, 0, 0, 4, 8},
        {0, 123456, 0, 0, 13, 26}, {1, -5, 0, 0, 2, 4},    {3, 10205, 0, 0, 14, 28},
        {3, 205, 0, 0, 8, 16},     {0, 1234, 0, 2, 9, 11}, {0, INT_MIN, 0, 0, 25, 50},
    };
    window::ImageWinDX* full = strip(15);
    window::ImageWinDX* digits = strip(10);
    for (const Case& c : cases) {
        auto* number = new NumberSprite(c.style);
        number->setDigitImage(c.style == 1 ? digits : full);
        number->setMinDigits(c.minDigits);
        number->setSpacing(c.spacing);
        // Clock values are given as seconds: 3725 is stored 10205, 125 is 205.
        number->setValue(c.style != 3 ? c.value : c.value == 10205 ? 3725 : 125);
        EXPECT_EQ(number->getHalfCells(), c.halfCells) << c.style << " " << c.value;
        EXPECT_EQ(number->getWidth(), c.width) << c.style << " " << c.value;
        number->release();
    }
    full->release();
    digits->release();
}

TEST(NumberSprite, ClockStoresHoursMinutesSeconds) {
    auto* clock = new NumberSprite(NumberSprite::STYLE_CLOCK);
    clock->setValue(3725);
    // One hour, 2 minutes and 5 seconds are packed as 1 x 10000 + 2 x 100 + 5; getValue gives the
    // same without the hour.
    EXPECT_EQ(clock->getShownValue(), 10205);
    EXPECT_EQ(clock->getValue(), 205);
    clock->release();
}

// The steps grow from frame to frame: 1, 2, 3, 4, 5, 7, 9, 11, 14, 17, 21. A further full step
// would pass the target from 94, so the twelfth frame moves only 6 and lands on 100. Counting is
// still on then; the thirteenth frame finds the target reached and ends it.
TEST(NumberSprite, CountToOneHundredFrameByFrame) {
    auto* number = new NumberSprite(0);
    number->countTo(100);
    EXPECT_EQ(number->getValue(), 100) << "the target while counting";
    std::vector<int> shown;
    for (int frame = 1; frame <= 12; ++frame) {
        number->tick(frame, nullptr, nullptr);
        shown.push_back(number->getShownValue());
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 3, 6, 10, 15, 22, 31, 42, 56, 73, 94, 100}));
    EXPECT_TRUE(number->isCounting());
    number->tick(13, nullptr, nullptr);
    EXPECT_FALSE(number->isCounting()) << "ends in the following frame";

    number->countTo(100);
    EXPECT_FALSE(number->isCounting()) << "the value shown already";
    number->release();
}

TEST(NumberSprite, CountsAcrossTheEndsOfTheRange) {
    // A count down once began with a step up (INT_MAX + 1 overflowed), and steps near the ends
    // overflowed: every frame must move toward the target and land on it exactly.
    struct Case {
        int from, to;
    } cases[] = {{INT_MAX - 10, INT_MAX},
                 {INT_MIN + 10, INT_MIN},
                 {INT_MIN, INT_MAX},
                 {INT_MAX, INT_MAX - 100},
                 {50, -50}}; // counting down runs at most 9 a frame
    for (const Case& c : cases) {
        auto* number = new NumberSprite(0);
        number->setValue(c.from);
        number->countTo(c.to);
        int64_t previous = c.from;
        // The limit of 500 keeps a count that never arrives from hanging the test; isCounting is
        // then still true and the check after the loop fails.
        for (int frame = 1; frame < 500 && number->isCounting(); ++frame) {
            number->tick(frame, nullptr, nullptr);
            int64_t now = number->getShownValue();
            EXPECT_TRUE(c.to > c.from ? now >= previous && now <= c.to
                                      : now <= previous && now >= c.to)
                << c.from << " to " << c.to << " frame " << frame << ": " << now;
            previous = now;
        }
        EXPECT_FALSE(number->isCounting()) << c.from << " to " << c.to;
        EXPECT_EQ(number->getShownValue(), c.to);
        number->release();
    }
}

// A description gives the digit strip while pictures get only their size (their pixels come on
// first use); a value set afterwards must still be as wide as its digits and drawn.
TEST(NumberSprite, StripGivenBeforeItsPixelsStillSizesAndDrawsTheNumber) {
    // A 60 x 6 opaque white PNG: 15 cells of 4 pixels.
    static const unsigned char png[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
        0x44, 0x52, 0x00, 0x00, 0x00, 0x3c, 0x00, 0x00, 0x00, 0x06, 0x08, 0x06, 0x00, 0x00,
        0x00, 0x9f, 0x1d, 0xfd, 0xb9, 0x00, 0x00, 0x00, 0x19, 0x49, 0x44, 0x41, 0x54, 0x78,
        0xda, 0x63, 0xf8, 0x3f, 0xc2, 0x00, 0xc3, 0xa8, 0x87, 0x47, 0x3d, 0x3c, 0xea, 0xe1,
        0x51, 0x0f, 0x0f, 0x25, 0x00, 0x00, 0xf0, 0x23, 0x9a, 0xac, 0xc7, 0x00, 0x1f, 0xcf,
        0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    const unsigned char forced = window::ImageBase::loadingForced;
    window::ImageBase::loadingForced = 0;
    // The depth has to be up before the image is made and may come down only after setDigitImage,
    // so that the sprite receives a strip with a size but no pixels. Both statics are put back
    // afterwards for the tests that follow.
    ++window::ImageBase::loadingDepth;
    auto* image = new window::ImageWinDX(png, int(sizeof png));
    auto* number = new NumberSprite(0);
    number->setDigitImage(image);
    --window::ImageBase::loadingDepth;
    window::ImageBase::loadingForced = forced;

    number->setValue(300);
    // Three digits of 60 / 15 = 4 pixels each.
    EXPECT_EQ(number->getWidth(), 12);
    EXPECT_EQ(drawnText(number, false), "300");
    number->release();
    image->release();
}
