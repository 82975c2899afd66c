// Lines, polylines, polygons and ellipses drawn with the selected pen and brush.
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/DrawingTools.h"
#include "platform/gdi/Raster.h"

#include <vector>

using gdi::DeviceContext;
using gdi::Raster;

namespace {

// Expects device coordinates, so callers convert first. A missing pen or one that does not draw is
// no error: the segment is skipped and the callers still return TRUE.
void strokeSegment(DeviceContext& dc, Raster& raster, POINT from, POINT to) {
    gdi::Pen* pen = dc.state().pen;
    if (!pen || !pen->draws())
        return;
    raster.line(from.x, from.y, to.x, to.y, pen->width, Raster::pixelOf(pen->color));
}

} // namespace

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT previous) {
    DeviceContext* dc = DeviceContext::from(hdc);
    if (!dc)
        return FALSE;
    if (previous)
        *previous = dc->state().position;
    // Stored in logical coordinates and converted only when LineTo draws, so a viewport change
    // between the two calls moves the starting point too.
    dc->state().position = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
    DeviceContext* dc = DeviceContext::from(hdc);
    if (!dc)
        return FALSE;
    Raster raster(*dc);
    POINT from = dc->state().position;
    strokeSegment(*dc, raster, dc->toDevice(from.x, from.y), dc->toDevice(x, y));
    // The end becomes the next start, letting LineTo calls chain. It advances even if the pen drew
    // nothing.
    dc->state().position = POINT{x, y};
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
    DeviceContext* dc = DeviceContext::from(hdc);
    if (!dc || !points || count < 2)
        return FALSE;
    Raster raster(*dc);
    // Starts at 1 because each step joins a point to the one before it: four points give three
    // segments. The DC's current position is neither read nor moved.
    for (int i = 1; i < count; ++i)
        strokeSegment(*dc, raster, dc->toDevice(points[i - 1].x, points[i - 1].y),
                      dc->toDevice(points[i].x, points[i].y));
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* points, int count) {
    DeviceContext* dc = DeviceContext::from(hdc);
    if (!dc || !points || count < 2)
        return FALSE;
    Raster raster(*dc);
    // The converted points are kept twice, as integers for the outline and as doubles for the
    // fill, so both start from the same device positions.
    std::vector<POINT> device;
    std::vector<gdi::PointF> outline;
    for (int i = 0; i < count; ++i) {
        device.push_back(dc->toDevice(points[i].x, points[i].y));
        outline.push_back(gdi::PointF{double(device.back().x), double(device.back().y)});
    }
    // Filled before stroking, so the outline ends up on top of the brush colour.
    gdi::Brush* brush = dc->state().brush;
    if (brush && !brush->hollow)
        raster.fillPolygon(outline, Raster::pixelOf(brush->color));
    // The modulo closes the figure: with three points the segments are 0-1, 1-2 and 2-0.
    for (int i = 0; i < count; ++i)
        strokeSegment(*dc, raster, device[i], device[(i + 1) % count]);
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    DeviceContext* dc = DeviceContext::from(hdc);
    if (!dc)
        return FALSE;
    Raster raster(*dc);
    POINT a = dc->toDevice(left, top), b = dc->toDevice(right, bottom);
    gdi::Brush* brush = dc->state().brush;
    if (brush && !brush->hollow)
        raster.fillEllipse(a.x, a.y, b.x, b.y, Raster::pixelOf(brush->color));
    // Drawn after the brush so the pen colour wins where both paint. The same routine serves, with
    // the pen width as an extra argument.
    gdi::Pen* pen = dc->state().pen;
    if (pen && pen->draws())
        raster.fillEllipse(a.x, a.y, b.x, b.y, Raster::pixelOf(pen->color), pen->width);
    return TRUE;
}

BOOL LineDDA(int x1, int y1, int x2, int y2, LINEDDAPROC proc, LPARAM data) {
    if (!proc)
        return FALSE;
    // No DC is involved, so the coordinates reach the callback without any viewport shift. The
    // callback's return value is ignored and cannot end the walk early.
    Raster::walkLine(x1, y1, x2, y2, [&](int x, int y) { proc(x, y, data); });
    return TRUE;
}
