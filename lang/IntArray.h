// lang::IntArray, a fixed array of 32-bit signed integers (the deck's orders, the numbers of a
// description entry).
#pragma once

#include "lang/Object.h"

namespace lang {

class IntArray : public Object {
public:
    IntArray() = default;
    explicit IntArray(int n);
    IntArray(const IntArray& other);
    ~IntArray() override;

    // A new zeroed block of n values keeping the first min(n, length); always reallocates.
    void resize(int n);
    // Under this array's monitor: the other's length and values.
    IntArray& operator=(const IntArray& other);

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override;

    int* data = nullptr;
    int length = 0;
};

} // namespace lang
