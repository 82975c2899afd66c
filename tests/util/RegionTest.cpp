// util::Region over the drawing stand-in: unions, intersections, offsets and queries.
#include "util/Region.h"

#include "platform/gdi/gdi.h"
#include "util/Rectangle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The region's rectangles as (left, top, right, bottom) quadruples; empty for no handle.
std::vector<int> rectsOf(util::Region& region) {
    // A region without a handle and a handle with no rectangles both give an empty list, so a
    // caller that must tell them apart has to look at getHandle itself.
    std::vector<int> flat;
    HRGN handle = region.getHandle();
    if (handle == nullptr) {
        return flat;
    }
    // With a null buffer, GetRegionData only reports the number of bytes needed. The second call
    // then fills a buffer of that size with a header followed by the rectangles.
    DWORD size = GetRegionData(handle, 0, nullptr);
    std::vector<uint8_t> bytes(size);
    RGNDATA* data = reinterpret_cast<RGNDATA*>(bytes.data());
    GetRegionData(handle, size, data);
    const RECT* rects = reinterpret_cast<const RECT*>(data->Buffer);
    for (DWORD i = 0; i < data->rdh.nCount; ++i) {
        // RECT stores edges rather than sizes: a union of x 10, y 20, width 30, height 40 reads
        // back as 10, 20, 40, 60.
        flat.insert(flat.end(), {rects[i].left, rects[i].top, rects[i].right, rects[i].bottom});
    }
    return flat;
}

TEST(Region, UnionsIntersectionsAndOffsets) {
    // The numbers are x, y, width and height for 'u' and 'i'. An 'o' step uses only a and b, as
    // the x and y distances, and 'c' ignores all four.
    struct Step {
        char op; // 'u' union, 'i' intersectRect, 'o' offset, 'c' clear
        int a, b, c, d;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<int> expected;
    } cases[] = {
        {"one rectangle", {{'u', 10, 20, 30, 40}}, {10, 20, 40, 60}},
        {"two beside each other merge", {{'u', 0, 0, 10, 10}, {'u', 10, 0, 5, 10}}, {0, 0, 15, 10}},
        {"two apart", {{'u', 0, 0, 10, 10}, {'u', 20, 0, 10, 10}}, {0, 0, 10, 10, 20, 0, 30, 10}},
        {"offset moves", {{'u', 0, 0, 10, 10}, {'o', 5, -5, 0, 0}}, {5, -5, 15, 5}},
        {"offset of empty does nothing", {{'o', 5, 5, 0, 0}}, {}},
        {"intersect cuts", {{'u', 0, 0, 10, 10}, {'i', 5, 5, 10, 10}}, {5, 5, 10, 10}},
        {"intersect of empty stays empty", {{'i', 0, 0, 10, 10}}, {}},
        {"intersect with no width empties", {{'u', 0, 0, 10, 10}, {'i', 0, 0, 0, 10}}, {}},
        {"intersect apart leaves an empty handle", {{'u', 0, 0, 10, 10}, {'i', 50, 50, 5, 5}}, {}},
        {"clear then union",
         {{'u', 0, 0, 10, 10}, {'c', 0, 0, 0, 0}, {'u', 1, 1, 1, 1}},
         {1, 1, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Region per case starts without a handle, which is what the cases that begin with
        // an offset or an intersection rely on.
        util::Region region;
        for (const Step& s : c.steps) {
            switch (s.op) {
            case 'u':
                region.unionRect(util::Rectangle(s.a, s.b, s.c, s.d));
                break;
            case 'i':
                region.intersectRect(s.a, s.b, s.c, s.d);
                break;
            case 'o':
                region.offset(s.a, s.b);
                break;
            default:
                region.clear();
                break;
            }
        }
        EXPECT_EQ(c.expected, rectsOf(region));
    }
}

// The two squares leave a gap from x = 10 up to 20. The rectangle at x = 12 lies within the
// bounding box of both but in that gap, so it must miss, and the one spanning 10 to 20 fills the
// gap exactly and still misses, because right edges are exclusive. The one from 8 to 22 reaches
// both squares, and (29, 9) is the last point of the second.
TEST(Region, IntersectsNeedsAreaAndARegion) {
    util::Region empty;
    EXPECT_FALSE(empty.intersects(util::Rectangle(0, 0, 10, 10)));
    util::Region region;
    region.unionRect(0, 0, 10, 10);
    region.unionRect(20, 0, 10, 10);
    struct Case {
        util::Rectangle rect;
        bool expected;
    } cases[] = {
        {{5, 5, 2, 2}, true},     {{12, 0, 5, 10}, false}, {{8, 8, 14, 1}, true},
        {{5, 5, 0, 5}, false},    {{5, 5, 5, 0}, false},   {{5, 5, -3, 5}, false},
        {{10, 0, 10, 10}, false}, {{29, 9, 1, 1}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, region.intersects(c.rect))
            << c.rect.x << "," << c.rect.y << "," << c.rect.width << "," << c.rect.height;
    }
}

// A Region built from a handle takes ownership of it: the same handle comes back from getHandle,
// and the caller must not delete it as well. The inner block ends the Region's life while the
// handle value is still at hand for checking.
TEST(Region, OwnsItsHandle) {
    HRGN handle = CreateRectRgn(0, 0, 5, 5);
    {
        util::Region region(handle);
        EXPECT_EQ(handle, region.getHandle());
        // GetObjectType reports the kind of a live object and 0 for a handle that no longer names
        // one, so it shows whether the region was deleted.
        EXPECT_EQ(DWORD(OBJ_REGION), GetObjectType(handle));
    }
    EXPECT_EQ(0u, GetObjectType(handle)) << "deleted with the Region";
    util::Region region;
    region.unionRect(0, 0, 1, 1);
    // The handle has to be saved before clear, since getHandle returns null afterwards and the
    // deletion could no longer be checked.
    HRGN first = region.getHandle();
    region.clear();
    EXPECT_EQ(nullptr, region.getHandle());
    EXPECT_EQ(0u, GetObjectType(first));
}

} // namespace
