// Fuzz target: the GIF decoder on arbitrary bytes, decoding pixels and, as during description
// loading, only the size. Nothing it is given may crash it, hang it or make it read astray.
#include "window/ImageBase.h"
#include "window/ImageDecoding.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    for (int forced : {1, 0}) {
        window::ImageBase::loadingForced = static_cast<unsigned char>(forced);
        window::ImageBase::loadingDepth = forced ? 0 : 1;
        uint32_t* pixels = nullptr;
        int width = 0, height = 0;
        bool alpha = false;
        window::decodeGIF(data, static_cast<int>(size), &width, &height, &pixels, &alpha);
        std::free(pixels);
    }
    return 0;
}
