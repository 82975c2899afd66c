// A drawable RGBA picture on a Cairo image surface, the canvas every generator paints on.
// Cairo keeps premultiplied pixels; rgba() hands out the straight (non-premultiplied) bytes PNGs
// hold.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

namespace assetgen {

class Picture {
public:
    Picture(int width, int height);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    Picture(Picture&& other) noexcept;
    Picture& operator=(Picture&& other) noexcept;

    int width() const { return m_width; }
    int height() const { return m_height; }
    // A fresh drawing context on this picture; the caller owns it (cairo_destroy).
    cairo_t* context() const;
    cairo_surface_t* surface() const { return m_surface; }

    // Straight RGBA bytes, rows top-down.
    std::vector<uint8_t> rgba() const;
    // Replaces the pixels from straight RGBA bytes of the same size.
    void setRgba(const std::vector<uint8_t>& bytes);

    // Draws another picture (or one part of it) at (x, y), optionally scaled.
    void paste(const Picture& source, double x, double y, double scale = 1.0);
    void pasteRegion(const Picture& source, int sx, int sy, int sw, int sh, double x, double y,
                     double scale = 1.0);

private:
    int m_width;
    int m_height;
    cairo_surface_t* m_surface;
};

} // namespace assetgen
