// Dirty regions of presents: read from the region data, clipped to the image, merged.
#include "platform/d3d9/DirtyRegion.h"

#include "platform/gdi/gdi.h"

#include <algorithm>
#include <cstring>

namespace d3d9gl {

namespace {

// Joining two rectangles may cover this many pixels that neither holds without it counting as
// a loss: a read and a send of their own cost about as much.
const long long freeWaste = 64 * 64;

long long area(const RECT& r) {
    return (long long)(r.right - r.left) * (r.bottom - r.top);
}

RECT bounds(const RECT& a, const RECT& b) {
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// Pixels the joint bounding box covers that neither rectangle does.
long long waste(const RECT& a, const RECT& b) {
    RECT overlap = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom)};
    long long shared =
        overlap.left < overlap.right && overlap.top < overlap.bottom ? area(overlap) : 0;
    return area(bounds(a, b)) - area(a) - area(b) + shared;
}

// Bands of one column above each other (what a banded region is made of) become one.
void joinColumns(std::vector<RECT>* rectangles) {
    auto& list = *rectangles;
    std::sort(list.begin(), list.end(), [](const RECT& a, const RECT& b) {
        if (a.left != b.left)
            return a.left < b.left;
        if (a.right != b.right)
            return a.right < b.right;
        return a.top < b.top;
    });
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (kept > 0 && list[kept - 1].left == list[i].left &&
            list[kept - 1].right == list[i].right && list[kept - 1].bottom >= list[i].top)
            list[kept - 1].bottom = std::max(list[kept - 1].bottom, list[i].bottom);
        else
            list[kept++] = list[i];
    }
    list.resize(kept);
}

} // namespace

void mergeRectangles(std::vector<RECT>* rectangles) {
    auto& list = *rectangles;
    joinColumns(rectangles);
    // Very many: neighbours from top to bottom pair up first, which keeps the careful search
    // below cheap.
    while (list.size() > 4 * dirtyRectangleLimit) {
        std::sort(list.begin(), list.end(), [](const RECT& a, const RECT& b) {
            return a.top != b.top ? a.top < b.top : a.left < b.left;
        });
        size_t kept = 0;
        for (size_t i = 0; i < list.size(); i += 2)
            list[kept++] = i + 1 < list.size() ? bounds(list[i], list[i + 1]) : list[i];
        list.resize(kept);
    }
    for (;;) {
        size_t bestA = 0, bestB = 0;
        long long best = -1;
        for (size_t a = 0; a < list.size(); ++a)
            for (size_t b = a + 1; b < list.size(); ++b) {
                long long lost = waste(list[a], list[b]);
                if (best < 0 || lost < best) {
                    best = lost;
                    bestA = a;
                    bestB = b;
                }
            }
        if (best < 0 || (best > freeWaste && list.size() <= dirtyRectangleLimit))
            return;
        list[bestA] = bounds(list[bestA], list[bestB]);
        list.erase(list.begin() + long(bestB));
    }
}

bool dirtyRectangles(const struct _RGNDATA* region, int width, int height,
                     std::vector<RECT>* rectangles) {
    rectangles->clear();
    if (!region)
        return false;
    const RGNDATAHEADER& header = region->rdh;
    DWORD count = header.nCount;
    // A size that says less than the count is believed: never read past what it says is there.
    if (header.nRgnSize != 0)
        count = std::min<DWORD>(count, header.nRgnSize / sizeof(RECT));
    if (header.iType != RDH_RECTANGLES)
        return false;
    for (DWORD i = 0; i < count; ++i) {
        RECT r;
        std::memcpy(&r, region->Buffer + i * sizeof(RECT), sizeof r);
        r.left = std::max<LONG>(r.left, 0);
        r.top = std::max<LONG>(r.top, 0);
        r.right = std::min<LONG>(r.right, width);
        r.bottom = std::min<LONG>(r.bottom, height);
        if (r.left < r.right && r.top < r.bottom)
            rectangles->push_back(r);
    }
    mergeRectangles(rectangles);
    return true;
}

} // namespace d3d9gl
