// Dirty regions given to a present: clipped to the image, merged into a few rectangles that
// still cover every changed pixel, and read no further than the region data says it holds.
#include "platform/d3d9/DirtyRegion.h"
#include "platform/gdi/gdi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// Region data as GetRegionData lays it out: the header, then the rectangles.
std::vector<char> regionOf(const std::vector<RECT>& rectangles, DWORD declaredSize = ~0u) {
    std::vector<char> bytes(sizeof(RGNDATAHEADER) + rectangles.size() * sizeof(RECT) + 16);
    auto* data = reinterpret_cast<RGNDATA*>(bytes.data());
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = DWORD(rectangles.size());
    data->rdh.nRgnSize =
        declaredSize == ~0u ? DWORD(rectangles.size() * sizeof(RECT)) : declaredSize;
    if (!rectangles.empty())
        std::memcpy(data->Buffer, rectangles.data(), rectangles.size() * sizeof(RECT));
    return bytes;
}

const RGNDATA* asRegion(const std::vector<char>& bytes) {
    return reinterpret_cast<const RGNDATA*>(bytes.data());
}

bool covered(const std::vector<RECT>& merged, LONG x, LONG y) {
    for (const RECT& r : merged)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return true;
    return false;
}

TEST(DirtyRegionTest, NoRegionMeansAllAndAnEmptyOneNothing) {
    std::vector<RECT> rectangles = {RECT{1, 2, 3, 4}};
    EXPECT_FALSE(d3d9gl::dirtyRectangles(nullptr, 800, 600, &rectangles));
    EXPECT_TRUE(rectangles.empty());
    const auto empty = regionOf({});
    EXPECT_TRUE(d3d9gl::dirtyRectangles(asRegion(empty), 800, 600, &rectangles));
    EXPECT_TRUE(rectangles.empty());
    // Region data of another kind cannot be read: all of the image is shown.
    auto other = regionOf({RECT{0, 0, 10, 10}});
    reinterpret_cast<RGNDATA*>(other.data())->rdh.iType = 7;
    EXPECT_FALSE(d3d9gl::dirtyRectangles(asRegion(other), 800, 600, &rectangles));
}

TEST(DirtyRegionTest, RectanglesAreClippedToTheImageAndTheDeclaredSize) {
    std::vector<RECT> rectangles;
    const auto region =
        regionOf({RECT{-20, -5, 30, 40}, RECT{790, 590, 900, 700}, RECT{900, 0, 950, 10}});
    ASSERT_TRUE(d3d9gl::dirtyRectangles(asRegion(region), 800, 600, &rectangles));
    ASSERT_EQ(rectangles.size(), 2u); // the one outside the image is gone
    EXPECT_TRUE(covered(rectangles, 0, 0));
    EXPECT_TRUE(covered(rectangles, 799, 599));
    for (const RECT& r : rectangles) {
        EXPECT_GE(r.left, 0);
        EXPECT_GE(r.top, 0);
        EXPECT_LE(r.right, 800);
        EXPECT_LE(r.bottom, 600);
    }
    // A count larger than the rectangles the data says it holds: only those are read.
    const auto lying = regionOf({RECT{0, 0, 5, 5}, RECT{100, 100, 105, 105}}, sizeof(RECT));
    ASSERT_TRUE(d3d9gl::dirtyRectangles(asRegion(lying), 800, 600, &rectangles));
    ASSERT_EQ(rectangles.size(), 1u);
    EXPECT_EQ(rectangles[0].right, 5);
}

TEST(DirtyRegionTest, ManyPiecesMergeIntoAFewThatCoverThemAll) {
    std::mt19937 random(11);
    for (int round = 0; round < 20; ++round) {
        std::vector<RECT> pieces;
        const int count = 1 + int(random() % 300);
        for (int i = 0; i < count; ++i) {
            LONG x = LONG(random() % 780), y = LONG(random() % 580);
            pieces.push_back(RECT{x, y, x + 1 + LONG(random() % 20), y + 1 + LONG(random() % 20)});
        }
        std::vector<RECT> merged;
        ASSERT_TRUE(d3d9gl::dirtyRectangles(asRegion(regionOf(pieces)), 800, 600, &merged));
        EXPECT_LE(merged.size(), d3d9gl::dirtyRectangleLimit);
        for (const RECT& piece : pieces)
            for (LONG y = piece.top; y < piece.bottom; ++y)
                for (LONG x = piece.left; x < piece.right; ++x)
                    ASSERT_TRUE(covered(merged, x, y)) << x << "," << y;
    }
}

TEST(DirtyRegionTest, BandsOfOneShapeBecomeOneRectangleAndFarApartOnesStaySeparate) {
    // Two sprites far apart, each as a region cut into bands: what a region of two moving cards
    // looks like.
    std::vector<RECT> bands;
    for (LONG y = 100; y < 200; y += 10)
        bands.push_back(RECT{50, y, 120, y + 10});
    for (LONG y = 300; y < 420; y += 4)
        bands.push_back(RECT{600, y, 700, y + 4});
    std::vector<RECT> merged;
    ASSERT_TRUE(d3d9gl::dirtyRectangles(asRegion(regionOf(bands)), 800, 600, &merged));
    ASSERT_EQ(merged.size(), 2u);
    long long area = 0;
    for (const RECT& r : merged)
        area += (long long)(r.right - r.left) * (r.bottom - r.top);
    EXPECT_EQ(area, 70 * 100 + 100 * 120); // nothing more than the two shapes
}

} // namespace
