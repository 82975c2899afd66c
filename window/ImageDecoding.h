// The three image decoders: PNG through libpng, JPEG through libjpeg with a memory source, and
// GIF through our own decoder. Each turns a file held in memory into width x height words
// 0xAARRGGBB (rows top-down, no padding) in a block the caller frees with std::free. While
// window::ImageBase::loadingAllowed() is false they find only the size and allocate nothing.
#pragma once

#include <cstdint>

namespace window {

// Images larger than this on either side are refused with a line: the game's widest picture is
// 1920 pixels, and a small hostile file cannot make a huge allocation.
constexpr int kMaxImageSide = 4096;

bool decodePNG(const unsigned char* data, int length, uint32_t** pixels, int* width, int* height,
               bool* hasAlpha);
bool decodeJPEG(const unsigned char* data, int length, uint32_t** pixels, int* width, int* height);
// First frame only. Returns 1 on success, 0 on failure; callers look at the pixel pointer.
int decodeGIF(const unsigned char* data, int length, int* width, int* height, uint32_t** pixels,
              bool* hasAlpha);

// A pixel block of width x height words, or null when a side is not within 1..kMaxImageSide or
// memory runs out. Sizes are computed in 64 bits.
uint32_t* allocatePixels(int width, int height);

} // namespace window
