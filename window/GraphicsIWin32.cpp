// window::GraphicsIWin32: GDI into the image's DIB, software loops on its pixels.
#include "window/GraphicsIWin32.h"

#include "lang/ObjectLock.h"
#include "platform/gdi/gdi.h"
#include "util/Region.h"
#include "window/Blitters.h"
#include "window/CDCWin32.h"
#include "window/FancyHelper.h"
#include "window/ImageWin32.h"

#include <cstring>
#include <vector>

namespace window {

namespace {

// The rectangles of a region, empty when it has none or its data is not a rectangle list.
std::vector<util::Rectangle> regionRectangles(util::Region* region) {
    std::vector<util::Rectangle> rectangles;
    HRGN handle = region != nullptr ? region->getHandle() : nullptr;
    if (handle == nullptr)
        return rectangles;
    // Called without a buffer, GetRegionData returns the number of bytes it needs; on failure it
    // returns 0, which the header-size test below also rejects.
    DWORD size = GetRegionData(handle, 0, nullptr);
    if (size < sizeof(RGNDATAHEADER))
        return rectangles;
    std::vector<unsigned char> bytes(size);
    RGNDATA* data = reinterpret_cast<RGNDATA*>(bytes.data());
    if (GetRegionData(handle, size, data) == 0 || data->rdh.iType != RDH_RECTANGLES)
        return rectangles;
    DWORD count = data->rdh.nCount;
    // The count is read from the data itself, so it has to fit the bytes obtained before the loop
    // reads that many RECTs.
    if (sizeof(RGNDATAHEADER) + size_t(count) * sizeof(RECT) > size)
        return rectangles;
    for (DWORD i = 0; i < count; ++i) {
        RECT rect;
        // The list starts right after the header. A RECT stores edges, so left 10, top 20, right
        // 50, bottom 60 becomes a 40 by 40 rectangle at (10, 20).
        std::memcpy(&rect, bytes.data() + sizeof(RGNDATAHEADER) + i * sizeof(RECT), sizeof(RECT));
        rectangles.emplace_back(rect.left, rect.top, rect.right - rect.left,
                                rect.bottom - rect.top);
    }
    return rectangles;
}

} // namespace

GraphicsIWin32::GraphicsIWin32(ImageWin32* target, FancyHelper* helper)
    : GraphicsWWin32(), GraphicsIMixin(target, helper) {}

GraphicsIWin32::~GraphicsIWin32() {
    // The DC goes back before the mixin lets go of the image whose DIB it holds.
    ObjectLock guard(&gdiLock.get());
    GraphicsWWin32::dispose();
}

bool GraphicsIWin32::isInstanceOf(const char* className) const {
    return std::strcmp(className, "GraphicsIWin32") == 0 || GraphicsWWin32::isInstanceOf(className);
}

// Takes the memory DC once: it returns at once while a DC is held or when the image is of another
// kind. SaveDC runs before the clip is set, so restoring to savedDC also undoes that clip.
void GraphicsIWin32::prepareDC() {
    if (dc != nullptr || image == nullptr || !image->isInstanceOf("ImageWin32"))
        return;
    CDCWin32* holder = static_cast<ImageWin32*>(image)->getMemoryDC();
    if (holder == nullptr)
        return;
    holder->addRef();
    dc = holder;
    savedDC = SaveDC(dc->dc);
    // clipRect adds the origin and reaches GDI only when dc is set, hence the subtraction and the
    // place after the assignment. With origin 10 and clip.x 30 it is passed 20 and arrives at 30
    // again.
    clipRect(clip.x - m_originX, clip.y - m_originY, clip.width, clip.height);
}

// The child shares the image, the block and, if one is taken, the DC, on which it saves a level of
// its own. Colours and pixel mode are not handed over here. A block that is still null is not
// shared later: each graphics then makes its own on demand.
Graphics* GraphicsIWin32::create() {
    GraphicsIWin32* graphics = new GraphicsIWin32(static_cast<ImageWin32*>(image), fancyHelper);
    if (dc != nullptr) {
        dc->addRef();
        graphics->dc = dc;
        graphics->savedDC = SaveDC(dc->dc);
    }
    graphics->setOrigin(m_originX, m_originY);
    graphics->clip = clip;
    return graphics;
}

uint32_t* GraphicsIWin32::targetPixels() {
    return image != nullptr ? image->getPixels() : nullptr;
}

void GraphicsIWin32::plot(int x, int y) {
    uint32_t* pixels = targetPixels();
    x += m_originX;
    y += m_originY;
    if (pixels == nullptr || x < 0 || y < 0 || x >= image->width || y >= image->height)
        return;
    // The stride is in bytes, so a quarter of it is the row length in pixels; the 64-bit product
    // keeps the index from overflowing. The OR makes the pixel opaque whatever alpha the colour
    // has.
    pixels[int64_t(y) * (image->getStride() / 4) + x] = m_color.value | 0xFF000000u;
    image->changed = 1;
}

void GraphicsIWin32::setPixel(int x, int y, uint32_t argb) {
    uint32_t* pixels = targetPixels();
    x += m_originX;
    y += m_originY;
    if (pixels == nullptr || x < 0 || y < 0 || x >= image->width || y >= image->height)
        return;
    uint32_t& pixel = pixels[int64_t(y) * (image->getStride() / 4) + x];
    const uint32_t a = argb >> 24;
    // Full alpha is handled apart because the weights below are out of 256: 255 over 0 would come
    // out as 255 * 255 / 256 = 254.
    if (a == 255) {
        pixel = argb;
    } else {
        uint32_t result = 0xFF000000u;
        for (int shift = 0; shift <= 16; shift += 8) {
            uint32_t d = (pixel >> shift) & 0xFF;
            uint32_t c = (argb >> shift) & 0xFF;
            // With alpha 128, 200 over 100 gives (100 * 128 + 200 * 128) / 256 = 150. Alpha 0
            // keeps the old colour but still makes the pixel opaque.
            result |= (((d * (256 - a) + c * a) / 256) & 0xFF) << shift;
        }
        pixel = result;
    }
    image->changed = 1;
}

uint32_t GraphicsIWin32::getPixel(int x, int y) {
    uint32_t* pixels = targetPixels();
    x += m_originX;
    y += m_originY;
    if (pixels == nullptr || x < 0 || y < 0 || x >= image->width || y >= image->height)
        return 0;
    return pixels[int64_t(y) * (image->getStride() / 4) + x];
}

void GraphicsIWin32::clipRect(int x, int y, int width, int height) {
    if (image == nullptr)
        return;
    clip = util::Rectangle(0, 0, image->width, image->height);
    clip.intersect(util::Rectangle(x + m_originX, y + m_originY, width, height));
    // GDI takes edges, not sizes: x 10 and width 40 give a right edge of 50, itself outside.
    // Without a DC only the image clip is set, and prepareDC passes it on later.
    if (dc != nullptr)
        IntersectClipRect(dc->dc, x + m_originX, y + m_originY, x + m_originX + width,
                          y + m_originY + height);
}

FancyHelper* GraphicsIWin32::getFancyHelper() {
    if (fancyHelper == nullptr)
        fancyHelper = new FancyHelper();
    return fancyHelper;
}

// After this call fancyHelper is not null, which blitImage and drawImage rely on. An empty source
// leaves the pixel pointer null instead of asking the image for pixels.
void GraphicsIWin32::fillBlock(ImageBase* source) {
    FancyHelper* block = getFancyHelper();
    block->width = source->width;
    block->height = source->height;
    block->stride = source->getStride() / 4;
    block->pixels = nullptr;
    if (source->width > 0 && source->height > 0)
        block->pixels = source->getPixels();
}

// Expects a non-null target and a position that already includes the origin. The block's colour
// factors stay as its last user left them.
void GraphicsIWin32::blitImage(ImageBase* source, int x, int y) {
    fillBlock(source);
    uint32_t* pixels = targetPixels();
    if (pixels != nullptr)
        blendImage(clip, pixels, image->getStride() / 4, image->height, fancyHelper, x, y,
                   image->hasAlpha != 0);
    image->changed = 1;
}

bool GraphicsIWin32::drawImageBlended(ImageBase* source, int x, int y) {
    if (source == nullptr || image == nullptr)
        return false;
    // GDI batches its calls; flushing completes them in the DIB before the software loop works on
    // the same pixels directly.
    GdiFlush();
    blitImage(source, x + m_originX, y + m_originY);
    return true;
}

void GraphicsIWin32::fillRect(int x, int y, int width, int height) {
    if (image == nullptr)
        return;
    GdiFlush();
    // Works on a copy, so the fill does not narrow the clip for later draws.
    util::Rectangle area = clip;
    area.intersect(util::Rectangle(x + m_originX, y + m_originY, width, height));
    FancyHelper* block = getFancyHelper();
    uint32_t argb = m_color.value;
    uint32_t color =
        scaleColor(block, int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF));
    uint32_t* pixels = targetPixels();
    if (pixels != nullptr)
        fillSolid(area, color, pixels, image->getStride() / 4, image->height);
    image->changed = 1;
}

int GraphicsIWin32::setPixelMode(int mode) {
    int previous = pixelMode;
    pixelMode = mode == 1 ? 1 : 0;
    return previous;
}

bool GraphicsIWin32::drawImage(ImageBase* source, int x, int y) {
    if (source == nullptr || image == nullptr || source->getPixels() == nullptr)
        return false;
    // GDI serves only an opaque source, bitmaps on both sides and blend mode. This path returns
    // before the modulation colour reaches the block.
    if (!source->hasAlpha && source->hasBitmap() && image->hasBitmap() && pixelMode != 1)
        return GraphicsWWin32::drawImage(source, x, y);
    fillBlock(source);
    FancyHelper* block = fancyHelper;
    const uint32_t modulation = m_modulationColor.value;
    // The modulation is split into factors of 0 to 255: 0x80FF4020 gives alpha 128, red 255, green
    // 64, blue 32. They remain in the shared block afterwards, where fillRect picks them up.
    block->red = int((modulation >> 16) & 0xFF);
    block->green = int((modulation >> 8) & 0xFF);
    block->blue = int(modulation & 0xFF);
    block->alpha = int(modulation >> 24);
    uint32_t* pixels = targetPixels();
    if (pixels == nullptr)
        return false;
    const int stride = image->getStride() / 4;
    const bool targetAlpha = image->hasAlpha != 0;
    const int left = x + m_originX;
    const int top = y + m_originY;
    bool walked = false;
    if (dc != nullptr) {
        GdiFlush();
        util::Region* region = getClipRegion();
        std::vector<util::Rectangle> rectangles = regionRectangles(region);
        // The rectangles are copies, so the region's reference can go back before they are used.
        region->release();
        for (const util::Rectangle& rect : rectangles) {
            if (pixelMode == 1) {
                if (block->alpha != 0)
                    addImage(rect, pixels, stride, image->height, block, left, top, targetAlpha);
            } else {
                blendImage(rect, pixels, stride, image->height, block, left, top, targetAlpha);
            }
        }
        walked = !rectangles.empty();
    }
    if (!walked)
        blendImage(clip, pixels, stride, image->height, block, left, top, targetAlpha);
    image->changed = 1;
    return true;
}

void GraphicsIWin32::fillRectBlended(int x, int y, int width, int height, uint32_t argb) {
    uint32_t* pixels = targetPixels();
    if (pixels == nullptr)
        return;
    const int stride = image->getStride() / 4;
    const util::Rectangle target(x + m_originX, y + m_originY, width, height);
    bool walked = false;
    if (dc != nullptr) {
        GdiFlush();
        util::Region* region = getClipRegion();
        std::vector<util::Rectangle> rectangles = regionRectangles(region);
        region->release();
        // Taken by value because intersect changes it. GDI's region rectangles do not overlap, so
        // a pixel is blended once even when the fill spans several of them.
        for (util::Rectangle rect : rectangles) {
            rect.intersect(target);
            fillBlended(rect, argb, pixels, stride, image->height);
        }
        walked = !rectangles.empty();
    }
    if (!walked) {
        util::Rectangle rect = target;
        rect.intersect(clip);
        fillBlended(rect, argb, pixels, stride, image->height);
    }
    image->changed = 1;
}

} // namespace window
