// The dirty region a present is given: the parts of the image that changed since the last
// present, as a few rectangles. Each rectangle costs a read from the image and a send to the
// display of its own, so many small ones are merged into a few larger ones.
#pragma once

#include "platform/kernel/wintypes.h"

#include <vector>

struct _RGNDATA;

namespace d3d9gl {

// At most this many rectangles leave the merging.
constexpr size_t dirtyRectangleLimit = 8;

// The region's rectangles within an image of the given size, merged; false when there is no
// region (everything is to be shown). An empty answer means nothing changed.
bool dirtyRectangles(const struct _RGNDATA* region, int width, int height,
                     std::vector<RECT>* rectangles);
// Merges rectangles (inside one image) into at most dirtyRectangleLimit that cover them all,
// joining those whose joint bounding box wastes little.
void mergeRectangles(std::vector<RECT>* rectangles);

} // namespace d3d9gl
