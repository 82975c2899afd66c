// Cursors.
#include "window/Cursor.h"

#include <cstring>

namespace window {

// Compares the exact, case-sensitive name, then defers to the base class.
bool Cursor::isInstanceOf(const char* className) const {
    return std::strcmp(className, "Cursor") == 0 || lang::Object::isInstanceOf(className);
}

} // namespace window
