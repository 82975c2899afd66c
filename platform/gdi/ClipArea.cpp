// Rectangle-list clip areas for device contexts.
#include "platform/gdi/ClipArea.h"

#include "platform/gdi/gdi.h"

#include <algorithm>

namespace gdi {

// Keeps a clip area as a list of rectangles whose right and bottom edges lie outside. Intersecting
// and excluding build a new list from the old one and swap it in, dropping empty pieces, so an
// empty list means nothing is visible. Rectangles that don't meet give an inverted result here,
// which isEmpty recognises.
RECT ClipArea::intersection(const RECT& a, const RECT& b) {
    RECT r;
    r.left = std::max(a.left, b.left);
    r.top = std::max(a.top, b.top);
    r.right = std::min(a.right, b.right);
    r.bottom = std::min(a.bottom, b.bottom);
    return r;
}

void ClipArea::add(const RECT& rect) {
    if (!isEmpty(rect))
        m_rects.push_back(rect);
}

void ClipArea::intersect(const RECT& rect) {
    std::vector<RECT> kept;
    for (const RECT& piece : m_rects) {
        RECT r = intersection(piece, rect);
        if (!isEmpty(r))
            kept.push_back(r);
    }
    m_rects.swap(kept);
}

void ClipArea::exclude(const RECT& cut) {
    std::vector<RECT> kept;
    for (const RECT& piece : m_rects) {
        RECT inner = intersection(piece, cut);
        // A cut that misses this piece must leave it whole; the bands below assume a real overlap.
        if (isEmpty(inner)) {
            kept.push_back(piece);
            continue;
        }
        // Up to four pieces remain: the bands above and below the cut, and its two sides.
        RECT bands[4] = {{piece.left, piece.top, piece.right, inner.top},
                         {piece.left, inner.bottom, piece.right, piece.bottom},
                         {piece.left, inner.top, inner.left, inner.bottom},
                         {inner.right, inner.top, piece.right, inner.bottom}};
        // Cutting {3,4,6,8} out of {0,0,10,10} leaves {0,0,10,4}, {0,8,10,10}, {0,4,3,8} and
        // {6,4,10,8}. The side bands span only the cut's rows, so no pixel lands in two pieces.
        for (const RECT& band : bands)
            if (!isEmpty(band))
                kept.push_back(band);
    }
    m_rects.swap(kept);
}

void ClipArea::offset(int dx, int dy) {
    for (RECT& r : m_rects) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
}

bool ClipArea::contains(int x, int y) const {
    for (const RECT& r : m_rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return true;
    return false;
}

RECT ClipArea::box() const {
    if (m_rects.empty())
        return RECT{0, 0, 0, 0};
    // Starting from a real piece rather than zeros keeps the origin out of the box.
    RECT b = m_rects.front();
    for (const RECT& r : m_rects) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

int ClipArea::complexity() const {
    if (m_rects.empty())
        return NULLREGION;
    return m_rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

} // namespace gdi
