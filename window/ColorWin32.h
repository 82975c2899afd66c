// ColorWin32, the colour class that components and graphics store; a ColorBase with its own name.
#pragma once

#include "window/ColorBase.h"

class ColorWin32 : public ColorBase {
public:
    ColorWin32() = default;
    ColorWin32(int r, int g, int b, int a) : ColorBase(r, g, b, a) {}
    ColorWin32(const ColorBase& other) : ColorBase(other) {}
    // The packed value stored unchanged.
    explicit ColorWin32(uint32_t argb) { value = argb; }

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "ColorWin32"; }
};
