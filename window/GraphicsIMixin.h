// window::GraphicsIMixin, the second base of the image graphics: direct access to the target
// image's 32-bit pixels, the blit parameter block shared with the graphics made by create, the
// clip rectangle of the image and the pixel mode of the software blits.
#pragma once

#include "util/Rectangle.h"

namespace window {

class FancyHelper;
class ImageBase;

class GraphicsIMixin {
public:
    // Keeps the image and the block (a reference on each; the block may be null). The clip starts
    // as the whole image.
    GraphicsIMixin(ImageBase* image, FancyHelper* fancyHelper);
    virtual ~GraphicsIMixin();
    GraphicsIMixin(const GraphicsIMixin&) = delete;
    GraphicsIMixin& operator=(const GraphicsIMixin&) = delete;

    ImageBase* image;
    FancyHelper* fancyHelper;
    util::Rectangle clip;
    int pixelMode; // 0 blend, 1 add
};

} // namespace window
