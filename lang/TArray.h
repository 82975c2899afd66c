// lang::TArray, an object array typed for one element class; it is an ObjectArray in every other
// respect, class name included.
#pragma once

#include "lang/ObjectArray.h"

namespace lang {

template <typename T> class TArray : public ObjectArray {
public:
    TArray() = default;
    explicit TArray(int n) : ObjectArray(n) {}

    T* get(int i) const { return static_cast<T*>(data[i]); }
    void set(int i, T* element) { data[i] = element; }
};

} // namespace lang
