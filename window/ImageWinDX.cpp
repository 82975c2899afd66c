// window::ImageWinDX: construction and its pixel side.
#include "window/ImageWinDX.h"

#include "window/GraphicsIWinDX.h"

#include <cstring>

namespace window {

void ImageWinDX::initTextures() {
    columns = 0;
    rows = 0;
    tileWidth = 0;
    tileHeight = 0;
    generation = 0;
    dynamicTextures = 0;
    std::memset(&world, 0, sizeof(world));
    stackTop = nullptr;
}

// Each constructor sets up the texture part before it loads, so that the loading runs with this
// class's own operations (no DIB section).
ImageWinDX::ImageWinDX(const unsigned char* data, int length) {
    initTextures();
    decodeFromMemory(data, length);
}

ImageWinDX::ImageWinDX(const lang::String& imageName) {
    initTextures();
    name = imageName;
    loadNow();
}

ImageWinDX::ImageWinDX(int blankWidth, int blankHeight, int fill, bool dib) {
    initTextures();
    createBlank(blankWidth, blankHeight, fill, dib);
}

bool ImageWinDX::isInstanceOf(const char* className) const {
    return std::strcmp(className, "ImageWinDX") == 0 || ImageWin32::isInstanceOf(className);
}

Graphics* ImageWinDX::getGraphics() {
    // Drawn into: the pixels are the image's own from now on, not its name's.
    getPixels();
    asNamed = 0;
    return new GraphicsIWinDX(this, nullptr);
}

ImageWin32* ImageWinDX::createCopy() {
    ImageWinDX* copy = new ImageWinDX(width, height, 2, false);
    copyTo(copy);
    return copy;
}

} // namespace window
