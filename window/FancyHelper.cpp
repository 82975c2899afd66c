// The blit parameter block.
#include "window/FancyHelper.h"

#include <cstring>

namespace window {

bool FancyHelper::isInstanceOf(const char* className) const {
    return std::strcmp(className, "FancyHelper") == 0 || lang::Object::isInstanceOf(className);
}

} // namespace window
