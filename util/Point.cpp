// util::Point's class identity.
#include "util/Point.h"

#include <cstring>

namespace util {

bool Point::isInstanceOf(const char* className) const {
    return std::strcmp(className, "Point") == 0 || Object::isInstanceOf(className);
}

} // namespace util
