// window::ImageArray: only its class test.
#include "window/ImageArray.h"

namespace window {

bool ImageArray::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "ImageArray") == 0 || lang::ObjectArray::isInstanceOf(className);
}

} // namespace window
