// Builds an animation strip: frames painted one by one into cells, row by row.
#pragma once

#include "tools/assetgen/Picture.h"

#include <cairo.h>

#include <functional>

namespace assetgen {

class Strip {
public:
    // `paint` draws frame i into a cell of w x h at the origin (clipped to the cell).
    static Picture build(int frames, int columns, int w, int h,
                         const std::function<void(cairo_t*, int frame)>& paint);
};

} // namespace assetgen
