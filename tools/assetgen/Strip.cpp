// Cells are clipped so one frame never bleeds into its neighbour.
#include "tools/assetgen/Strip.h"

namespace assetgen {

Picture Strip::build(int frames, int columns, int w, int h,
                     const std::function<void(cairo_t*, int frame)>& paint) {
    int rows = (frames + columns - 1) / columns;
    Picture strip(w * columns, h * rows);
    cairo_t* cr = strip.context();
    for (int f = 0; f < frames; ++f) {
        cairo_save(cr);
        cairo_translate(cr, (f % columns) * w, (f / columns) * h);
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_clip(cr);
        paint(cr, f);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    return strip;
}

} // namespace assetgen
