// io::Reader's class identity.
#include "io/Reader.h"

namespace io {

bool Reader::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "Reader") == 0 || Object::isInstanceOf(className);
}

} // namespace io
