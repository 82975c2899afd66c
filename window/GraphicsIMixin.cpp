// window::GraphicsIMixin: the references the image graphics hold.
#include "window/GraphicsIMixin.h"

#include "window/FancyHelper.h"
#include "window/ImageBase.h"

namespace window {

// The target image and the optional blit block are held by counted reference until destruction, so
// several surfaces can share them; with a null image the clip keeps its default value.
GraphicsIMixin::GraphicsIMixin(ImageBase* target, FancyHelper* helper)
    : image(target), fancyHelper(helper), pixelMode(0) {
    if (image != nullptr) {
        image->addRef();
        clip = util::Rectangle(0, 0, image->width, image->height);
    }
    if (fancyHelper != nullptr)
        fancyHelper->addRef();
}

GraphicsIMixin::~GraphicsIMixin() {
    lang::safeRelease(fancyHelper);
    lang::safeRelease(image);
}

} // namespace window
