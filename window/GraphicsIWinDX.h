// window::GraphicsIWinDX, the image graphics of the images that sprites and the game make
// (window::ImageWinDX): the pixel operations and software blits of window::GraphicsIWin32, and
// image draws placed by their centre.
#pragma once

#include "window/GraphicsIWin32.h"

namespace window {

class GraphicsIWinDX : public GraphicsIWin32 {
public:
    GraphicsIWinDX(ImageWin32* image, FancyHelper* fancyHelper);

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "GraphicsIWinDX"; }

    // The same image and blit block, this origin and a copy of the image clip.
    Graphics* create() override;
    // The source part lands centred on (x, y); scale, rotation and flip are not applied.
    bool drawImageTransformed(ImageBase* image, int x, int y, const util::Rectangle& source,
                              double scaleX, double scaleY, double degrees, int flip) override;
};

} // namespace window
