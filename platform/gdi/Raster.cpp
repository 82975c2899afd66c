// Software rasterising with GDI's pixel conventions.
#include "platform/gdi/Raster.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace gdi {

// Turns shapes into pixel writes on the bitmap selected into a device context. The visible
// rectangles are gathered once at construction, so later drawing clips against that snapshot; a
// screen DC or one without a bitmap leaves the list empty, and every drawing call then writes
// nothing. Lines, polygons and ellipses break down into spans or single pixels that end in
// fillSpan, which together with blend does all clipping and writing.
Raster::Raster(DeviceContext& dc, const RECT* extra) : m_dc(dc) {
    if (dc.isScreen() || !dc.state().bitmap)
        return;
    m_visible = dc.visibleRects();
    if (extra) {
        ClipArea area;
        for (const RECT& r : m_visible)
            area.add(r);
        area.intersect(*extra);
        m_visible = area.rects();
    }
}

// Does no bounds check: callers first clip x and y to a visible rectangle, which also guarantees
// that a bitmap is selected.
uint32_t* Raster::pixel(int x, int y) {
    return m_dc.state().bitmap->row(y) + x;
}

void Raster::fillSpan(int y, int x0, int x1, uint32_t rgb) {
    for (const RECT& r : m_visible) {
        if (y < r.top || y >= r.bottom)
            continue;
        // An empty or reversed span gives a >= b here and draws nothing.
        int a = std::max<int>(x0, r.left), b = std::min<int>(x1, r.right);
        if (a < b)
            std::fill(pixel(a, y), pixel(a, y) + (b - a), rgb & 0x00FFFFFFu);
    }
}

void Raster::fillRect(const RECT& rect, uint32_t rgb) {
    for (int y = rect.top; y < rect.bottom; ++y)
        fillSpan(y, rect.left, rect.right, rgb);
}

void Raster::plot(int x, int y, uint32_t rgb) {
    fillSpan(y, x, x + 1, rgb);
}

void Raster::blend(int x, int y, uint32_t rgb, int coverage) {
    if (coverage <= 0)
        return;
    for (const RECT& r : m_visible) {
        if (x < r.left || x >= r.right || y < r.top || y >= r.bottom)
            continue;
        uint32_t* p = pixel(x, y);
        if (coverage >= 255) {
            *p = rgb & 0x00FFFFFFu;
            return;
        }
        // Starting from zero leaves the top byte 0. Each channel moves towards the source by the
        // coverage share: from 100 to 200 at coverage 128 adds 100 * 128 / 255 = 50, giving 150.
        uint32_t mixed = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            int d = (*p >> shift) & 0xFF, s = (rgb >> shift) & 0xFF;
            mixed |= static_cast<uint32_t>(d + (s - d) * coverage / 255) << shift;
        }
        *p = mixed;
        return;
    }
}

void Raster::fillPolygon(const std::vector<PointF>& points, uint32_t rgb) {
    if (points.size() < 3 || empty())
        return;
    double top = points[0].y, bottom = points[0].y;
    for (const PointF& p : points) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    // A row counts when its centre lies in the polygon's height: top 2.0 and bottom 4.0 give rows
    // 2 and 3, with centres 2.5 and 3.5.
    int firstRow = static_cast<int>(std::ceil(top - 0.5));
    int lastRow = static_cast<int>(std::ceil(bottom - 0.5)); // exclusive
    std::vector<double> crossings;
    for (int y = firstRow; y < lastRow; ++y) {
        double cy = y + 0.5;
        crossings.clear();
        for (size_t i = 0; i < points.size(); ++i) {
            const PointF& a = points[i];
            const PointF& b = points[(i + 1) % points.size()];
            // Half-open in y, so a vertex shared by two edges counts once.
            if ((a.y <= cy && b.y > cy) || (b.y <= cy && a.y > cy))
                crossings.push_back(a.x + (cy - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        // Edges are met in vertex order, so the crossings must be sorted before they pair up as
        // enter and leave. Horizontal edges never pass the half-open test, which also keeps the
        // division above from dividing by zero.
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // Crossings at 1.2 and 3.5 give x0 = 1 and x1 = 3, so pixels 1 and 2 are filled; a
            // centre exactly on the right edge is left out, and adjoining polygons do not both
            // draw it.
            int x0 = static_cast<int>(std::ceil(crossings[i] - 0.5));
            int x1 = static_cast<int>(std::ceil(crossings[i + 1] - 0.5));
            fillSpan(y, x0, x1, rgb);
        }
    }
}

void Raster::fillEllipse(int left, int top, int right, int bottom, uint32_t rgb, int ring) {
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    double rx = (right - left) / 2.0, ry = (bottom - top) / 2.0;
    if (rx <= 0 || ry <= 0)
        return;
    double cx = left + rx, cy = top + ry;
    auto inside = [](double dx, double dy, double ax, double ay) {
        // The sign test comes first because squaring would hide a negative radius: with a ring
        // wider than the radius there is no hole, and the whole ellipse is filled.
        return ax > 0 && ay > 0 && (dx * dx) / (ax * ax) + (dy * dy) / (ay * ay) <= 1.0;
    };
    for (int y = top; y < bottom; ++y) {
        double dy = y + 0.5 - cy;
        for (int x = left; x < right; ++x) {
            double dx = x + 0.5 - cx;
            if (!inside(dx, dy, rx, ry))
                continue;
            if (ring > 0 && inside(dx, dy, rx - ring, ry - ring))
                continue;
            plot(x, y, rgb);
        }
    }
}

void Raster::walkLine(int x1, int y1, int x2, int y2, const std::function<void(int, int)>& visit) {
    int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int steps = std::max(dx, dy);
    // Bresenham along the major axis; the error term starts at half a step.
    int error = (dx > dy ? dx : -dy) / 2;
    int x = x1, y = y1;
    for (int i = 0; i < steps; ++i) {
        visit(x, y);
        // Both tests use the error from before this step, so x and y can advance together. From
        // (0, 0) to (5, 2) the visits are (0,0), (1,0), (2,1), (3,1) and (4,2).
        int e = error;
        if (e > -dx) {
            error -= dy;
            x += sx;
        }
        if (e < dy) {
            error += dx;
            y += sy;
        }
    }
}

void Raster::line(int x1, int y1, int x2, int y2, int width, uint32_t rgb) {
    if (width <= 1) {
        walkLine(x1, y1, x2, y2, [&](int x, int y) { plot(x, y, rgb); });
        return;
    }
    // A wide pen: the band around the line's centre line, with round ends.
    double half = width / 2.0;
    double ax = x1 + 0.5, ay = y1 + 0.5, bx = x2 + 0.5, by = y2 + 0.5;
    double length = std::hypot(bx - ax, by - ay);
    // A line of zero length has no direction to divide by; only the round ends below are drawn,
    // leaving a dot.
    if (length > 0) {
        double nx = -(by - ay) / length * half, ny = (bx - ax) / length * half;
        fillPolygon(
            {{ax + nx, ay + ny}, {bx + nx, by + ny}, {bx - nx, by - ny}, {ax - nx, ay - ny}}, rgb);
    }
    // The box spans exactly width pixels: width 3 gives lo 1 and hi 2, covering x1 - 1 to x1 + 1.
    int lo = static_cast<int>(std::floor(half)), hi = width - lo;
    fillEllipse(x1 - lo + 0, y1 - lo, x1 + hi, y1 + hi, rgb);
    fillEllipse(x2 - lo, y2 - lo, x2 + hi, y2 + hi, rgb);
}

} // namespace gdi
