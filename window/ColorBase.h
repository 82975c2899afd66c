// ColorBase, a colour value packed as 0xAARRGGBB (alpha in the top byte; 0xFF is opaque).
// Colours are values: copied, never shared, so they need no locking.
#pragma once

#include "lang/Object.h"

#include <cstdint>

class ColorBase : public lang::Object {
public:
    ColorBase() : value(0) {}
    ColorBase(int r, int g, int b, int a);
    ColorBase(const ColorBase& other) : lang::Object(other), value(other.value) {}
    ColorBase& operator=(const ColorBase& other) {
        value = other.value;
        return *this;
    }

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "ColorBase"; }

    // True when other is a colour holding the same value.
    virtual bool sameColor(const lang::Object* other) const;

    uint32_t value;
};
