// A region as a y-x banded list of rectangles: rows of equal top and bottom, sorted by x, with no
// overlaps, touching rectangles of a row merged and equal rows below each other coalesced.
#pragma once

#include "platform/gdi/GdiObject.h"

#include <vector>

class GdiRegion : public GdiObject {
public:
    GdiRegion() : GdiObject(GdiKind::Region) {}

    // The region behind a handle, or null when the handle is no live region.
    static GdiRegion* fromHandle(HRGN handle);
    HRGN handle() { return reinterpret_cast<HRGN>(static_cast<GdiObject*>(this)); }

    // Becomes the rectangle (corners in any order); empty when it has no area.
    void setRect(LONG left, LONG top, LONG right, LONG bottom);
    // Becomes the boolean combination of two regions (RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF,
    // RGN_COPY); either may be this region. False for an unknown mode.
    bool combine(const GdiRegion& first, const GdiRegion& second, int mode);
    // Moves the region; false (and unchanged) when a coordinate would leave the 32-bit range.
    bool offset(LONG dx, LONG dy);

    bool containsPoint(LONG x, LONG y) const;
    // Whether any part of the rectangle lies in the region.
    bool overlaps(const RECT& rect) const;
    // NULLREGION, SIMPLEREGION or COMPLEXREGION.
    int complexity() const;
    // The smallest rectangle around the region; all zero when it is empty.
    RECT bounds() const;
    const std::vector<RECT>& rects() const { return m_rects; }

private:
    std::vector<RECT> m_rects;
};
