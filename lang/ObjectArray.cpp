// lang::ObjectArray: resizing and copying the pointer block.
#include "lang/ObjectArray.h"

#include "lang/ObjectLock.h"

#include <algorithm>

namespace lang {

// Keeps a block of borrowed object pointers that resize replaces and assignment copies, both under
// the array's recursive monitor. Destroying the array frees the block but not the objects;
// releaseElements is the separate step for arrays that own a reference to each element.
ObjectArray::ObjectArray(int n) {
    resize(n);
}

ObjectArray::ObjectArray(const ObjectArray& other) : Object() {
    *this = other;
}

ObjectArray::~ObjectArray() {
    delete[] data;
}

void ObjectArray::resize(int n) {
    ObjectLock hold(this, true);
    // A negative length counts as 0.
    n = std::max(n, 0);
    if (n == length) {
        return;
    }
    // The parentheses null the new slots, so growing from 2 to 5 leaves slots 2 to 4 null.
    Object** block = new Object*[n]();
    std::copy(data, data + std::min(n, length), block);
    delete[] data;
    data = block;
    length = n;
}

ObjectArray& ObjectArray::operator=(const ObjectArray& other) {
    ObjectLock hold(this, true);
    if (&other != this) {
        resize(other.length);
        std::copy(other.data, other.data + other.length, data);
    }
    return *this;
}

bool ObjectArray::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "ObjectArray") == 0 || Object::isInstanceOf(className);
}

const char* ObjectArray::getClassName() const {
    return "ObjectArray";
}

void releaseElements(ObjectArray* array) {
    for (int i = 0; i < array->length; i++) {
        // Null slots are skipped by safeRelease.
        safeRelease(array->data[i]);
        array->data[i] = nullptr;
    }
    array->resize(0);
}

} // namespace lang
