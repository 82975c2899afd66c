// lang::ObjectArray, a fixed array of object pointers. It takes no references to its elements:
// whoever fills it manages them.
#pragma once

#include "lang/Object.h"

namespace lang {

class ObjectArray : public Object {
public:
    ObjectArray() = default;
    explicit ObjectArray(int n);
    ObjectArray(const ObjectArray& other);
    ~ObjectArray() override;

    // Under the array's monitor: a new block of n pointers keeping the first min(n, length),
    // the rest null; nothing changes when n is the length already.
    void resize(int n);
    // Under this array's monitor: the same length and pointers as the other (no references).
    ObjectArray& operator=(const ObjectArray& other);

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override;

    Object** data = nullptr;
    int length = 0;
};

// For arrays whose filler gave each element one reference: releases every element, then the
// array is empty.
void releaseElements(ObjectArray* array);

} // namespace lang
