// The full-screen picture's placement on screens of many shapes, and the pointer's way back
// through it: the picture fills the screen's height or width, is centred, and a point over a bar
// lies outside the picture.
#include "platform/user/ScreenFit.h"

#include <gtest/gtest.h>

namespace {

using winuser::ScreenFit;

struct Placement {
    int screenWidth, screenHeight;
    RECT placed;
};

TEST(ScreenFitTest, PictureFillsHeightOrWidthCentredWithItsProportions) {
    const Placement table[] = {
        {800, 600, {0, 0, 800, 600}},        // the picture's own size: nothing scales
        {1024, 768, {0, 0, 1024, 768}},      // same proportions: no bars
        {1280, 800, {106, 0, 1173, 800}},    // wider: bars left and right
        {1920, 1080, {240, 0, 1680, 1080}},  //
        {1366, 768, {171, 0, 1195, 768}},    // odd width
        {1280, 1024, {0, 32, 1280, 992}},    // taller: bars above and below
        {801, 601, {0, 0, 801, 601}},        // odd both: rounding may not add a bar
        {640, 480, {0, 0, 640, 480}},        // smaller than the picture
        {3, 1000, {0, 499, 3, 501}},         // absurd, but the picture keeps a pixel or more
    };
    for (const Placement& row : table) {
        const ScreenFit fit = ScreenFit::of(800, 600, row.screenWidth, row.screenHeight);
        SCOPED_TRACE(testing::Message() << row.screenWidth << "x" << row.screenHeight);
        EXPECT_EQ(fit.placed.left, row.placed.left);
        EXPECT_EQ(fit.placed.top, row.placed.top);
        EXPECT_EQ(fit.placed.right, row.placed.right);
        EXPECT_EQ(fit.placed.bottom, row.placed.bottom);
        // Centred: the bars on either side differ by one pixel at most.
        EXPECT_LE(std::abs((row.screenWidth - fit.placed.right) - fit.placed.left), 1);
        EXPECT_LE(std::abs((row.screenHeight - fit.placed.bottom) - fit.placed.top), 1);
    }
}

struct Pointer {
    int screenWidth, screenHeight;
    POINT screen;
    POINT picture;
};

TEST(ScreenFitTest, PointerMapsThroughTheInverseAndBarsLieOutside) {
    const Pointer table[] = {
        // Corners of the picture on the screen give the picture's corners.
        {1280, 800, {106, 0}, {0, 0}},
        {1280, 800, {1172, 799}, {799, 599}},
        {1280, 800, {640, 400}, {400, 300}},
        // A bar's pixels lie just outside the picture, left and right.
        {1280, 800, {105, 400}, {-1, 300}},
        {1280, 800, {0, 0}, {-80, 0}},
        {1280, 800, {1173, 400}, {800, 300}},
        {1280, 800, {1279, 799}, {879, 599}},
        // The same without bars.
        {1024, 768, {0, 0}, {0, 0}},
        {1024, 768, {1023, 767}, {799, 599}},
        {1024, 768, {512, 384}, {400, 300}},
        // Bars above and below.
        {1280, 1024, {640, 31}, {400, -1}},
        {1280, 1024, {640, 32}, {400, 0}},
        {1280, 1024, {640, 991}, {400, 599}},
        {1280, 1024, {640, 992}, {400, 600}},
        // Unscaled, every point is itself.
        {800, 600, {0, 0}, {0, 0}},
        {800, 600, {799, 599}, {799, 599}},
        {800, 600, {-5, 650}, {-5, 650}},
        // Odd sizes.
        {1366, 768, {171, 0}, {0, 0}},
        {1366, 768, {1194, 767}, {799, 599}},
        {1366, 768, {170, 767}, {-1, 599}},
        {1366, 768, {1195, 0}, {800, 0}},
    };
    for (const Pointer& row : table) {
        const ScreenFit fit = ScreenFit::of(800, 600, row.screenWidth, row.screenHeight);
        const POINT mapped = fit.toPicture(row.screen);
        SCOPED_TRACE(testing::Message() << row.screenWidth << "x" << row.screenHeight << " at "
                                        << row.screen.x << "," << row.screen.y);
        EXPECT_EQ(mapped.x, row.picture.x);
        EXPECT_EQ(mapped.y, row.picture.y);
    }
}

TEST(ScreenFitTest, EveryPicturePixelIsReachedAndComesBackWhenEnlarged) {
    for (auto size : {std::make_pair(1280, 800), std::make_pair(1366, 768),
                      std::make_pair(1920, 1080), std::make_pair(1280, 1024),
                      std::make_pair(801, 601)}) {
        const ScreenFit fit = ScreenFit::of(800, 600, size.first, size.second);
        for (int y = 0; y < 600; y += 7)
            for (int x = 0; x < 800; ++x) {
                const POINT shown = fit.toScreen(POINT{x, y});
                const POINT back = fit.toPicture(shown);
                ASSERT_TRUE(back.x == x && back.y == y)
                    << size.first << "x" << size.second << ": " << x << "," << y;
            }
        // Every screen pixel of the placement shows a picture pixel, none of a bar does.
        for (int x = 0; x < size.first; ++x) {
            const LONG mapped = fit.toPicture(POINT{x, size.second / 2}).x;
            const bool inside = x >= fit.placed.left && x < fit.placed.right;
            ASSERT_EQ(mapped >= 0 && mapped < 800, inside) << x;
        }
    }
}

} // namespace
