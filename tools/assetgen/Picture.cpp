// Cairo image surface wrapper; converts between premultiplied surface pixels and straight RGBA.
#include "tools/assetgen/Picture.h"

#include <cstring>
#include <utility>

namespace assetgen {

// Holds one Cairo ARGB32 surface and converts its premultiplied 32-bit words to and from plain
// byte arrays. Drawing goes through short-lived contexts, while rgba() and setRgba() reach
// straight into the surface memory, so both flush pending drawing first and setRgba() marks the
// surface dirty afterwards. The surface has one owner at a time: a move passes it on and the
// destructor releases it.
Picture::Picture(int width, int height)
    : m_width(width), m_height(height),
      m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)) {}

Picture::~Picture() {
    if (m_surface) {
        cairo_surface_destroy(m_surface);
    }
}

// The source keeps its width and height but loses its surface, so afterwards it is fit only to be
// destroyed or assigned to.
Picture::Picture(Picture&& other) noexcept
    : m_width(other.m_width), m_height(other.m_height), m_surface(other.m_surface) {
    other.m_surface = nullptr;
}

// Swapping hands the old surface to the other object, whose destructor frees it; assigning a
// picture to itself changes nothing.
Picture& Picture::operator=(Picture&& other) noexcept {
    std::swap(m_width, other.m_width);
    std::swap(m_height, other.m_height);
    std::swap(m_surface, other.m_surface);
    return *this;
}

cairo_t* Picture::context() const {
    return cairo_create(m_surface);
}

std::vector<uint8_t> Picture::rgba() const {
    cairo_surface_flush(m_surface);
    std::vector<uint8_t> out(static_cast<size_t>(m_width) * m_height * 4);
    const unsigned char* data = cairo_image_surface_get_data(m_surface);
    int stride = cairo_image_surface_get_stride(m_surface);
    for (int y = 0; y < m_height; ++y) {
        // Rows are stepped by Cairo's stride, which counts bytes and may be larger than width * 4.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        uint8_t* dst = &out[static_cast<size_t>(y) * m_width * 4];
        for (int x = 0; x < m_width; ++x) {
            uint32_t p = row[x];
            unsigned a = p >> 24;
            unsigned r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            if (a != 0 && a != 255) {
                // Adding a / 2 rounds the division to nearest: alpha 128 with stored red 64 gives
                // (16320 + 64) / 128 = 128.
                r = (r * 255 + a / 2) / a;
                g = (g * 255 + a / 2) / a;
                b = (b * 255 + a / 2) / a;
            }
            // Fully transparent pixels carry no colour worth keeping; zero them so the bytes
            // do not depend on what a transparent area happened to hold.
            if (a == 0) {
                r = g = b = 0;
            }
            // A stored channel larger than its alpha would divide out above 255 and wrap in the
            // cast, so it is capped.
            dst[4 * x] = static_cast<uint8_t>(r > 255 ? 255 : r);
            dst[4 * x + 1] = static_cast<uint8_t>(g > 255 ? 255 : g);
            dst[4 * x + 2] = static_cast<uint8_t>(b > 255 ? 255 : b);
            dst[4 * x + 3] = static_cast<uint8_t>(a);
        }
    }
    return out;
}

// The caller must supply width * height * 4 bytes, since the rows are read without a size check.
void Picture::setRgba(const std::vector<uint8_t>& bytes) {
    cairo_surface_flush(m_surface);
    unsigned char* data = cairo_image_surface_get_data(m_surface);
    int stride = cairo_image_surface_get_stride(m_surface);
    for (int y = 0; y < m_height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + y * stride);
        const uint8_t* src = &bytes[static_cast<size_t>(y) * m_width * 4];
        for (int x = 0; x < m_width; ++x) {
            unsigned a = src[4 * x + 3];
            // Premultiplying loses precision at partial alpha: red 200 at alpha 128 is stored as
            // 100, and rgba() gives back 199. At alpha 255 the value survives unchanged.
            unsigned r = (src[4 * x] * a + 127) / 255;
            unsigned g = (src[4 * x + 1] * a + 127) / 255;
            unsigned b = (src[4 * x + 2] * a + 127) / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(m_surface);
}

void Picture::paste(const Picture& source, double x, double y, double scale) {
    pasteRegion(source, 0, 0, source.width(), source.height(), x, y, scale);
}

void Picture::pasteRegion(const Picture& source, int sx, int sy, int sw, int sh, double x, double y,
                          double scale) {
    cairo_t* cr = context();
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    cairo_rectangle(cr, 0, 0, sw, sh);
    cairo_clip(cr);
    // Shifting the source by (-sx, -sy) puts the region's corner on the origin, and the clip set
    // above keeps neighbouring cells of a strip from showing.
    cairo_set_source_surface(cr, source.surface(), -sx, -sy);
    cairo_pattern_set_filter(cairo_get_source(cr),
                             scale == 1.0 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
}

} // namespace assetgen
