// The software blitters of the image graphics, on 32-bit 0xAARRGGBB buffers with rows top-down.
// A destination is given by its pixels, its row length in pixels and its height; every clip is a
// rectangle (x, y, width, height) that is first cut to the destination. Images are drawn from a
// blit block (window::FancyHelper): its source pixels and size, colour and alpha factors (128
// leaves a channel unchanged; alpha 0 draws nothing) and an optional drop shadow. Integer
// arithmetic only; fully transparent source pixels are skipped and opaque ones copied.
#pragma once

#include "util/Rectangle.h"

#include <cstdint>

namespace window {

class FancyHelper;

// Alpha blend of the block's source placed at (x, y). A destination with alpha treats pixels of
// alpha 0 as empty: they take the source as it is.
void blendImage(const util::Rectangle& clip, uint32_t* destination, int width, int height,
                const FancyHelper* block, int x, int y, bool destinationHasAlpha);
// Additive blit of the block's source placed at (x, y).
void addImage(const util::Rectangle& clip, uint32_t* destination, int width, int height,
              const FancyHelper* block, int x, int y, bool destinationHasAlpha);
// Darkens the destination under the source's alpha placed at (x, y).
void dropShadow(const util::Rectangle& clip, const FancyHelper* block, uint32_t* destination,
                int width, int height, int x, int y);
// Translucent solid fill of the clip with the colour's alpha.
void fillBlended(const util::Rectangle& clip, uint32_t argb, uint32_t* destination, int stride,
                 int height);
// Writes the value into every pixel of the clip.
void fillSolid(const util::Rectangle& clip, uint32_t argb, uint32_t* destination, int stride,
               int height);
// The colour (r, g, b) through the block's colour factors, opaque.
uint32_t scaleColor(const FancyHelper* block, int r, int g, int b);

} // namespace window
