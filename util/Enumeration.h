// util::Enumeration, the interface of a walk over a collection's elements.
#pragma once

#include "lang/Object.h"

namespace util {

class Enumeration : public lang::Object {
public:
    virtual bool hasMoreElements() = 0;
    // The next element (no reference added); ask hasMoreElements first.
    virtual lang::Object* nextElement() = 0;
};

} // namespace util
