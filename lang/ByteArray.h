// lang::ByteArray, a fixed array of bytes (image and sound data, saved games).
#pragma once

#include "lang/Object.h"

namespace lang {

class ByteArray : public Object {
public:
    ByteArray() = default;
    explicit ByteArray(int n);
    ByteArray(const ByteArray& other);
    ~ByteArray() override;

    // A new zeroed block of n values keeping the first min(n, length); always reallocates.
    void resize(int n);
    // Under this array's monitor: the other's length and values.
    ByteArray& operator=(const ByteArray& other);

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override;

    unsigned char* data = nullptr;
    int length = 0;
};

} // namespace lang
