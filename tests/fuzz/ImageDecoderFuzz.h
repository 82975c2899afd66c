// The body of the image decoders' fuzz targets: the decoder on arbitrary bytes (up to a megabyte),
// decoding pixels and, as during description loading, only the size. Nothing it is given may
// crash it, hang it or make it read astray.
#pragma once

#include "window/ImageBase.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

// decode(&pixels, &width, &height) decodes the bytes; the pixels it leaves are freed here.
template <typename Decode> int fuzzImageDecoder(size_t size, Decode decode) {
    if (size > (1u << 20))
        return 0;
    for (int forced : {1, 0}) {
        window::ImageBase::loadingForced = static_cast<unsigned char>(forced);
        window::ImageBase::loadingDepth = forced ? 0 : 1;
        uint32_t* pixels = nullptr;
        int width = 0, height = 0;
        decode(&pixels, &width, &height);
        std::free(pixels);
    }
    return 0;
}
