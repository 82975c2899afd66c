// sprite::RectSprite: the fill modulated by the sprite's colour, and the description entry.
#include "sprite/RectSprite.h"
#include "tests/sprite/SpriteTestSupport.h"

#include <gtest/gtest.h>

using sprite::RectSprite;

// Checks the colour arithmetic of a rectangle sprite and the way it is set up from a list of
// numbers. The first test works channel by channel, fill times colour over 128, where 128 is
// neutral and results stop at 255. The second creates the sprite by class name, feeds it numbers
// through init, then reads the properties back from it and from a clone.
TEST(RectSprite, FillIsModulatedByTheSpritesColour) {
    struct Case {
        uint32_t fill, colour, expected;
    } cases[] = {
        {0xFF808080, 0x80808080, 0xFF808080}, // neutral modulation leaves the fill as it is
        {0xFF808080, 0x40808080, 0x7F808080}, // alpha 255 x 64 / 128 = 127
        {0xFFFFFFFF, 0x80FFFFFF, 0xFFFFFFFF}, // capped at 255
        {0x80402010, 0x80000080, 0x80000010}, // red and green taken out
        {0x00000000, 0xFFFFFFFF, 0x00000000},
    };
    for (const Case& c : cases) {
        RectSprite rect(10, 10, c.fill, false);
        ColorBase colour;
        colour.value = c.colour;
        rect.setColorValue(&colour);
        EXPECT_EQ(rect.modulatedFill(), c.expected) << std::hex << c.fill << " x " << c.colour;
    }
}

// The first four numbers give the bounds and the fifth the fill, and fewer than five are refused.
// A sixth of 0 hides the sprite and a seventh of 1 sets the surface flag; left out, they mean
// visible and unset.
TEST(RectSprite, CreatedByNameWithItsInitContract) {
    spritetest::SpriteGlobalsScope globals;
    struct Case {
        std::initializer_list<int> numbers;
        bool accepted, visible, surfaceFlag;
        uint32_t fill;
    } cases[] = {
        {{1, 2, 30, 40, int(0xFF00FF00)}, true, true, false, 0xFF00FF00},
        {{1, 2, 30, 40, int(0x8C000000), 0}, true, false, false, 0x8C000000},
        {{1, 2, 30, 40, 5, 1, 1}, true, true, true, 5},
        {{1, 2, 30, 40}, false, true, false, 0},
    };
    for (const Case& c : cases) {
        auto* rect = static_cast<RectSprite*>(lang::Class::forName("RectSprite")->newInstance());
        lang::IntArray* numbers = spritetest::numbers(c.numbers);
        EXPECT_EQ(rect->init(nullptr, numbers), c.accepted);
        numbers->release();
        // Checked for the refused list too: the sprite then stays visible, with the flag unset and
        // fill 0.
        EXPECT_EQ(rect->isVisible(), c.visible);
        EXPECT_EQ(rect->getSurfaceFlag(), c.surfaceFlag);
        EXPECT_EQ(rect->getFillColour(), c.fill);
        if (c.accepted) {
            EXPECT_TRUE(rect->getBounds()->equals(util::Rectangle(1, 2, 30, 40)));
            auto* copy = static_cast<RectSprite*>(rect->clone());
            EXPECT_EQ(copy->getFillColour(), c.fill);
            EXPECT_EQ(copy->getWidth(), 30);
            copy->release();
        }
        rect->release();
    }
}
