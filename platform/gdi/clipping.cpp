// Clipping of device contexts by rectangles; the clip area lives in device coordinates.
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiRegion.h"

#include <algorithm>

using gdi::DeviceContext;

namespace {

// The DC's clip area, made the whole surface first when the DC has none yet.
gdi::ClipArea& clipOf(DeviceContext& dc) {
    // Intersecting or excluding needs a real area to start from: a default ClipArea holds no
    // rectangles, so cutting it would leave nothing visible. Setting the flag also makes later
    // calls build on this area instead of starting over.
    DeviceContext::State& state = dc.state();
    if (!state.clipped) {
        state.clip = gdi::ClipArea(RECT{0, 0, dc.surfaceWidth(), dc.surfaceHeight()});
        state.clipped = true;
    }
    return state.clip;
}

// Accepts corners in either order and returns device coordinates, the space the clip area is kept
// in. For example (30,40,10,20) becomes (10,20,30,40) before the viewport is applied.
RECT ordered(const DeviceContext& dc, int left, int top, int right, int bottom) {
    RECT r{std::min(left, right), std::min(top, bottom), std::max(left, right),
           std::max(top, bottom)};
    return dc.toDevice(r);
}

} // namespace

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DeviceContext* dc = DeviceContext::from(hdc);
    if (!dc)
        return 0;
    gdi::ClipArea& clip = clipOf(*dc);
    // Clip calls accumulate: each one cuts what the earlier ones left, and only SelectClipRgn can
    // widen the area again.
    clip.intersect(ordered(*dc, left, top, right, bottom));
    return clip.complexity();
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DeviceContext* dc = DeviceContext::from(hdc);
    if (!dc)
        return 0;
    gdi::ClipArea& clip = clipOf(*dc);
    clip.exclude(ordered(*dc, left, top, right, bottom));
    return clip.complexity();
}

int OffsetClipRgn(HDC hdc, int dx, int dy) {
    DeviceContext* dc = DeviceContext::from(hdc);
    if (!dc)
        return 0;
    // A DC without a clip has nothing to move and stays unclipped. Going through clipOf here would
    // create a whole-surface clip and then shift it, cutting off a strip at the edge.
    if (!dc->state().clipped)
        return SIMPLEREGION;
    dc->state().clip.offset(dx, dy);
    return dc->state().clip.complexity();
}

int GetClipBox(HDC hdc, LPRECT rect) {
    DeviceContext* dc = DeviceContext::from(hdc);
    if (!dc || !rect)
        return 0;
    // Starts from visibleRects, the same list BitBlt draws through, so an unclipped DC is answered
    // too and the query does not switch clipping on.
    std::vector<RECT> visible = dc->visibleRects();
    gdi::ClipArea area;
    for (const RECT& r : visible)
        area.add(r);
    // With the viewport at (10,5), a device box of 10,5 to 110,55 is answered as 0,0 to 100,50.
    RECT box = area.box();
    // Answered in logical coordinates.
    POINT v = dc->state().viewport;
    *rect = RECT{box.left - v.x, box.top - v.y, box.right - v.x, box.bottom - v.y};
    return area.complexity();
}

int SelectClipRgn(HDC hdc, HRGN region) {
    DeviceContext* dc = DeviceContext::from(hdc);
    if (!dc)
        return ERROR;
    DeviceContext::State& state = dc->state();
    // No region means no clip at all. That differs from an empty region, which goes on to set
    // clipped with no rectangles in the clip.
    if (!region) {
        state.clipped = false;
        state.clip = gdi::ClipArea();
        return SIMPLEREGION;
    }
    GdiRegion* chosen = GdiRegion::fromHandle(region);
    if (!chosen)
        return ERROR;
    // The DC keeps its own copy, in device coordinates, as Windows does.
    state.clip = gdi::ClipArea();
    // The rectangles are taken as they are, without adding the viewport origin.
    for (const RECT& r : chosen->rects())
        state.clip.add(r);
    state.clipped = true;
    return state.clip.complexity();
}

int GetClipRgn(HDC hdc, HRGN region) {
    DeviceContext* dc = DeviceContext::from(hdc);
    GdiRegion* target = GdiRegion::fromHandle(region);
    if (!dc || !target)
        return -1;
    // The caller's region is left untouched when the answer is 0.
    if (!dc->state().clipped)
        return 0;
    // Emptied first, so the unions below gather only the clip's rectangles and nothing the region
    // held before.
    target->setRect(0, 0, 0, 0);
    for (const RECT& r : dc->state().clip.rects()) {
        GdiRegion piece;
        piece.setRect(r.left, r.top, r.right, r.bottom);
        target->combine(*target, piece, RGN_OR);
    }
    return 1;
}
