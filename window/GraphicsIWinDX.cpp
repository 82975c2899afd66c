// window::GraphicsIWinDX: centred image draws into image pixels.
#include "window/GraphicsIWinDX.h"

#include "window/ImageWin32.h"

#include <cstring>

namespace window {

GraphicsIWinDX::GraphicsIWinDX(ImageWin32* target, FancyHelper* helper)
    : GraphicsIWin32(target, helper) {}

bool GraphicsIWinDX::isInstanceOf(const char* className) const {
    return std::strcmp(className, "GraphicsIWinDX") == 0 || GraphicsIWin32::isInstanceOf(className);
}

Graphics* GraphicsIWinDX::create() {
    GraphicsIWinDX* graphics = new GraphicsIWinDX(static_cast<ImageWin32*>(image), fancyHelper);
    graphics->translate(m_originX, m_originY);
    graphics->clip = clip;
    return graphics;
}

bool GraphicsIWinDX::drawImageTransformed(ImageBase* source, int x, int y,
                                          const util::Rectangle& part, double, double, double,
                                          int) {
    if (image == nullptr)
        return false;
    const int halfWidth = part.width >> 1;
    const int halfHeight = part.height >> 1;
    // The clip and the position both take the origin once, so a translated graphics draws the
    // part where it clips it.
    clip = util::Rectangle(0, 0, image->width, image->height);
    clip.intersect(util::Rectangle(m_originX + x - halfWidth, m_originY + y - halfHeight,
                                   part.width, part.height));
    return drawImage(source, x - halfWidth - part.x, y - halfHeight - part.y);
}

} // namespace window
