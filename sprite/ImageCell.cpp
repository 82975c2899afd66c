// Cells of strip images, drawn only when they are inside the strip.
#include "sprite/ImageCell.h"

#include "window/Graphics.h"
#include "window/ImageBase.h"

namespace sprite {

bool cellInside(window::ImageBase* image, const util::Rectangle& cell) {
    return image != nullptr && cell.width > 0 && cell.height > 0 && cell.x >= 0 && cell.y >= 0 &&
           cell.x <= image->width - cell.width && cell.y <= image->height - cell.height;
}

void drawCell(window::Graphics* g, window::ImageBase* image, const util::Rectangle& cell, int left,
              int top) {
    if (cellInside(image, cell))
        g->drawImageCentered(image, left, top, cell, 1.0, 1.0, 0.0, 0);
}

} // namespace sprite
