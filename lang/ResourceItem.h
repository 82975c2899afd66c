// lang::ResourceItem, the bytes of one named item of the resource chain, shared by reference.
#pragma once

#include "lang/Object.h"

namespace lang {

class ResourceItem : public Object {
public:
    // The item's bytes; null when they could not be had.
    virtual char* getData() = 0;
    virtual int getSize() = 0;

    bool isInstanceOf(const char* className) const override {
        return lstrcmpA(className, "ResourceItem") == 0 || Object::isInstanceOf(className);
    }
};

} // namespace lang
