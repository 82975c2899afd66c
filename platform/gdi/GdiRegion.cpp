// Region arithmetic on banded rectangle lists: every boolean combination is one sweep over the
// horizontal slabs between the edges of both operands, which keeps the result in canonical form.
#include "platform/gdi/GdiRegion.h"

#include "platform/gdi/gdi.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

struct Span {
    LONG left;
    LONG right;
    bool operator==(const Span& other) const { return left == other.left && right == other.right; }
};

// The spans of the band that covers the slab starting at top, or none. The slab edges include every
// band edge, so a slab lies wholly inside one band or outside all; cursor only moves forward.
void spansAt(const std::vector<RECT>& rects, size_t& cursor, LONG top, std::vector<Span>& spans) {
    spans.clear();
    while (cursor < rects.size() && rects[cursor].bottom <= top) {
        ++cursor;
    }
    if (cursor >= rects.size() || rects[cursor].top > top) {
        return;
    }
    for (size_t i = cursor; i < rects.size() && rects[i].top == rects[cursor].top; ++i) {
        spans.push_back({rects[i].left, rects[i].right});
    }
}

bool keeps(bool inFirst, bool inSecond, int mode) {
    switch (mode) {
    case RGN_AND:
        return inFirst && inSecond;
    case RGN_OR:
        return inFirst || inSecond;
    case RGN_XOR:
        return inFirst != inSecond;
    case RGN_DIFF:
        return inFirst && !inSecond;
    default: // RGN_COPY
        return inFirst;
    }
}

bool inside(const std::vector<Span>& spans, size_t& cursor, LONG x) {
    while (cursor < spans.size() && spans[cursor].right <= x) {
        ++cursor;
    }
    return cursor < spans.size() && spans[cursor].left <= x;
}

// One row of the result: the x intervals between consecutive edges that the mode keeps, touching
// intervals merged.
void combineSpans(const std::vector<Span>& first, const std::vector<Span>& second, int mode,
                  std::vector<Span>& result) {
    result.clear();
    std::vector<LONG> edges;
    for (const std::vector<Span>* spans : {&first, &second}) {
        for (const Span& span : *spans) {
            edges.push_back(span.left);
            edges.push_back(span.right);
        }
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    size_t inFirst = 0;
    size_t inSecond = 0;
    for (size_t k = 0; k + 1 < edges.size(); ++k) {
        LONG x0 = edges[k];
        LONG x1 = edges[k + 1];
        bool a = inside(first, inFirst, x0);
        bool b = inside(second, inSecond, x0);
        if (!keeps(a, b, mode)) {
            continue;
        }
        if (!result.empty() && result.back().right == x0) {
            result.back().right = x1;
        } else {
            result.push_back({x0, x1});
        }
    }
}

} // namespace

GdiRegion* GdiRegion::fromHandle(HRGN handle) {
    return gdiFindObject<GdiRegion>(handle, GdiKind::Region);
}

void GdiRegion::setRect(LONG left, LONG top, LONG right, LONG bottom) {
    m_rects.clear();
    RECT rect{std::min(left, right), std::min(top, bottom), std::max(left, right),
              std::max(top, bottom)};
    if (rect.left < rect.right && rect.top < rect.bottom) {
        m_rects.push_back(rect);
    }
}

bool GdiRegion::combine(const GdiRegion& first, const GdiRegion& second, int mode) {
    if (mode < RGN_AND || mode > RGN_COPY) {
        return false;
    }
    std::vector<LONG> edges;
    for (const GdiRegion* region : {&first, &second}) {
        for (const RECT& rect : region->m_rects) {
            edges.push_back(rect.top);
            edges.push_back(rect.bottom);
        }
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    std::vector<RECT> result;
    std::vector<Span> firstSpans, secondSpans, spans, lastSpans;
    size_t firstCursor = 0;
    size_t secondCursor = 0;
    size_t lastBand = 0;         // index of the first rectangle of the last row written
    bool lastRowTouches = false; // the last row written ends where the current slab starts
    for (size_t k = 0; k + 1 < edges.size(); ++k) {
        LONG top = edges[k];
        LONG bottom = edges[k + 1];
        spansAt(first.m_rects, firstCursor, top, firstSpans);
        spansAt(second.m_rects, secondCursor, top, secondSpans);
        combineSpans(firstSpans, secondSpans, mode, spans);
        if (spans.empty()) {
            lastRowTouches = false;
            continue;
        }
        if (lastRowTouches && spans == lastSpans) {
            // Same row shape directly below: grow the last row instead of adding one.
            for (size_t i = lastBand; i < result.size(); ++i) {
                result[i].bottom = bottom;
            }
            continue;
        }
        lastBand = result.size();
        for (const Span& span : spans) {
            result.push_back({span.left, top, span.right, bottom});
        }
        lastSpans.swap(spans);
        lastRowTouches = true;
    }
    m_rects.swap(result);
    return true;
}

bool GdiRegion::offset(LONG dx, LONG dy) {
    if (m_rects.empty()) {
        return true;
    }
    RECT box = bounds();
    auto fits = [](int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; };
    if (!fits(int64_t(box.left) + dx) || !fits(int64_t(box.right) + dx) ||
        !fits(int64_t(box.top) + dy) || !fits(int64_t(box.bottom) + dy)) {
        return false;
    }
    for (RECT& rect : m_rects) {
        rect.left += dx;
        rect.right += dx;
        rect.top += dy;
        rect.bottom += dy;
    }
    return true;
}

bool GdiRegion::containsPoint(LONG x, LONG y) const {
    for (const RECT& rect : m_rects) {
        if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom) {
            return true;
        }
    }
    return false;
}

bool GdiRegion::overlaps(const RECT& rect) const {
    LONG left = std::min(rect.left, rect.right);
    LONG right = std::max(rect.left, rect.right);
    LONG top = std::min(rect.top, rect.bottom);
    LONG bottom = std::max(rect.top, rect.bottom);
    if (left == right || top == bottom) {
        return false; // a rectangle without area covers no part of anything
    }
    for (const RECT& own : m_rects) {
        if (own.left < right && own.right > left && own.top < bottom && own.bottom > top) {
            return true;
        }
    }
    return false;
}

int GdiRegion::complexity() const {
    if (m_rects.empty()) {
        return NULLREGION;
    }
    return m_rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

RECT GdiRegion::bounds() const {
    if (m_rects.empty()) {
        return RECT{0, 0, 0, 0};
    }
    RECT box = m_rects.front();
    box.bottom = m_rects.back().bottom;
    for (const RECT& rect : m_rects) {
        box.left = std::min(box.left, rect.left);
        box.right = std::max(box.right, rect.right);
    }
    return box;
}
