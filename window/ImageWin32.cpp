// window::ImageWin32: the DIB section and the memory DC that GDI draws through.
#include "window/ImageWin32.h"

#include "platform/gdi/gdi.h"
#include "platform/user/user.h"
#include "window/CDCWin32.h"

#include <cstdlib>
#include <cstring>

namespace window {

ImageWin32::ImageWin32() : dc(nullptr), bitmap(nullptr), previous(nullptr) {}

ImageWin32::ImageWin32(const unsigned char* data, int length) : ImageWin32() {
    decodeFromMemory(data, length);
}

ImageWin32::ImageWin32(const lang::String& imageName) : ImageWin32() {
    name = imageName;
    loadNow();
}

ImageWin32::ImageWin32(int blankWidth, int blankHeight, int fill, bool dib) : ImageWin32() {
    createBlank(blankWidth, blankHeight, fill, dib);
}

ImageWin32::~ImageWin32() {
    // The base destructor frees pixels with std::free, which must not meet a DIB's bits, so the
    // bitmap and DC go here first.
    ImageWin32::unload();
}

bool ImageWin32::isInstanceOf(const char* className) const {
    return std::strcmp(className, "ImageWin32") == 0 || ImageBase::isInstanceOf(className);
}

void ImageWin32::updateSize() {
    // Without a DIB section the size set by the decoder or createBlank stands.
    if (bitmap == nullptr)
        return;
    BITMAP info;
    if (GetObjectA(bitmap, sizeof(info), &info) != 0) {
        width = info.bmWidth;
        height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    }
}

void ImageWin32::createBitmap() {
    // An existing DIB is kept, and the size must be set beforehand because it fixes the section's
    // dimensions.
    if (bitmap != nullptr || width <= 0 || height <= 0)
        return;
    BITMAPINFO info;
    std::memset(&info, 0, sizeof(info));
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // rows top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // Four bytes per pixel, so 100 x 50 gives 20000.
    info.bmiHeader.biSizeImage = DWORD(uint64_t(width) * uint64_t(height) * 4u);
    HDC screen = GetDC(nullptr);
    void* bits = nullptr;
    HBITMAP made = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (made == nullptr || bits == nullptr) {
        // The pixels stay where they are; GDI drawing into this image will not happen.
        OutputDebugStringA("CreateDIBSection failed\n");
        if (made != nullptr)
            DeleteObject(made);
        return;
    }
    bitmap = made;
    uint32_t* dibPixels = static_cast<uint32_t*>(bits);
    // Pixels already decoded move into the DIB and their malloc block is freed. From then on
    // pixels points into memory the bitmap owns.
    if (pixels != nullptr) {
        const size_t rowBytes = size_t(getStride());
        for (int row = 0; row < height; ++row)
            std::memcpy(reinterpret_cast<unsigned char*>(dibPixels) + rowBytes * row,
                        reinterpret_cast<unsigned char*>(pixels) + rowBytes * row, rowBytes);
        std::free(pixels);
    }
    pixels = dibPixels;
}

void ImageWin32::unload() {
    // GDI does not delete a bitmap that is still selected into a DC, so the earlier one is put
    // back before DeleteObject.
    if (dc != nullptr) {
        if (previous != nullptr)
            SelectObject(dc->dc, previous);
        previous = nullptr;
    }
    if (bitmap != nullptr) {
        DeleteObject(bitmap);
        bitmap = nullptr;
        pixels = nullptr; // the DIB's bits, gone with it
    }
    if (dc != nullptr) {
        dc->release();
        dc = nullptr;
    }
    // With a DIB, pixels is null by now and the base frees nothing; a plain malloc block is still
    // there and is freed by it.
    ImageBase::unload();
}

Graphics* ImageWin32::getGraphics() {
    return nullptr;
}

ImageWin32* ImageWin32::createCopy() {
    // Fill 2 skips the clearing, since copyTo overwrites the block when the source has pixels. The
    // copy is a DIB only if this image is one, and the caller releases it.
    ImageWin32* copy = new ImageWin32(width, height, 2, hasBitmap());
    copyTo(copy);
    return copy;
}

CDCWin32* ImageWin32::getMemoryDC() {
    // The DC is made once and stays owned by the image; unload releases it, so a caller must not
    // use the pointer after that.
    if (dc != nullptr)
        return dc;
    createBitmap();
    if (bitmap == nullptr)
        return nullptr;
    HWND desktop = GetDesktopWindow();
    HDC screen = GetDC(desktop);
    HDC memory = CreateCompatibleDC(screen);
    ReleaseDC(desktop, screen);
    if (memory == nullptr)
        return nullptr;
    // The bitmap that came with the DC is remembered for unload to select back.
    previous = SelectObject(memory, bitmap);
    dc = new CDCWin32(nullptr, memory);
    return dc;
}

} // namespace window
