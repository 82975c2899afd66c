// util::Rectangle: containment edges, intersection, hashing and equality.
#include "util/Rectangle.h"

#include <gtest/gtest.h>

namespace {

// The rectangle is 5 wide and 4 high from (10, 20), so x runs from 10 to 14 and y from 20 to 23.
// The point (14, 23) is the last one inside, while 10 + 5 = 15 and 20 + 4 = 24 are the first
// values outside.
TEST(Rectangle, ContainsExcludesTheRightAndBottomEdges) {
    util::Rectangle r(10, 20, 5, 4);
    struct Case {
        int x, y;
        bool inside;
    } cases[] = {{10, 20, true}, {14, 23, true},  {15, 20, false}, {10, 24, false},
                 {9, 20, false}, {10, 19, false}, {12, 22, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.inside, r.contains(c.x, c.y)) << c.x << "," << c.y;
    }
    EXPECT_FALSE(util::Rectangle(0, 0, 0, 5).contains(0, 0)) << "no width, no inside";
}

// A shared area starts at the larger left and top and ends at the smaller right and bottom. In the
// negative case, x runs from max(-10, 0) = 0 to min(5, 30) = 5 and y from max(-10, -20) = -10 to
// min(5, -5) = -5, which gives 5 by 5. Rectangles that only touch collapse to all zeros.
TEST(Rectangle, Intersections) {
    struct Case {
        const char* name;
        util::Rectangle a, b, expected;
    } cases[] = {
        {"overlap", {0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {"contained", {0, 0, 100, 100}, {10, 20, 30, 40}, {10, 20, 30, 40}},
        {"containing", {10, 20, 30, 40}, {0, 0, 100, 100}, {10, 20, 30, 40}},
        {"touching sideways", {0, 0, 10, 10}, {10, 0, 10, 10}, {0, 0, 0, 0}},
        {"touching below", {0, 0, 10, 10}, {0, 10, 10, 10}, {0, 0, 0, 0}},
        {"apart", {0, 0, 10, 10}, {50, 50, 1, 1}, {0, 0, 0, 0}},
        {"negative coordinates", {-10, -10, 15, 15}, {0, -20, 30, 15}, {0, -10, 5, 5}},
        {"empty other inside keeps its place", {0, 0, 10, 10}, {5, 5, 0, 0}, {5, 5, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // intersect overwrites the object it is called on, so the test works on a copy of the
        // constant table entry.
        util::Rectangle r(c.a);
        r.intersect(c.b);
        EXPECT_TRUE(r.equals(c.expected)) << r.x << "," << r.y << "," << r.width << "," << r.height;
    }
}

TEST(Rectangle, HashCodeWrapsIn32Bits) {
    EXPECT_EQ(((1 * 256 + 2) * 256 + 3) * 256 + 4, util::Rectangle(1, 2, 3, 4).hashCode());
    // Shifting x = 0x1FF left by 24 bits keeps only its low byte, 0xFF, at the top. The width
    // lands 8 bits up and the height is added unshifted.
    EXPECT_EQ(int(0xFF000000u) + (600 + (800 << 8)), util::Rectangle(0x1FF, 0, 800, 600).hashCode())
        << "x shifted out past 32 bits";
    EXPECT_EQ(-1, util::Rectangle(0, 0, 0, -1).hashCode());
}

TEST(Rectangle, EqualityByFieldsOnlyForRectangles) {
    util::Rectangle a(1, 2, 3, 4), b(1, 2, 3, 4), c(1, 2, 3, 5);
    EXPECT_TRUE(a.equals(a));
    EXPECT_TRUE(a.equals(b));
    EXPECT_FALSE(a.equals(c));
    // The cast picks the overload for a plain Object at compile time, so b is unequal here
    // although its fields match those of a.
    EXPECT_FALSE(a.equals(static_cast<const lang::Object*>(&b)))
        << "the inherited test is identity";
    EXPECT_TRUE(a.isInstanceOf("Rectangle"));
    EXPECT_TRUE(a.isInstanceOf("Object"));
    EXPECT_FALSE(a.isInstanceOf("Point"));
    b.setBounds(c);
    EXPECT_TRUE(b.equals(c));
}

} // namespace
