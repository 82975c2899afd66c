// A transition layer's record: the image reference is its only resource.
#include "sprite/TransitionImage.h"

#include "window/ImageBase.h"

namespace sprite {

// Holds one layer's data for a transition; all changes to the image reference go through setImage,
// which the copy also uses.
TransitionImage::TransitionImage() : image(nullptr) {}

TransitionImage::~TransitionImage() {
    lang::safeRelease(image);
}

void TransitionImage::setImage(window::ImageBase* newImage) {
    // The new image gains its reference before the old one is dropped, so setting the image
    // already held cannot delete it.
    if (newImage)
        newImage->addRef();
    lang::safeRelease(image);
    image = newImage;
}

void TransitionImage::copyFrom(const TransitionImage& other) {
    setImage(other.image);
    name = other.name;
    source = other.source;
    target = other.target;
    position.x = other.position.x;
    position.y = other.position.y;
    secondPosition.x = other.secondPosition.x;
    secondPosition.y = other.secondPosition.y;
}

} // namespace sprite
