// Colour values.
#include "window/ColorBase.h"

#include <cstring>

// Only the low 8 bits of each argument count: 256 becomes 0, not 255.
ColorBase::ColorBase(int r, int g, int b, int a)
    : value((static_cast<uint32_t>(a & 0xFF) << 24) | (static_cast<uint32_t>(r & 0xFF) << 16) |
            (static_cast<uint32_t>(g & 0xFF) << 8) | static_cast<uint32_t>(b & 0xFF)) {}

bool ColorBase::isInstanceOf(const char* className) const {
    return std::strcmp(className, "ColorBase") == 0 || lang::Object::isInstanceOf(className);
}

bool ColorBase::sameColor(const lang::Object* other) const {
    // The class test must precede the unchecked cast; a ColorWin32 passes it through its base.
    return other != nullptr && other->isInstanceOf("ColorBase") &&
           static_cast<const ColorBase*>(other)->value == value;
}
