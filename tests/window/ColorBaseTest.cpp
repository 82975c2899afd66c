// Colour values: packing, comparison and class identity.
#include "window/ColorWin32.h"

#include "lang/String.h"

#include <gtest/gtest.h>

// Pins how a colour packs four channels into one 32-bit word, alpha in the top byte and blue in
// the lowest, and checks that both colour classes build the same word. Comparison is then tried
// across the two classes, against an object of another class and against null. The last test
// follows the class-name chain from derived to base.
TEST(ColorBase, PacksBytesAsAlphaRedGreenBlue) {
    struct Case {
        int r, g, b, a;
        uint32_t value;
    } cases[] = {{0x12, 0x34, 0x56, 0x78, 0x78123456u},
                 {255, 0, 0, 255, 0xFFFF0000u},
                 {0, 0, 0, 0, 0u},
                 {0x1FF, 0x100, 0x2AB, 0x180, 0x80FF00ABu}}; // only the low byte of each counts
    for (const Case& c : cases) {
        EXPECT_EQ(ColorBase(c.r, c.g, c.b, c.a).value, c.value);
        EXPECT_EQ(ColorWin32(c.r, c.g, c.b, c.a).value, c.value);
    }
    EXPECT_EQ(ColorBase().value, 0u);
    EXPECT_EQ(ColorWin32(0xDEADBEEFu).value, 0xDEADBEEFu);
    ColorBase original(1, 2, 3, 4);
    // Built from a base object, the word is carried over as it is: 0x04010203 here.
    EXPECT_EQ(ColorWin32(original).value, original.value);
}

TEST(ColorBase, SameColorComparesValuesOfColoursOnly) {
    ColorWin32 a(0xFF808080u), b(0xFF808080u), c(0xFF808081u);
    ColorBase plain(0x80, 0x80, 0x80, 0xFF);
    // Spells the same number as the colours, so only its class can make the comparison fail.
    lang::String notAColour("0xFF808080");
    EXPECT_TRUE(a.sameColor(&b));
    EXPECT_TRUE(a.sameColor(&plain));
    EXPECT_TRUE(plain.sameColor(&a));
    EXPECT_FALSE(a.sameColor(&c));
    EXPECT_FALSE(plain.sameColor(&notAColour));
    EXPECT_FALSE(plain.sameColor(nullptr));
}

TEST(ColorBase, ClassNamesAndInstanceChain) {
    ColorWin32 colour;
    ColorBase base;
    EXPECT_STREQ(colour.getClassName(), "ColorWin32");
    EXPECT_STREQ(base.getClassName(), "ColorBase");
    EXPECT_TRUE(colour.isInstanceOf("ColorWin32"));
    EXPECT_TRUE(colour.isInstanceOf("ColorBase"));
    EXPECT_TRUE(colour.isInstanceOf("Object"));
    EXPECT_FALSE(base.isInstanceOf("ColorWin32"));
}
