// How the atlas hands out rectangles: never overlapping, given back ones serving textures that
// fit them, an emptied page starting afresh, a bound on the pages, and rectangles booked ahead
// (no GL needed).
#include "platform/d3d9/TextureAtlas.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using d3d9gl::AtlasSlot;
using d3d9gl::TextureAtlas;

bool overlap(const AtlasSlot& a, const AtlasSlot& b) {
    return a.page == b.page && a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

TEST(TextureAtlasTest, RectanglesHoldTheirTexturesWithinThePageAndNeverOverlap) {
    TextureAtlas atlas;
    std::vector<AtlasSlot> slots;
    const int sizes[][2] = {{70, 100}, {910, 400},   {70, 100}, {13, 7},  {800, 600},
                            {70, 400}, {1024, 1024}, {5, 300},  {300, 5}, {64, 64}};
    for (int round = 0; round < 3; ++round)
        for (const auto& size : sizes) {
            AtlasSlot slot = atlas.take(size[0], size[1]);
            ASSERT_TRUE(slot.valid()) << size[0] << "x" << size[1];
            EXPECT_GE(slot.width, size[0]);
            EXPECT_GE(slot.height, size[1]);
            EXPECT_LE(slot.x + slot.width, TextureAtlas::PageSide);
            EXPECT_LE(slot.y + slot.height, TextureAtlas::PageSide);
            for (const AtlasSlot& earlier : slots)
                EXPECT_FALSE(overlap(slot, earlier)) << size[0] << "x" << size[1] << " at "
                                                     << slot.page << ":" << slot.x << "," << slot.y;
            slots.push_back(slot);
        }
}

TEST(TextureAtlasTest, RefusesWhatIsTooLargeAndStopsAtItsPageBound) {
    TextureAtlas atlas;
    EXPECT_FALSE(atlas.take(TextureAtlas::LargestSide + 1, 4).valid());
    EXPECT_FALSE(atlas.take(4, TextureAtlas::LargestSide + 1).valid());
    EXPECT_FALSE(atlas.take(0, 4).valid());
    // Four of the largest fill a page; the bound comes after a few pages, not never.
    int taken = 0;
    while (taken < 1000 && atlas.take(TextureAtlas::LargestSide, TextureAtlas::LargestSide).valid())
        ++taken;
    EXPECT_GT(taken, 4);
    EXPECT_LT(taken, 1000);
}

TEST(TextureAtlasTest, GivenBackRectanglesServeTexturesThatFitThem) {
    TextureAtlas atlas;
    AtlasSlot keep = atlas.take(8, 8); // the page stays in use
    AtlasSlot card = atlas.take(70, 100);
    atlas.give(card);
    struct Case {
        int width, height;
        bool reused;
    };
    const Case cases[] = {
        {70, 100, true}, // the same size
        {64, 90, true},  // smaller, within twice its area
        {30, 40, false}, // far smaller: it would waste the rectangle
        {71, 100, false} // larger
    };
    for (const Case& c : cases) {
        AtlasSlot slot = atlas.take(c.width, c.height);
        EXPECT_EQ(slot.page == card.page && slot.x == card.x && slot.y == card.y, c.reused)
            << c.width << "x" << c.height;
        // Back again: whichever rectangle it was.
        atlas.give(slot);
    }
    atlas.give(keep);
}

TEST(TextureAtlasTest, APageWhoseRectanglesAreAllBackStartsEmpty) {
    TextureAtlas atlas;
    std::vector<AtlasSlot> slots;
    for (int i = 0; i < 30; ++i)
        slots.push_back(atlas.take(100 + i, 50 + i));
    for (const AtlasSlot& slot : slots)
        atlas.give(slot);
    // A size none of them had starts at the page's top-left again.
    AtlasSlot fresh = atlas.take(500, 500);
    EXPECT_EQ(fresh.page, 0);
    EXPECT_EQ(fresh.x, 0);
    EXPECT_EQ(fresh.y, 0);
}

TEST(TextureAtlasTest, BookedRectanglesServeTheirSizeAndThoseNotTakenComeBack) {
    TextureAtlas atlas;
    atlas.book(800, 600);
    atlas.book(390, 114);
    atlas.book(390, 114);
    atlas.book(TextureAtlas::LargestSide + 1, 4); // too large: not booked, and no harm
    // Textures drawn afterwards, in another order, find the rectangles booked for them: the
    // rows of the page were all taken before the first of them was drawn.
    AtlasSlot tile = atlas.take(390, 114);
    AtlasSlot background = atlas.take(800, 600);
    EXPECT_EQ(background.page, 0);
    EXPECT_EQ(background.x, 0);
    EXPECT_EQ(background.y, 0) << "booked first, placed first";
    EXPECT_EQ(tile.y, 600);
    AtlasSlot other = atlas.take(50, 50); // not booked: a rectangle of its own
    for (const AtlasSlot& slot : {tile, background})
        EXPECT_FALSE(overlap(other, slot));

    // The second tile's booking was not taken: it comes back, and serves like any given back.
    atlas.dropBookings();
    AtlasSlot later = atlas.take(390, 114);
    EXPECT_EQ(later.y, 600);
    EXPECT_EQ(later.x, tile.x == 0 ? 390 : 0) << "the booked rectangle beside the first tile";
    for (const AtlasSlot& slot : {tile, background, other, later})
        atlas.give(slot);
    AtlasSlot fresh = atlas.take(500, 500);
    EXPECT_EQ(fresh.x, 0);
    EXPECT_EQ(fresh.y, 0) << "every booking came back: the page starts empty";
}

} // namespace
