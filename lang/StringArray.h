// lang::StringArray, an object array whose elements are lang::String.
#pragma once

#include "lang/ObjectArray.h"
#include "lang/String.h"

namespace lang {

class StringArray : public ObjectArray {
public:
    StringArray() = default;
    explicit StringArray(int n) : ObjectArray(n) {}

    String* get(int i) const { return static_cast<String*>(data[i]); }

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override;
};

} // namespace lang
