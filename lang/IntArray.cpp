// lang::IntArray: resizing and copying the value block.
#include "lang/IntArray.h"

#include "lang/ArrayBlock.h"
#include "lang/ObjectLock.h"

namespace lang {

// Owns a block of ints that resize replaces and the destructor frees; copying and assignment both
// go through operator=, so two arrays do not share a block.
IntArray::IntArray(int n) {
    resize(n);
}

IntArray::IntArray(const IntArray& other) : Object() {
    *this = other;
}

IntArray::~IntArray() {
    delete[] data;
}

void IntArray::resize(int n) {
    resizeBlock(data, length, n);
}

IntArray& IntArray::operator=(const IntArray& other) {
    ObjectLock hold(this, true);
    if (&other != this) {
        // The length must match before the copy, which writes other.length values into data.
        resize(other.length);
        std::copy(other.data, other.data + other.length, data);
    }
    return *this;
}

bool IntArray::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "IntArray") == 0 || Object::isInstanceOf(className);
}

const char* IntArray::getClassName() const {
    return "IntArray";
}

} // namespace lang
