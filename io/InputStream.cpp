// io::InputStream's class identity.
#include "io/InputStream.h"

namespace io {

bool InputStream::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "InputStream") == 0 || Object::isInstanceOf(className);
}

} // namespace io
