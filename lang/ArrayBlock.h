// The block handling shared by the arrays of plain values (lang::IntArray, lang::ByteArray).
#pragma once

#include <algorithm>

namespace lang {

// A new zeroed block of n values keeping the first min(n, length) of the old one, which is freed.
template <typename T> void resizeBlock(T*& data, int& length, int n) {
    n = std::max(n, 0);
    T* block = new T[n]();
    std::copy(data, data + std::min(n, length), block);
    delete[] data;
    data = block;
    length = n;
}

} // namespace lang
