// window::FancyHelper, the parameters of one software blit: colour and alpha factors (128 leaves
// a channel unchanged), an optional drop shadow, and the source pixels with their size.
#pragma once

#include "lang/Object.h"

#include <cstdint>

namespace window {

class FancyHelper : public lang::Object {
public:
    FancyHelper() = default;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "FancyHelper"; }

    int mode = 32;
    int red = 128;
    int green = 128;
    int blue = 128;
    int alpha = 128; // 0 draws nothing
    bool shadow = false;
    int shadowDx = 0;
    int shadowDy = 0;
    const uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0; // source row length in pixels
};

} // namespace window
