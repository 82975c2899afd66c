// lang::ByteArray: resizing and copying the value block.
#include "lang/ByteArray.h"

#include "lang/ArrayBlock.h"
#include "lang/ObjectLock.h"

namespace lang {

// Owns a heap block of bytes that construction, resizing and assignment replace through resize, so
// a pointer taken from data is stale after any of them.
ByteArray::ByteArray(int n) {
    resize(n);
}

ByteArray::ByteArray(const ByteArray& other) : Object() {
    *this = other;
}

ByteArray::~ByteArray() {
    delete[] data;
}

void ByteArray::resize(int n) {
    resizeBlock(data, length, n);
}

ByteArray& ByteArray::operator=(const ByteArray& other) {
    // Only this array is locked; the other must not change during the copy.
    ObjectLock hold(this, true);
    if (&other != this) {
        // The length must match before the copy, which writes other.length bytes.
        resize(other.length);
        std::copy(other.data, other.data + other.length, data);
    }
    return *this;
}

bool ByteArray::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "ByteArray") == 0 || Object::isInstanceOf(className);
}

const char* ByteArray::getClassName() const {
    return "ByteArray";
}

} // namespace lang
