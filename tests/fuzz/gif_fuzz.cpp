// Fuzz target: the GIF decoder on arbitrary bytes, decoding pixels and, as during description
// loading, only the size. Nothing it is given may crash it, hang it or make it read astray.
#include "tests/fuzz/ImageDecoderFuzz.h"
#include "window/ImageDecoding.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzImageDecoder(size, [&](uint32_t** pixels, int* width, int* height) {
        bool alpha = false;
        window::decodeGIF(data, static_cast<int>(size), width, height, pixels, &alpha);
    });
}
