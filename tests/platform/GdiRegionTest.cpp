// Regions of the drawing stand-in: combinations, offsets and queries as tables, checked through the
// public calls (GetRegionData gives the banded rectangle list), plus a pixel-grid cross-check.
#include "platform/gdi/gdi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

// Found by argument lookup from inside std and gtest, so at global scope, with internal linkage.
static bool operator==(const RECT& a, const RECT& b) {
    // RECT has no equality of its own; with this one EXPECT_EQ can compare single rectangles and,
    // through std::vector, whole lists.
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

static std::ostream& operator<<(std::ostream& out, const RECT& r) {
    // Lets gtest print a failing rectangle as (left,top,right,bottom) instead of raw bytes.
    return out << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

namespace {

using Rects = std::vector<RECT>;

// A region made by uniting the given rectangles one after the other.
HRGN makeRegion(const Rects& rects) {
    // Starting from an empty region means that an empty list gives an empty region. Because the
    // pieces are united, the input may overlap, touch or come in any order, and the result is
    // still in banded form.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    for (const RECT& rect : rects) {
        HRGN piece = CreateRectRgnIndirect(&rect);
        CombineRgn(region, region, piece, RGN_OR);
        // The union is already stored in the region, so the piece can go at once.
        DeleteObject(piece);
    }
    // The caller owns the returned handle and has to delete it.
    return region;
}

// Reads a region back in two calls: the first, without a buffer, gives the size in bytes, and the
// second fills a buffer of that size. An empty region yields just the header, hence an empty list.
Rects rectsOf(HRGN region) {
    DWORD size = GetRegionData(region, 0, nullptr);
    std::vector<uint8_t> bytes(size);
    RGNDATA* data = reinterpret_cast<RGNDATA*>(bytes.data());
    EXPECT_EQ(size, GetRegionData(region, size, data));
    // The rectangles follow the header as an array of nCount entries, in the region's own order,
    // which the tests compare as well.
    const RECT* first = reinterpret_cast<const RECT*>(data->Buffer);
    return Rects(first, first + data->rdh.nCount);
}

// The expected rectangles must be listed by rows from top to bottom and from left to right within
// a row, because the lists are compared in order. The complexity is the value CombineRgn has to
// return.
struct CombineCase {
    const char* name;
    Rects first;
    Rects second;
    int mode;
    Rects expected;
    int complexity;
};

TEST(GdiRegion, CombinationsGiveBandedRectangles) {
    // A row is cut wherever the set of covered columns changes. In "or overlapping" the edges at 5
    // and 10 give three rows: 0 to 10 wide, then 0 to 15, then 5 to 15. In "or filling a notch"
    // both rows end up 0 to 10 wide, so they join into one rectangle. In "diff punches a hole" the
    // middle row splits into a left and a right part, which makes four rectangles in all.
    const CombineCase cases[] = {
        {"or disjoint in one row",
         {{0, 0, 10, 10}},
         {{20, 0, 30, 10}},
         RGN_OR,
         {{0, 0, 10, 10}, {20, 0, 30, 10}},
         COMPLEXREGION},
        {"or touching sideways merges",
         {{0, 0, 10, 10}},
         {{10, 0, 20, 10}},
         RGN_OR,
         {{0, 0, 20, 10}},
         SIMPLEREGION},
        {"or touching below coalesces",
         {{0, 0, 10, 10}},
         {{0, 10, 10, 20}},
         RGN_OR,
         {{0, 0, 10, 20}},
         SIMPLEREGION},
        {"or with a gap stays two rows",
         {{0, 0, 10, 10}},
         {{0, 20, 10, 30}},
         RGN_OR,
         {{0, 0, 10, 10}, {0, 20, 10, 30}},
         COMPLEXREGION},
        {"or overlapping",
         {{0, 0, 10, 10}},
         {{5, 5, 15, 15}},
         RGN_OR,
         {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}},
         COMPLEXREGION},
        {"or contained",
         {{0, 0, 20, 20}},
         {{5, 5, 10, 10}},
         RGN_OR,
         {{0, 0, 20, 20}},
         SIMPLEREGION},
        {"or cross",
         {{10, 0, 20, 30}},
         {{0, 10, 30, 20}},
         RGN_OR,
         {{10, 0, 20, 10}, {0, 10, 30, 20}, {10, 20, 20, 30}},
         COMPLEXREGION},
        {"or with empty", {{0, 0, 10, 10}}, {}, RGN_OR, {{0, 0, 10, 10}}, SIMPLEREGION},
        {"or filling a notch",
         {{0, 0, 10, 5}, {0, 5, 5, 10}},
         {{5, 5, 10, 10}},
         RGN_OR,
         {{0, 0, 10, 10}},
         SIMPLEREGION},
        {"and overlapping",
         {{0, 0, 10, 10}},
         {{5, 5, 15, 15}},
         RGN_AND,
         {{5, 5, 10, 10}},
         SIMPLEREGION},
        {"and touching is empty", {{0, 0, 10, 10}}, {{10, 0, 20, 10}}, RGN_AND, {}, NULLREGION},
        {"and disjoint is empty", {{0, 0, 10, 10}}, {{50, 50, 60, 60}}, RGN_AND, {}, NULLREGION},
        {"and cross",
         {{10, 0, 20, 30}},
         {{0, 10, 30, 20}},
         RGN_AND,
         {{10, 10, 20, 20}},
         SIMPLEREGION},
        {"and L shape with a rectangle",
         {{0, 0, 10, 5}, {0, 5, 20, 10}},
         {{5, 0, 15, 10}},
         RGN_AND,
         {{5, 0, 10, 5}, {5, 5, 15, 10}},
         COMPLEXREGION},
        {"and two rows with a column",
         {{0, 0, 30, 10}, {0, 20, 30, 30}},
         {{10, 0, 20, 30}},
         RGN_AND,
         {{10, 0, 20, 10}, {10, 20, 20, 30}},
         COMPLEXREGION},
        {"diff punches a hole",
         {{0, 0, 30, 30}},
         {{10, 10, 20, 20}},
         RGN_DIFF,
         {{0, 0, 30, 10}, {0, 10, 10, 20}, {20, 10, 30, 20}, {0, 20, 30, 30}},
         COMPLEXREGION},
        {"diff of itself is empty", {{0, 0, 10, 10}}, {{0, 0, 10, 10}}, RGN_DIFF, {}, NULLREGION},
        {"diff cuts a side",
         {{0, 0, 20, 10}},
         {{10, -5, 30, 15}},
         RGN_DIFF,
         {{0, 0, 10, 10}},
         SIMPLEREGION},
        {"xor overlapping sideways",
         {{0, 0, 10, 10}},
         {{5, 0, 15, 10}},
         RGN_XOR,
         {{0, 0, 5, 10}, {10, 0, 15, 10}},
         COMPLEXREGION},
        {"copy ignores the second",
         {{0, 0, 10, 10}, {20, 20, 30, 30}},
         {{5, 5, 6, 6}},
         RGN_COPY,
         {{0, 0, 10, 10}, {20, 20, 30, 30}},
         COMPLEXREGION},
    };
    for (const CombineCase& c : cases) {
        SCOPED_TRACE(c.name);
        HRGN first = makeRegion(c.first);
        HRGN second = makeRegion(c.second);
        HRGN result = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(c.complexity, CombineRgn(result, first, second, c.mode));
        EXPECT_EQ(c.expected, rectsOf(result));
        // The destination may also be the first source.
        EXPECT_EQ(c.complexity, CombineRgn(first, first, second, c.mode));
        EXPECT_EQ(c.expected, rectsOf(first));
        DeleteObject(first);
        DeleteObject(second);
        DeleteObject(result);
    }
}

TEST(GdiRegion, MadeFromCornersInAnyOrder) {
    // Corners are sorted on each axis before use, so (5,7) to (1,2) is the same region as (1,2) to
    // (5,7). Without width or height the region is empty: its list has no entries, not one
    // rectangle of zero size.
    struct Case {
        const char* name;
        RECT corners;
        Rects expected;
    } cases[] = {
        {"ordered", {1, 2, 5, 7}, {{1, 2, 5, 7}}},
        {"swapped corners", {5, 7, 1, 2}, {{1, 2, 5, 7}}},
        {"no width", {3, 0, 3, 10}, {}},
        {"no height", {0, 4, 10, 4}, {}},
        {"negative coordinates", {-10, -20, -5, -1}, {{-10, -20, -5, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HRGN region =
            CreateRectRgn(c.corners.left, c.corners.top, c.corners.right, c.corners.bottom);
        EXPECT_EQ(c.expected, rectsOf(region));
        DeleteObject(region);
    }
}

TEST(GdiRegion, OffsetsMoveEveryRectangle) {
    // In the last case the right edge would become 10 + INT32_MAX - 5, which is 5 past the largest
    // coordinate. The call answers ERROR and must leave the region where it was, with no edge
    // moved.
    struct Case {
        const char* name;
        Rects region;
        int dx, dy;
        int answer;
        Rects expected;
    } cases[] = {
        {"right and down",
         {{0, 0, 10, 10}, {20, 0, 30, 10}},
         5,
         7,
         COMPLEXREGION,
         {{5, 7, 15, 17}, {25, 7, 35, 17}}},
        {"left and up past zero", {{0, 0, 10, 10}}, -15, -3, SIMPLEREGION, {{-15, -3, -5, 7}}},
        {"empty stays empty", {}, 4, 4, NULLREGION, {}},
        {"past the coordinate range fails unchanged",
         {{0, 0, 10, 10}},
         INT32_MAX - 5,
         0,
         ERROR,
         {{0, 0, 10, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HRGN region = makeRegion(c.region);
        EXPECT_EQ(c.answer, OffsetRgn(region, c.dx, c.dy));
        EXPECT_EQ(c.expected, rectsOf(region));
        DeleteObject(region);
    }
}

TEST(GdiRegion, PointAndRectangleQueriesOnARegionWithAHole) {
    // A 30x30 square with a 10x10 hole in its middle.
    HRGN square = CreateRectRgn(0, 0, 30, 30);
    HRGN hole = CreateRectRgn(10, 10, 20, 20);
    CombineRgn(square, square, hole, RGN_DIFF);
    // A rectangle counts as inside when it shares at least one pixel with the region. Columns 5 to
    // 9 of (5,12,11,13) lie left of the hole, so that is TRUE, while (30,0,40,10) starts on the
    // exclusive right edge and is FALSE. The swapped corners (11,5,5,11) are read as (5,5,11,11).
    struct RectCase {
        const char* name;
        RECT rect;
        BOOL expected;
    } rects[] = {
        {"inside the hole", {12, 12, 18, 18}, FALSE},
        {"the hole exactly", {10, 10, 20, 20}, FALSE},
        {"crossing the hole edge", {5, 12, 11, 13}, TRUE},
        {"touching the outer edge", {30, 0, 40, 10}, FALSE},
        {"overlapping the outer edge", {29, 29, 40, 40}, TRUE},
        {"corners swapped", {11, 5, 5, 11}, TRUE},
        {"no width", {5, 5, 5, 20}, FALSE},
    };
    for (const RectCase& c : rects) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, RectInRegion(square, &c.rect));
    }
    // The points sit on both sides of each kind of edge. Left and top edges belong to a rectangle,
    // right and bottom ones do not: (29,29) is in and (30,5) is out. For the hole the same rule
    // makes (10,10) a hole pixel and (20,15) a solid one again.
    struct PointCase {
        int x, y;
        BOOL expected;
    } points[] = {{0, 0, TRUE},    {29, 29, TRUE},  {30, 5, FALSE}, {5, 30, FALSE},
                  {15, 15, FALSE}, {10, 10, FALSE}, {9, 10, TRUE},  {20, 15, TRUE}};
    for (const PointCase& c : points) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(c.expected, PtInRegion(square, c.x, c.y));
    }
    RECT box{};
    // The bounding box takes no notice of the hole; only the returned complexity hints at it.
    EXPECT_EQ(COMPLEXREGION, GetRgnBox(square, &box));
    EXPECT_EQ((RECT{0, 0, 30, 30}), box);
    DeleteObject(square);
    DeleteObject(hole);
}

TEST(GdiRegion, RegionDataHeaderAndSizes) {
    HRGN region = makeRegion({{0, 0, 10, 10}, {20, 5, 30, 15}});
    DWORD needed = GetRegionData(region, 0, nullptr);
    // The rows split at 5 and 10: (0,0,10,5) (0,5,10,10)+(20,5,30,10) (20,10,30,15).
    ASSERT_EQ(sizeof(RGNDATAHEADER) + 4 * sizeof(RECT), needed);
    // Eight spare bytes, so that one buffer serves for both the call that is a byte short and the
    // one with room to spare.
    std::vector<uint8_t> bytes(needed + 8);
    RGNDATA* data = reinterpret_cast<RGNDATA*>(bytes.data());
    EXPECT_EQ(0u, GetRegionData(region, needed - 1, data)) << "a short buffer is refused";
    // Given a buffer larger than needed, the call returns the size it was passed, not the size it
    // used.
    EXPECT_EQ(needed + 8, GetRegionData(region, needed + 8, data));
    EXPECT_EQ(32u, data->rdh.dwSize);
    EXPECT_EQ(DWORD(RDH_RECTANGLES), data->rdh.iType);
    EXPECT_EQ(4u, data->rdh.nCount);
    // Counts the bytes of the rectangles alone, 4 * 16 = 64, without the 32 bytes of the header.
    EXPECT_EQ(4 * sizeof(RECT), data->rdh.nRgnSize);
    EXPECT_EQ((RECT{0, 0, 30, 15}), data->rdh.rcBound);
    EXPECT_EQ((Rects{{0, 0, 10, 5}, {0, 5, 10, 10}, {20, 5, 30, 10}, {20, 10, 30, 15}}),
              rectsOf(region));
    DeleteObject(region);

    HRGN empty = CreateRectRgn(0, 0, 0, 0);
    // Even an empty region needs room for the header.
    EXPECT_EQ(sizeof(RGNDATAHEADER), GetRegionData(empty, 0, nullptr));
    // Filled with other values first, so the zeros checked below must have been written by
    // GetRgnBox.
    RECT box{1, 2, 3, 4};
    EXPECT_EQ(NULLREGION, GetRgnBox(empty, &box));
    EXPECT_EQ((RECT{0, 0, 0, 0}), box);
    DeleteObject(empty);
}

TEST(GdiRegion, StaleAndForeignHandlesFailCleanly) {
    HRGN region = CreateRectRgn(0, 0, 10, 10);
    HRGN other = CreateRectRgn(0, 0, 5, 5);
    EXPECT_EQ(DWORD(OBJ_REGION), GetObjectType(region));
    EXPECT_EQ(TRUE, DeleteObject(region));
    EXPECT_EQ(FALSE, DeleteObject(region)) << "a second delete";
    EXPECT_EQ(0u, GetObjectType(region));
    RECT rect{0, 0, 5, 5};
    int local = 0;
    // The address of a local variable: not null, but never handed out as a region handle, so the
    // calls must turn it down without treating the memory behind it as a region.
    HRGN foreign = reinterpret_cast<HRGN>(&local);
    // Each call gets a deleted, a foreign and a null handle in turn. The test creates no object
    // between the delete and this loop, so the stale handle has not been given to a new region
    // here.
    for (HRGN bad : {region, foreign, HRGN(nullptr)}) {
        EXPECT_EQ(ERROR, CombineRgn(bad, other, other, RGN_OR));
        // Here the bad handle is a source and the destination is valid. The destination must keep
        // its contents, which the last comparison of the test confirms.
        EXPECT_EQ(ERROR, CombineRgn(other, bad, other, RGN_AND));
        EXPECT_EQ(ERROR, OffsetRgn(bad, 1, 1));
        EXPECT_EQ(FALSE, RectInRegion(bad, &rect));
        EXPECT_EQ(FALSE, PtInRegion(bad, 1, 1));
        EXPECT_EQ(ERROR, GetRgnBox(bad, &rect));
        EXPECT_EQ(0u, GetRegionData(bad, 0, nullptr));
    }
    EXPECT_EQ(ERROR, CombineRgn(other, other, other, 99)) << "an unknown mode";
    // Covers both the unknown mode and the failed calls in the loop: none of them may have changed
    // this region.
    EXPECT_EQ((Rects{{0, 0, 5, 5}}), rectsOf(other));
    DeleteObject(other);
}

// Every mode on many small overlapping rectangle sets agrees pixel by pixel with the same boolean
// operation on a grid, and the result keeps the banded form: rows disjoint and sorted, no two
// rectangles of a row touching, and no row directly below an identical one.
TEST(GdiRegion, AgreesWithAPixelGridAndKeepsBandedForm) {
    const int size = 24;
    // The fixed seed makes each run use the same rectangles, so a round named in a failure message
    // can be repeated. Adding or reordering calls to next changes the sets that follow.
    uint32_t state = 12345;
    // A linear congruential generator that relies on unsigned wrap-around. The result comes from
    // the upper 16 bits because the low bits of such a generator repeat after short periods; it
    // lies from 0 to limit - 1.
    auto next = [&state](int limit) {
        state = state * 1103515245u + 12345u;
        return int((state >> 16) % uint32_t(limit));
    };
    // Gives one to four rectangles with corners from 0 to 23 and sides from 1 to 10, so none is
    // empty and no right or bottom edge goes past 33.
    auto randomRects = [&]() {
        Rects rects;
        int count = 1 + next(4);
        for (int i = 0; i < count; ++i) {
            int left = next(size), top = next(size);
            rects.push_back({left, top, left + 1 + next(10), top + 1 + next(10)});
        }
        return rects;
    };
    // The reference answer, taken straight from the raw rectangles without any region call.
    // Overlapping input does no harm, since one hit is enough; the right and bottom edges are
    // exclusive as in GDI.
    auto covered = [](const Rects& rects, int x, int y) {
        for (const RECT& r : rects) {
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
                return true;
            }
        }
        return false;
    };
    for (int round = 0; round < 200; ++round) {
        Rects a = randomRects(), b = randomRects();
        HRGN first = makeRegion(a), second = makeRegion(b);
        // Counts on the five modes having consecutive values from RGN_AND to RGN_COPY.
        for (int mode = RGN_AND; mode <= RGN_COPY; ++mode) {
            HRGN result = CreateRectRgn(0, 0, 0, 0);
            CombineRgn(result, first, second, mode);
            Rects got = rectsOf(result);
            // Runs from -1 to 35, while the input stays within 0 to 33, so stray coverage just
            // outside the rectangles is caught too.
            for (int y = -1; y < size + 12; ++y) {
                for (int x = -1; x < size + 12; ++x) {
                    bool inA = covered(a, x, y), inB = covered(b, x, y);
                    // The last branch stands for RGN_COPY, where the second set plays no part.
                    bool want = mode == RGN_AND    ? inA && inB
                                : mode == RGN_OR   ? inA || inB
                                : mode == RGN_XOR  ? inA != inB
                                : mode == RGN_DIFF ? inA && !inB
                                                   : inA;
                    ASSERT_EQ(want, covered(got, x, y))
                        << "round " << round << " mode " << mode << " at " << x << "," << y;
                }
            }
            // Looks at neighbours in the list. Equal tops mean the same row, so the bottoms must
            // match and a real gap must lie between the two; equal edges would mean that one wider
            // rectangle was due. A different top starts a new row, which may begin no higher than
            // the previous bottom, and that keeps the rows sorted as well.
            for (size_t i = 1; i < got.size(); ++i) {
                const RECT &p = got[i - 1], &r = got[i];
                if (r.top == p.top) {
                    ASSERT_EQ(p.bottom, r.bottom);
                    ASSERT_LT(p.right, r.left) << "touching rectangles in one row";
                } else {
                    ASSERT_GE(r.top, p.bottom) << "rows overlap";
                }
            }
            // No row may be followed directly by an identical row.
            size_t rowStart = 0;
            Rects previousRow;
            // No generated row can start at this value, so the first row is never mistaken for a
            // repeat.
            LONG previousBottom = INT32_MIN;
            while (rowStart < got.size()) {
                size_t rowEnd = rowStart;
                Rects row;
                while (rowEnd < got.size() && got[rowEnd].top == got[rowStart].top) {
                    // Top and bottom are set to 0 so that comparing two rows looks at their left
                    // and right edges only.
                    row.push_back({got[rowEnd].left, 0, got[rowEnd].right, 0});
                    ++rowEnd;
                }
                // Both conditions are needed: identical rows with a gap between them are correct
                // and stay apart, as in "or with a gap stays two rows" above.
                ASSERT_FALSE(previousBottom == got[rowStart].top && row == previousRow)
                    << "rows not coalesced at " << got[rowStart].top;
                previousRow = row;
                previousBottom = got[rowStart].bottom;
                // At least one rectangle was taken into the row, so the loop moves forward each
                // time.
                rowStart = rowEnd;
            }
            DeleteObject(result);
        }
        DeleteObject(first);
        DeleteObject(second);
    }
}

} // namespace
