// window::LostDeviceFlag: class identity of the lost-device flag.
#include "window/LostDeviceFlag.h"

namespace window {

bool LostDeviceFlag::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "LostDeviceFlag") == 0 || lang::Object::isInstanceOf(className);
}

} // namespace window
