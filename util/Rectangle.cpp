// util::Rectangle: containment, intersection, hashing and field equality.
#include "util/Rectangle.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace util {

// Compares, hashes and clips rectangles kept as a corner and a size, working out the right and
// bottom edges when needed. equals and hashCode read the same four fields, so equal rectangles
// hash alike, and changing a field changes the hash.
bool Rectangle::equals(const Rectangle& other) const {
    if (&other == this) {
        return true;
    }
    if (!other.isInstanceOf("Rectangle")) {
        return false;
    }
    return x == other.x && y == other.y && width == other.width && height == other.height;
}

int Rectangle::hashCode() const {
    // Wrapping 32-bit arithmetic, done unsigned so that it is defined.
    uint32_t hash = uint32_t(x);
    // Each step moves the earlier fields up 8 bits, so (1, 2, 3, 4) gives 0x01020304.
    hash = hash * 256u + uint32_t(y);
    hash = hash * 256u + uint32_t(width);
    hash = hash * 256u + uint32_t(height);
    return static_cast<int>(hash);
}

bool Rectangle::isInstanceOf(const char* className) const {
    return std::strcmp(className, "Rectangle") == 0 || Object::isInstanceOf(className);
}

void Rectangle::setBounds(const Rectangle& other) {
    x = other.x;
    y = other.y;
    width = other.width;
    height = other.height;
}

bool Rectangle::contains(int px, int py) const {
    return px >= x && px < x + width && py >= y && py < y + height;
}

void Rectangle::intersect(const Rectangle& other) {
    // The edges are taken before x and y change, because the new size is measured from the old
    // ones.
    int right = x + width;
    int bottom = y + height;
    int otherRight = other.x + other.width;
    int otherBottom = other.y + other.height;
    // Strict tests, so rectangles that merely touch give zeros.
    if (x < otherRight && right > other.x && y < otherBottom && bottom > other.y) {
        x = std::max(x, other.x);
        y = std::max(y, other.y);
        width = std::min(right, otherRight) - x;
        height = std::min(bottom, otherBottom) - y;
    } else {
        x = y = width = height = 0;
    }
}

} // namespace util
