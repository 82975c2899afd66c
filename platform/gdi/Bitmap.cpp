// 32-bit bitmaps for DIB sections.
#include "platform/gdi/Bitmap.h"

#include <new>

namespace gdi {

// Builds the pixel store behind a bitmap: create checks the size, allocates the pixels, and passes
// their ownership to the object, which frees them when it dies.
Bitmap::Bitmap(int width, int height, bool topDown, bool stock, std::unique_ptr<uint32_t[]> bits)
    : GdiObject(kKind, stock), m_width(width), m_height(height), m_topDown(topDown),
      m_bits(std::move(bits)) {}

Bitmap* Bitmap::create(int width, int height, bool topDown, bool stock) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return nullptr;
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // The trailing () zeroes every pixel; nothrow turns exhausted memory into the null tested
    // below.
    std::unique_ptr<uint32_t[]> bits(new (std::nothrow) uint32_t[count]());
    if (!bits)
        return nullptr;
    return new Bitmap(width, height, topDown, stock, std::move(bits));
}

} // namespace gdi
