// util::Dimension's class identity.
#include "util/Dimension.h"

#include <cstring>

namespace util {

bool Dimension::isInstanceOf(const char* className) const {
    return std::strcmp(className, "Dimension") == 0 || Object::isInstanceOf(className);
}

} // namespace util
