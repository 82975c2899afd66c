// The window layer's colour class.
#include "window/ColorWin32.h"

#include <cstring>

bool ColorWin32::isInstanceOf(const char* className) const {
    return std::strcmp(className, "ColorWin32") == 0 || ColorBase::isInstanceOf(className);
}
