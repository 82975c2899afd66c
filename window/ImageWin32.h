// window::ImageWin32, an image that can keep its pixels in a GDI DIB section (32 bits, rows
// top-down) so that GDI draws text and shapes straight into them; the memory DC with the DIB
// selected is made on the first GDI use.
#pragma once

#include "platform/kernel/wintypes.h"
#include "window/ImageBase.h"

namespace window {

class CDCWin32;

class ImageWin32 : public ImageBase {
public:
    // Decodes the bytes at once.
    ImageWin32(const unsigned char* data, int length);
    // Loads the named image at once ("+item", a file, or "a|b").
    explicit ImageWin32(const lang::String& name);
    // A blank image (fill 1: transparent black); dib asks for a DIB section.
    ImageWin32(int width, int height, int fill, bool dib);
    ~ImageWin32() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "ImageWin32"; }

    void updateSize() override;
    // Moves the pixels (when there are any) into a new DIB section.
    void createBitmap() override;
    // Gives the DIB and its DC back, then forgets the pixels as the base does.
    void unload() override;
    Graphics* getGraphics() override;
    bool hasBitmap() const override { return bitmap != nullptr; }
    // A new image of the same kind holding a copy of this one (one reference, the caller's).
    virtual ImageWin32* createCopy();

    // The holder of a memory DC with the DIB selected, made on first use (the DIB first when
    // missing); the image keeps its reference. Null when no DIB can be made.
    CDCWin32* getMemoryDC();

    CDCWin32* dc;
    HBITMAP bitmap;
    HGDIOBJ previous;

protected:
    // For the derived image: nothing loaded or made yet.
    ImageWin32();
};

} // namespace window
