// The software rasteriser behind the drawing calls: spans, pixels, lines, polygons and ellipses
// on the visible rectangles of a device context. Every pixel written gets alpha 0, as GDI does.
#pragma once

#include "platform/kernel/wintypes.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace gdi {

class DeviceContext;

struct PointF {
    double x;
    double y;
};

class Raster {
public:
    // Draws on the DC's selected bitmap within its clip area; extra narrows it further (device).
    explicit Raster(DeviceContext& dc, const RECT* extra = nullptr);

    bool empty() const { return m_visible.empty(); }
    static uint32_t pixelOf(COLORREF color) {
        return (static_cast<uint32_t>(GetRValue(color)) << 16) |
               (static_cast<uint32_t>(GetGValue(color)) << 8) | GetBValue(color);
    }

    void fillSpan(int y, int x0, int x1, uint32_t rgb); // [x0, x1)
    void fillRect(const RECT& r, uint32_t rgb);
    void plot(int x, int y, uint32_t rgb);
    // Mixes rgb into the pixel by coverage 0..255.
    void blend(int x, int y, uint32_t rgb, int coverage);
    // Fills the pixels whose centres lie inside the polygon (even-odd rule).
    void fillPolygon(const std::vector<PointF>& points, uint32_t rgb);
    // Fills the pixels whose centres lie inside the ellipse; a positive ring keeps only the
    // pixels within ring pixels of its edge.
    void fillEllipse(int left, int top, int right, int bottom, uint32_t rgb, int ring = 0);
    // A line of a pen of the given width; width 1 leaves out the last point.
    void line(int x1, int y1, int x2, int y2, int width, uint32_t rgb);

    // The points of a one-pixel line from (x1, y1) towards (x2, y2), the last one left out.
    static void walkLine(int x1, int y1, int x2, int y2,
                         const std::function<void(int, int)>& visit);

private:
    uint32_t* pixel(int x, int y);

    DeviceContext& m_dc;
    std::vector<RECT> m_visible;
};

} // namespace gdi
