// A set of disjoint device rectangles: the clip area of a device context. Intersecting and
// excluding rectangles keeps the pieces disjoint, so drawing can walk them one by one.
#pragma once

#include "platform/kernel/wintypes.h"

#include <vector>

namespace gdi {

class ClipArea {
public:
    ClipArea() = default;
    explicit ClipArea(const RECT& rect) { add(rect); }

    // Adds a rectangle that does not overlap the ones already held; empty ones are dropped.
    void add(const RECT& rect);
    void intersect(const RECT& rect);
    void exclude(const RECT& rect);
    void offset(int dx, int dy);
    bool contains(int x, int y) const;
    RECT box() const;
    // NULLREGION, SIMPLEREGION or COMPLEXREGION, as the clipping calls answer.
    int complexity() const;
    const std::vector<RECT>& rects() const { return m_rects; }

    static bool isEmpty(const RECT& rect) {
        return rect.left >= rect.right || rect.top >= rect.bottom;
    }
    static RECT intersection(const RECT& a, const RECT& b);

private:
    std::vector<RECT> m_rects;
};

} // namespace gdi
