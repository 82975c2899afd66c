// The software blitters on 0xAARRGGBB buffers: one source pixel over one destination pixel per
// case, then clipping, shadows and fills on small grids.
#include "window/Blitters.h"

#include "window/FancyHelper.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Multipliers for one case, in the order red, green, blue, alpha. The case tables fill them with
// brace lists, so reordering the fields would silently change what the rows test.
struct Factors {
    int red, green, blue, alpha;
};

// A channel is multiplied by its factor and divided by 128, so 128 leaves it alone, 64 halves it
// and 256 doubles it: 0x80 at factor 64 gives 0x40.
const Factors kUnity = {128, 128, 128, 128};

// Runs one blit of a 1 x 1 source onto a 1 x 1 destination.
uint32_t blitOne(bool add, uint32_t source, uint32_t destination, Factors f,
                 bool destinationAlpha) {
    // A fresh block per call keeps the cases independent and lets the loops below repeat a blit
    // just to print its result. What is not set here, the shadow included, stays at the block's
    // defaults.
    window::FancyHelper block;
    block.red = f.red;
    block.green = f.green;
    block.blue = f.blue;
    block.alpha = f.alpha;
    // The block only points at the parameter, which lives until the blit has returned.
    block.pixels = &source;
    block.width = block.height = block.stride = 1;
    uint32_t out = destination;
    util::Rectangle clip(0, 0, 1, 1);
    if (add)
        window::addImage(clip, &out, 1, 1, &block, 0, 0, destinationAlpha);
    else
        window::blendImage(clip, &out, 1, 1, &block, 0, 0, destinationAlpha);
    return out;
}

} // namespace

// A mixed channel moves from the destination towards the source by (source - destination) x a >>
// 8, and the shift rounds a negative difference down. In the half mix red is 0 + (255 x 128 >> 8)
// = 127 and blue is 255 + (-255 x 128 >> 8) = 255 - 128 = 127. On the unity path without
// destination alpha the alpha byte is mixed too: 255 + (-127 x 128 >> 8) = 191, or 0xBF. The alpha
// factor row instead keeps 0xFF.
TEST(Blitters, BlendOnePixel) {
    struct Case {
        const char* what;
        uint32_t source, destination;
        Factors factors;
        // When true, the destination's own alpha counts: at 0 the source is taken whole, without
        // modulation, and at 0x80 the colours are weighted by the source's share of the resulting
        // alpha. Half red over half blue gives alpha 191, of which the source holds 128, so red
        // comes out near two thirds, 0xAA.
        bool destinationAlpha;
        uint32_t expected;
    };
    // Two rows depend on the order of steps. Alpha 0x80 at factor 256 becomes 256, which counts as
    // opaque, so the pixel is copied with its original alpha byte. In the translucent modulated
    // row the doubled blue, 510, is mixed before it is capped: 510 x 128 >> 8 = 255, where capping
    // first would give 127.
    const Case cases[] = {
        // Destination without alpha, factors at unity (fast path).
        {"opaque copies", 0xFF112233, 0xFF445566, kUnity, false, 0xFF112233},
        {"transparent skips", 0x00112233, 0xFF445566, kUnity, false, 0xFF445566},
        {"half mixes all four channels", 0x80FF0000, 0xFF0000FF, kUnity, false, 0xBF7F007F},
        // Alpha factor 64: a = 64, red 0 + (255 x 64 >> 8), blue 255 + (-255 x 64 >> 8).
        {"alpha factor", 0x80FF0000, 0xFF0000FF, {128, 128, 128, 64}, false, 0xFF3F00BF},
        {"alpha factor 0 draws nothing",
         0xFFFFFFFF,
         0xFF000000,
         {128, 128, 128, 0},
         false,
         0xFF000000},
        {"alpha factor above unity copies",
         0x80102030,
         0xFF000000,
         {128, 128, 128, 256},
         false,
         0x80102030},
        // Modulation: red halved, blue doubled (capped).
        {"modulated opaque", 0xFF80A0C0, 0xFF000000, {64, 128, 256, 128}, false, 0xFF40A0FF},
        {"modulated translucent", 0x80FF00FF, 0xFF000000, {64, 128, 256, 128}, false, 0xFF3F00FF},
        // Destination with alpha.
        {"empty destination takes the source", 0x80123456, 0x00FFFFFF, kUnity, true, 0x80123456},
        {"opaque destination blends", 0x80FF0000, 0xFF0000FF, kUnity, true, 0xFF7F007F},
        {"translucent over translucent", 0x80FF0000, 0x800000FF, kUnity, true, 0xBFAA0055},
        {"opaque source over translucent", 0xFF010203, 0x80FFFFFF, kUnity, true, 0xFF010203},
        {"factor path, empty destination unmodulated",
         0x80FF0000,
         0x00000000,
         {64, 128, 128, 128},
         true,
         0x80FF0000},
        {"factor path, opaque destination",
         0x80FF0000,
         0xFF000000,
         {128, 128, 128, 64},
         true,
         0xFF3F0000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(blitOne(false, c.source, c.destination, c.factors, c.destinationAlpha),
                  c.expected)
            << c.what << std::hex << " got 0x"
            << blitOne(false, c.source, c.destination, c.factors, c.destinationAlpha);
}

// Adding scales the source by its effective alpha, adds it to the destination and caps the sum at
// 0xFF, leaving the alpha of an opaque destination at 0xFF. In the modulated half row red is 128 x
// 64 / 128 = 64, then halved to 32, or 0x20.
TEST(Blitters, AddOnePixel) {
    struct Case {
        const char* what;
        uint32_t source, destination;
        Factors factors;
        bool destinationAlpha;
        uint32_t expected;
    };
    const Case cases[] = {
        {"opaque adds and saturates", 0xFF808080, 0xFF90A010, kUnity, false, 0xFFFFFF90},
        {"half adds half", 0x80804020, 0xFF000000, kUnity, false, 0xFF402010},
        {"transparent leaves", 0x00FFFFFF, 0xFF102030, kUnity, false, 0xFF102030},
        {"alpha factor 0 leaves", 0xFFFFFFFF, 0xFF102030, {128, 128, 128, 0}, false, 0xFF102030},
        {"modulated opaque", 0xFF808080, 0xFF000000, {64, 128, 256, 128}, false, 0xFF4080FF},
        {"modulated half", 0x80808080, 0xFF000000, {64, 128, 256, 128}, false, 0xFF204080},
        {"empty destination takes the source", 0x80123456, 0x00000000, kUnity, true, 0x80123456},
    };
    for (const Case& c : cases)
        EXPECT_EQ(blitOne(true, c.source, c.destination, c.factors, c.destinationAlpha), c.expected)
            << c.what << std::hex << " got 0x"
            << blitOne(true, c.source, c.destination, c.factors, c.destinationAlpha);
}

// The colours are the numbers 1 to 6 in the low byte, so the result shows which source pixel
// landed where. When the position is negative, the source must be entered further in rather than
// shifted: at (-1, -1) its first row and column drop out and pixel 5 lands in the corner.
TEST(Blitters, SourcePlacedAndCutToClipAndDestination) {
    // A 3 x 2 opaque source onto a 5 x 4 destination.
    const uint32_t source[6] = {0xFF000001, 0xFF000002, 0xFF000003,
                                0xFF000004, 0xFF000005, 0xFF000006};
    window::FancyHelper block;
    block.pixels = source;
    block.width = 3;
    block.height = 2;
    block.stride = 3;
    struct Case {
        const char* what;
        // Given as x, y, width, height: {2, 0, 1, 4} leaves just column 2 open.
        util::Rectangle clip;
        int x, y;
        const char* expected; // digit = source pixel index + 1, '.' untouched
    };
    const Case cases[] = {
        {"inside",
         {0, 0, 5, 4},
         1,
         1,
         "....."
         ".123."
         ".456."
         "....."},
        {"left and above",
         {0, 0, 5, 4},
         -1,
         -1,
         "56..."
         "....."
         "....."
         "....."},
        {"right and below",
         {0, 0, 5, 4},
         3,
         3,
         "....."
         "....."
         "....."
         "...12"},
        {"clipped by the rectangle",
         {2, 0, 1, 4},
         1,
         1,
         "....."
         "..2.."
         "..5.."
         "....."},
        {"clip beyond the buffer",
         {-10, -10, 100, 100},
         2,
         0,
         "..123"
         "..456"
         "....."
         "....."},
        {"outside the clip",
         {0, 0, 2, 2},
         3,
         2,
         "....."
         "....."
         "....."
         "....."},
        {"outside the buffer",
         {0, 0, 5, 4},
         5,
         0,
         "....."
         "....."
         "....."
         "....."},
    };
    for (const Case& c : cases) {
        // The opaque black background differs from all six source pixels, so an untouched cell
        // can't be mistaken for a drawn one.
        std::vector<uint32_t> destination(20, 0xFF000000);
        window::blendImage(c.clip, destination.data(), 5, 4, &block, c.x, c.y, false);
        std::string grid;
        for (uint32_t p : destination)
            grid += p == 0xFF000000 ? '.' : char('0' + (p & 0xFF));
        EXPECT_EQ(grid, c.expected) << c.what;
    }
}

// In the 2 x 2 buffer, index 3 is the pixel at (1, 1), where the offset puts the shadow of the
// source at (0, 0). Index 1 lies under neither and must keep its grey.
TEST(Blitters, DropShadowDarkensUnderTheSourceFirst) {
    const uint32_t source[1] = {0xFF0000FF};
    window::FancyHelper block;
    block.pixels = source;
    block.width = block.height = block.stride = 1;
    block.shadow = true;
    block.shadowDx = 1;
    block.shadowDy = 1;
    std::vector<uint32_t> destination(4, 0xFF808080);
    window::blendImage(util::Rectangle(0, 0, 2, 2), destination.data(), 2, 2, &block, 0, 0, false);
    EXPECT_EQ(destination[0], 0xFF0000FFu);
    EXPECT_EQ(destination[1], 0xFF808080u);
    // s = (255 x 128) >> 8 = 127; 128 - (128 x 127 >> 8) = 65.
    EXPECT_EQ(destination[3], 0xFF414141u);

    block.alpha = 0; // nothing, shadow included
    std::vector<uint32_t> untouched(4, 0xFF808080);
    window::blendImage(util::Rectangle(0, 0, 2, 2), untouched.data(), 2, 2, &block, 0, 0, false);
    // Called directly as well, so that the zero alpha factor is checked in the shadow routine
    // itself and not just through the blit.
    window::dropShadow(util::Rectangle(0, 0, 2, 2), &block, untouched.data(), 2, 2, 1, 1);
    EXPECT_EQ(untouched, std::vector<uint32_t>(4, 0xFF808080));
}

// The solid fill writes the colour as given, alpha byte included, without mixing. The rectangle at
// (2, 1) runs past the 4 x 3 buffer and is cut to columns 2 and 3 of rows 1 and 2.
TEST(Blitters, FillsClipToTheBuffer) {
    std::vector<uint32_t> pixels(12, 0xFF000000);
    window::fillSolid(util::Rectangle(2, 1, 10, 10), 0x12345678, pixels.data(), 4, 3);
    const std::vector<uint32_t> solid = {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000,
                                         0xFF000000, 0xFF000000, 0x12345678, 0x12345678,
                                         0xFF000000, 0xFF000000, 0x12345678, 0x12345678};
    EXPECT_EQ(pixels, solid);

    std::vector<uint32_t> blended(4, 0x00FF0000);
    // Starting at -1 with size 2, the rectangle covers just the first pixel. Its red falls to 127
    // and its blue rises to 127, and the result is opaque although the destination's alpha was 0.
    window::fillBlended(util::Rectangle(-1, -1, 2, 2), 0x800000FF, blended.data(), 2, 2);
    EXPECT_EQ(blended[0], 0xFF7F007Fu);
    EXPECT_EQ(blended[1], 0x00FF0000u);
    window::fillBlended(util::Rectangle(0, 0, 2, 2), 0x00FFFFFF, blended.data(), 2, 2);
    EXPECT_EQ(blended[3], 0x00FF0000u); // alpha 0 fills nothing
}

// The result is packed with alpha 0xFF. The default factors return the colour unchanged; at 256
// the channels double, so 200 is capped at 255 while 100 becomes 200.
TEST(Blitters, ScaleColor) {
    window::FancyHelper block;
    EXPECT_EQ(window::scaleColor(&block, 200, 100, 50), 0xFFC86432u);
    block.red = block.green = block.blue = 256;
    EXPECT_EQ(window::scaleColor(&block, 200, 100, 50), 0xFFFFC864u);
    // A negative factor must end at 0 for its channel, since a negative product packed as it is
    // would spill into the neighbouring bits.
    block.red = -5;
    EXPECT_EQ(window::scaleColor(&block, 200, 100, 50) & 0x00FF0000u, 0u);
}
