// window::ImageArray, the images of one description entry as handed to a sprite's init. Like its
// base it takes no references: the loader that fills it keeps the images alive.
#pragma once

#include "lang/ObjectArray.h"

namespace window {

class ImageArray : public lang::ObjectArray {
public:
    ImageArray() = default;
    explicit ImageArray(int n) : lang::ObjectArray(n) {}

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "ImageArray"; }
};

} // namespace window
