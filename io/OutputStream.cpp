// io::OutputStream's class identity.
#include "io/OutputStream.h"

namespace io {

bool OutputStream::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "OutputStream") == 0 || Object::isInstanceOf(className);
}

} // namespace io
