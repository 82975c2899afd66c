// Drawing one rectangular cell of a strip image at scale 1, refusing cells that lie outside the
// strip: a card value or back design read from the settings store may point past the strip's rows.
#pragma once

#include "util/Rectangle.h"

namespace window {
class Graphics;
class ImageBase;
} // namespace window

namespace sprite {

// True when the cell lies wholly inside the image (whose size is known).
bool cellInside(window::ImageBase* image, const util::Rectangle& cell);

// Draws the cell with its top-left corner at (left, top); nothing when the image is missing or the
// cell is not wholly inside it.
void drawCell(window::Graphics* g, window::ImageBase* image, const util::Rectangle& cell, int left,
              int top);

} // namespace sprite
