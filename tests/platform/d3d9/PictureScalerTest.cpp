// The processor's scaling of the full-screen picture: exact at its own size, smooth when
// enlarged, black bars, and a part of the screen scaled alone is what scaling all gives there.
#include "platform/d3d9/PictureScaler.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using d3d9gl::PictureScaler;
using winuser::ScreenFit;

std::vector<uint32_t> noise(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (uint32_t& p : pixels)
        p = 0xFF000000u | (random() & 0xFFFFFFu);
    return pixels;
}

std::vector<uint32_t> shown(const std::vector<uint32_t>& picture, const ScreenFit& fit, int width,
                            int height) {
    std::vector<uint32_t> screen(size_t(width) * size_t(height), 0x12345678u);
    PictureScaler::fillBars(screen.data(), width, width, height, fit);
    PictureScaler scaler;
    scaler.scale(picture.data(), fit.pictureWidth, fit, screen.data(), width, fit.placed);
    return screen;
}

TEST(PictureScalerTest, AtItsOwnSizeThePictureIsCopiedExactly) {
    const auto picture = noise(80, 60, 1);
    const ScreenFit fit = ScreenFit::of(80, 60, 80, 60);
    EXPECT_EQ(shown(picture, fit, 80, 60), picture);
}

TEST(PictureScalerTest, EnlargedPictureIsSmoothBetweenBlackBars) {
    // Left half black, right half white, on a screen twice as high and with room at the sides.
    std::vector<uint32_t> picture(8 * 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            picture[size_t(y) * 8 + size_t(x)] = x < 4 ? 0xFF000000u : 0xFFFFFFFFu;
    const ScreenFit fit = ScreenFit::of(8, 6, 24, 12);
    ASSERT_EQ(fit.placed.left, 4);
    ASSERT_EQ(fit.placed.right, 20);
    const auto screen = shown(picture, fit, 24, 12);
    for (int y = 0; y < 12; ++y) {
        const uint32_t* row = &screen[size_t(y) * 24];
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(row[x], 0xFF000000u) << "left bar " << x << "," << y;
        for (int x = 20; x < 24; ++x)
            EXPECT_EQ(row[x], 0xFF000000u) << "right bar " << x << "," << y;
        // The picture's edge columns keep their colours (no bar bleeds in) ...
        EXPECT_EQ(row[4], 0xFF000000u);
        EXPECT_EQ(row[19], 0xFFFFFFFFu);
        // ... and the step between the halves gets grey in between, rising steadily.
        const uint32_t left = row[11] & 0xFF, right = row[12] & 0xFF;
        EXPECT_GT(left, 0u);
        EXPECT_LT(right, 255u);
        EXPECT_LT(left, right);
        for (int x = 5; x < 20; ++x)
            EXPECT_LE(row[x - 1] & 0xFF, row[x] & 0xFF);
    }
}

TEST(PictureScalerTest, ScalingTheAreaOfAChangeAloneGivesTheWholeScaling) {
    const std::pair<int, int> screens[] = {{1280, 800}, {1366, 768}, {1920, 1080}, {640, 480},
                                           {1280, 1024}};
    std::mt19937 random(7);
    for (const auto& size : screens) {
        const int width = size.first, height = size.second;
        const ScreenFit fit = ScreenFit::of(800, 600, width, height);
        auto picture = noise(800, 600, 3);
        auto screen = shown(picture, fit, width, height);
        PictureScaler scaler;
        for (int change = 0; change < 6; ++change) {
            RECT r;
            r.left = LONG(random() % 790);
            r.top = LONG(random() % 590);
            r.right = r.left + 1 + LONG(random() % (800 - r.left));
            r.bottom = r.top + 1 + LONG(random() % (600 - r.top));
            if (change == 0)
                r = RECT{0, 0, 1, 1}; // a corner pixel, against the edge clamping
            const auto changedPicture = [&] {
                auto next = picture;
                for (LONG y = r.top; y < r.bottom; ++y)
                    for (LONG x = r.left; x < r.right; ++x)
                        next[size_t(y) * 800 + size_t(x)] ^= 0x00A5C3E1u;
                return next;
            }();
            const RECT area = fit.screenAreaOf(r);
            scaler.scale(changedPicture.data(), 800, fit, screen.data(), width, area);
            picture = changedPicture;
            ASSERT_EQ(screen, shown(picture, fit, width, height))
                << width << "x" << height << " change " << r.left << "," << r.top << "-"
                << r.right << "," << r.bottom;
        }
    }
}

} // namespace
