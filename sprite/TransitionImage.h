// sprite::TransitionImage, one layer of a screen transition or one piece of a transition mask: an
// image (a reference held), the part of it that is drawn, where it was captured, and where it is
// drawn (with the place a taken-over sprite had before).
#pragma once

#include "lang/String.h"
#include "util/Point.h"
#include "util/Rectangle.h"

namespace window {
class ImageBase;
}

namespace sprite {

class TransitionImage {
public:
    TransitionImage();
    // Releases the image.
    ~TransitionImage();
    TransitionImage(const TransitionImage&) = delete;
    TransitionImage& operator=(const TransitionImage&) = delete;

    // Keeps the new image (a reference added; may be null) and drops the old one.
    void setImage(window::ImageBase* newImage);
    // Takes the other record's image (shared, with a reference of its own), name, rectangles and
    // both points.
    void copyFrom(const TransitionImage& other);

    window::ImageBase* image;
    lang::String name;
    util::Rectangle source;
    util::Rectangle target;
    util::Point position;
    util::Point secondPosition;
};

} // namespace sprite
