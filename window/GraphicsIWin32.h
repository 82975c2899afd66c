// window::GraphicsIWin32, a drawing surface on an image's 32-bit pixels: GDI through the image's
// memory DC for text, lines and shapes (taken on first use), software loops for translucent
// images and fills, and direct pixel access.
#pragma once

#include "window/GraphicsIMixin.h"
#include "window/GraphicsWWin32.h"

namespace window {

class ImageWin32;

class GraphicsIWin32 : public GraphicsWWin32, public GraphicsIMixin {
public:
    // The block may be null: getFancyHelper makes one when a blit needs it.
    GraphicsIWin32(ImageWin32* image, FancyHelper* fancyHelper);
    ~GraphicsIWin32() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "GraphicsIWin32"; }

    void prepareDC() override;
    Graphics* create() override;
    // GDI's BitBlt for an opaque DIB image, else the software blit clipped by the DC's region.
    bool drawImage(ImageBase* image, int x, int y) override;
    bool drawImageBlended(ImageBase* image, int x, int y) override;
    // Opaque, in the current colour through the block's colour factors.
    void fillRect(int x, int y, int width, int height) override;
    void plot(int x, int y) override;
    void setPixel(int x, int y, uint32_t argb) override;
    uint32_t getPixel(int x, int y) override;
    // The image clip becomes the image intersected with the moved rectangle.
    void clipRect(int x, int y, int width, int height) override;
    FancyHelper* getFancyHelper() override;

    // 0 blends, 1 adds; returns the previous mode.
    virtual int setPixelMode(int mode);
    // Translucent fill of the moved rectangle with the colour's alpha.
    virtual void fillRectBlended(int x, int y, int width, int height, uint32_t argb);

protected:
    // The software blit of an image at (x, y) in image pixels, clipped by the image clip.
    void blitImage(ImageBase* source, int x, int y);
    // Loads the block's source fields from the image.
    void fillBlock(ImageBase* source);
    // The target's pixels, loading them first; null when it has none.
    uint32_t* targetPixels();
};

} // namespace window
