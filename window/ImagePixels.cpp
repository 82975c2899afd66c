// The pixel blocks every decoder hands out.
#include "window/ImageDecoding.h"

#include <cstdlib>

namespace window {

uint32_t* allocatePixels(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide)
        return nullptr;
    uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4u;
    return static_cast<uint32_t*>(std::malloc(static_cast<size_t>(bytes)));
}

} // namespace window
