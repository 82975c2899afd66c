// Shape, text and pixel helpers on Cairo.
#include "tools/assetgen/Draw.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace assetgen {

// Wraps Cairo for the generators: colour sources, shape paths, text, a pixel blur and repeatable
// noise. rgb and verticalGradient only set the source, and roundedRect and suitPath only append to
// the path, so the caller still has to fill or stroke. fillSuit and outlinedText carry out the
// whole drawing, and glowOf builds a new picture with the help of blur, which edits pixels
// directly. smoothNoise blends the values that hashNoise gives for lattice points.
void Draw::rgb(cairo_t* cr, uint32_t rgb, double alpha) {
    cairo_set_source_rgba(cr, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0,
                          (rgb & 255) / 255.0, alpha);
}

void Draw::roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // The radius is capped at half the shorter side, or the corner arcs would overlap: a 100 by 20
    // box asked for radius 30 gets 10 and becomes a pill.
    r = std::min(r, std::min(w, h) / 2);
    // A new sub-path keeps Cairo from joining an earlier current point to the first arc; the arcs
    // themselves are joined by straight sides.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void Draw::verticalGradient(cairo_t* cr, double y0, double y1, uint32_t top, uint32_t bottom,
                            double alpha) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, ((top >> 16) & 255) / 255.0, ((top >> 8) & 255) / 255.0,
                                      (top & 255) / 255.0, alpha);
    cairo_pattern_add_color_stop_rgba(p, 1, ((bottom >> 16) & 255) / 255.0,
                                      ((bottom >> 8) & 255) / 255.0, (bottom & 255) / 255.0, alpha);
    cairo_set_source(cr, p);
    // The context holds its own reference to the pattern, so this one can be released at once.
    cairo_pattern_destroy(p);
}

// Coordinates are fractions of the half height s around the centre. An unknown suit appends no
// outline, so filling afterwards draws no symbol.
void Draw::suitPath(cairo_t* cr, int suit, double cx, double cy, double size) {
    double s = size / 2; // half height
    cairo_new_sub_path(cr);
    switch (suit) {
    case Hearts: {
        // Here top is the notch between the lobes, which rise above it. For size 100 the notch is
        // 31 above the centre and the tip 50 below.
        double top = cy - s * 0.62, bottom = cy + s;
        cairo_move_to(cr, cx, bottom);
        cairo_curve_to(cr, cx - s * 0.35, cy + s * 0.55, cx - s * 1.02, cy + s * 0.15,
                       cx - s * 0.98, top + s * 0.42);
        cairo_curve_to(cr, cx - s * 0.95, cy - s * 1.05, cx - s * 0.12, cy - s * 1.05, cx, top);
        cairo_curve_to(cr, cx + s * 0.12, cy - s * 1.05, cx + s * 0.95, cy - s * 1.05,
                       cx + s * 0.98, top + s * 0.42);
        cairo_curve_to(cr, cx + s * 1.02, cy + s * 0.15, cx + s * 0.35, cy + s * 0.55, cx, bottom);
        cairo_close_path(cr);
        break;
    }
    case Diamonds:
        cairo_move_to(cr, cx, cy - s);
        cairo_curve_to(cr, cx + s * 0.3, cy - s * 0.55, cx + s * 0.55, cy - s * 0.25, cx + s * 0.74,
                       cy);
        cairo_curve_to(cr, cx + s * 0.55, cy + s * 0.25, cx + s * 0.3, cy + s * 0.55, cx, cy + s);
        cairo_curve_to(cr, cx - s * 0.3, cy + s * 0.55, cx - s * 0.55, cy + s * 0.25, cx - s * 0.74,
                       cy);
        cairo_curve_to(cr, cx - s * 0.55, cy - s * 0.25, cx - s * 0.3, cy - s * 0.55, cx, cy - s);
        cairo_close_path(cr);
        break;
    case Spades: {
        double top = cy - s, base = cy + s * 0.42;
        cairo_move_to(cr, cx, top);
        cairo_curve_to(cr, cx + s * 0.25, cy - s * 0.55, cx + s * 1.0, cy - s * 0.2, cx + s * 0.95,
                       base - s * 0.2);
        cairo_curve_to(cr, cx + s * 0.9, cy + s * 0.72, cx + s * 0.28, cy + s * 0.7, cx + s * 0.08,
                       base);
        cairo_line_to(cr, cx + s * 0.3, cy + s);
        cairo_line_to(cr, cx - s * 0.3, cy + s);
        cairo_line_to(cr, cx - s * 0.08, base);
        cairo_curve_to(cr, cx - s * 0.28, cy + s * 0.7, cx - s * 0.9, cy + s * 0.72, cx - s * 0.95,
                       base - s * 0.2);
        cairo_curve_to(cr, cx - s * 1.0, cy - s * 0.2, cx - s * 0.25, cy - s * 0.55, cx, top);
        cairo_close_path(cr);
        break;
    }
    case Clubs: {
        // Three circles and a stem overlap, all running in the same direction, so they merge only
        // under the winding rule; even-odd would leave holes where they cross. The sub-path breaks
        // stop lines from being drawn between the circles.
        double r = s * 0.44;
        cairo_arc(cr, cx, cy - s + r, r, 0, 2 * M_PI);
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx - s * 0.5, cy + s * 0.1, r, 0, 2 * M_PI);
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx + s * 0.5, cy + s * 0.1, r, 0, 2 * M_PI);
        cairo_new_sub_path(cr);
        cairo_move_to(cr, cx - s * 0.12, cy - s * 0.2);
        cairo_line_to(cr, cx + s * 0.12, cy - s * 0.2);
        cairo_curve_to(cr, cx + s * 0.12, cy + s * 0.5, cx + s * 0.2, cy + s * 0.8, cx + s * 0.36,
                       cy + s);
        cairo_line_to(cr, cx - s * 0.36, cy + s);
        cairo_curve_to(cr, cx - s * 0.2, cy + s * 0.8, cx - s * 0.12, cy + s * 0.5, cx - s * 0.12,
                       cy - s * 0.2);
        cairo_close_path(cr);
        break;
    }
    default:
        break;
    }
}

void Draw::fillSuit(cairo_t* cr, int suit, double cx, double cy, double size, uint32_t colour) {
    cairo_save(cr);
    // Needed for the overlapping parts of the club. The restore below brings back the caller's
    // rule and source, but not a path, which Cairo does not save.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    suitPath(cr, suit, cx, cy, size);
    rgb(cr, colour);
    cairo_fill(cr);
    cairo_restore(cr);
}

uint32_t Draw::suitColour(int suit) {
    return (suit == Hearts || suit == Diamonds) ? 0xC8102E : 0x1A1A1A;
}

void Draw::text(cairo_t* cr, Face face, double size, const std::string& utf8, double x, double y,
                int align) {
    cairo_set_font_face(cr, FontLibrary::shared().cairoFace(face));
    cairo_set_font_size(cr, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, utf8.c_str(), &ext);
    // Alignment uses the advance width, not the ink. With x = 100 and an advance of 40 the text
    // starts at 100, 80 or 60 for align 0, 1 or 2. The face and size stay set on the context
    // afterwards.
    double start = x;
    if (align == 1) {
        start = x - ext.x_advance / 2;
    } else if (align == 2) {
        start = x - ext.x_advance;
    }
    cairo_move_to(cr, start, y);
    cairo_show_text(cr, utf8.c_str());
    // Showing text leaves a current point at its end; clearing it keeps the next shape from
    // starting with a stray line.
    cairo_new_path(cr);
}

double Draw::textWidth(cairo_t* cr, Face face, double size, const std::string& utf8) {
    cairo_set_font_face(cr, FontLibrary::shared().cairoFace(face));
    cairo_set_font_size(cr, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, utf8.c_str(), &ext);
    return ext.x_advance;
}

double Draw::textInkRight(cairo_t* cr, Face face, double size, const std::string& utf8) {
    cairo_save(cr);
    cairo_set_font_face(cr, FontLibrary::shared().cairoFace(face));
    cairo_set_font_size(cr, size);
    // The glyph outline is only measured, never drawn. Any path the caller had begun is lost,
    // because the restore does not bring it back.
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 0);
    cairo_text_path(cr, utf8.c_str());
    double x1, y1, x2, y2;
    cairo_path_extents(cr, &x1, &y1, &x2, &y2);
    cairo_new_path(cr);
    cairo_restore(cr);
    return x2;
}

void Draw::outlinedText(cairo_t* cr, Face face, double size, const std::string& utf8, double x,
                        double y, int align, uint32_t fill, uint32_t outline, double outlineWidth) {
    cairo_save(cr);
    cairo_set_font_face(cr, FontLibrary::shared().cairoFace(face));
    cairo_set_font_size(cr, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, utf8.c_str(), &ext);
    double start = align == 1 ? x - ext.x_advance / 2 : align == 2 ? x - ext.x_advance : x;
    // shadow
    cairo_move_to(cr, start + size * 0.05, y + size * 0.07);
    cairo_text_path(cr, utf8.c_str());
    rgb(cr, 0x000000, 0.45);
    // Half the stroke lies inside the glyph and is covered by the fill, so doubling the width
    // leaves outlineWidth visible. The same width and round joins serve the second stroke below.
    cairo_set_line_width(cr, outlineWidth * 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    cairo_move_to(cr, start, y);
    cairo_text_path(cr, utf8.c_str());
    rgb(cr, outline);
    cairo_stroke_preserve(cr);
    rgb(cr, fill);
    cairo_fill(cr);
    cairo_restore(cr);
}

void Draw::blur(Picture& picture, int radius) {
    if (radius < 1) {
        return;
    }
    cairo_surface_t* s = picture.surface();
    // Pending drawing must reach the memory before the pixels are touched directly; marking the
    // surface dirty at the end tells Cairo that they changed.
    cairo_surface_flush(s);
    int w = picture.width(), h = picture.height();
    // The stride is in bytes and may include padding, so rows are stepped by this pixel count and
    // not by the width.
    int stride = cairo_image_surface_get_stride(s) / 4;
    uint32_t* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
    // Holds the unblurred copy of one row or column, so it needs the longer side. Without it the
    // running sum would subtract values already blurred.
    std::vector<uint32_t> tmp(static_cast<size_t>(std::max(w, h)));
    auto pass = [&](bool horizontal) {
        int lines = horizontal ? h : w, len = horizontal ? w : h;
        for (int line = 0; line < lines; ++line) {
            auto at = [&](int i) -> uint32_t& {
                return horizontal ? data[line * stride + i] : data[i * stride + line];
            };
            for (int i = 0; i < len; ++i) {
                tmp[i] = at(i);
            }
            unsigned sum[4] = {0, 0, 0, 0};
            unsigned window = 2 * radius + 1;
            // Primes the sum for pixel 0, whose window reaches only radius pixels ahead. Positions
            // beyond the edge count as zero while the divisor stays the full window, so the
            // picture fades towards its borders.
            for (int i = 0; i <= radius && i < len; ++i) {
                for (int c = 0; c < 4; ++c) {
                    sum[c] += (tmp[i] >> (8 * c)) & 255;
                }
            }
            for (int i = 0; i < len; ++i) {
                uint32_t v = 0;
                for (int c = 0; c < 4; ++c) {
                    v |= static_cast<uint32_t>(sum[c] / window) << (8 * c);
                }
                at(i) = v;
                // Slides the window one pixel. With radius 2 at i = 3 it covers 1 to 5, so pixel 6
                // enters and pixel 1 leaves. This costs the same for a large radius as for a small
                // one.
                int add = i + radius + 1, drop = i - radius;
                for (int c = 0; c < 4; ++c) {
                    if (add < len) {
                        sum[c] += (tmp[add] >> (8 * c)) & 255;
                    }
                    if (drop >= 0) {
                        sum[c] -= (tmp[drop] >> (8 * c)) & 255;
                    }
                }
            }
        }
    };
    // Repeated box passes come close to a Gaussian blur and spread a pixel up to three times the
    // radius.
    for (int k = 0; k < 3; ++k) {
        pass(true);
        pass(false);
    }
    cairo_surface_mark_dirty(s);
}

// The glow has the shape's own size, so it is cut off unless the shape leaves an empty margin of
// up to three radii.
Picture Draw::glowOf(const Picture& shape, uint32_t colour, int radius) {
    Picture glow(shape.width(), shape.height());
    cairo_t* cr = glow.context();
    rgb(cr, colour);
    // Only the shape's alpha is used, giving a flat silhouette in the glow colour.
    cairo_mask_surface(cr, shape.surface(), 0, 0);
    cairo_destroy(cr);
    blur(glow, radius);
    cr = glow.context();
    cairo_set_source_surface(cr, shape.surface(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return glow;
}

double Draw::hashNoise(int x, int y, int seed) {
    // Unsigned arithmetic wraps by definition, so negative coordinates and large products are well
    // defined and repeatable.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // Keeps 24 bits and divides by 2 to the 24th, so the result never reaches 1.
    return (h & 0xFFFFFF) / 16777216.0;
}

double Draw::smoothNoise(double x, double y, double cell, int seed) {
    double fx = x / cell, fy = y / cell;
    // floor, not truncation, keeps negative positions right: x = -3 with cell 10 gives lattice
    // point -1 and fraction 0.7.
    int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    double tx = fx - ix, ty = fy - iy;
    // Eases the fraction so that the slope is zero at lattice points and no creases show; 0.25
    // becomes about 0.16.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    double a = hashNoise(ix, iy, seed), b = hashNoise(ix + 1, iy, seed);
    double c = hashNoise(ix, iy + 1, seed), d = hashNoise(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

} // namespace assetgen
