// util::Dimension, a size in pixels.
#pragma once

#include "lang/Object.h"

namespace util {

// Pairs two public ints, zero by default, and answers to the class name "Dimension" besides those
// its base accepts.
class Dimension : public lang::Object {
public:
    Dimension() : width(0), height(0) {}
    Dimension(int w, int h) : width(w), height(h) {}

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "Dimension"; }

    int width;
    int height;
};

} // namespace util
