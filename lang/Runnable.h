// lang::Runnable, the interface of work that a thread runs. A class implementing it is also a
// lang::Object and takes its counting and locking from there.
#pragma once

#include "lang/ObjectI.h"

#include "platform/kernel/kernel.h"

namespace lang {

class Runnable : public virtual ObjectI {
public:
    bool isInstanceOf(const char* className) const override {
        return lstrcmpA(className, "Runnable") == 0;
    }
    const char* getClassName() const override { return "Runnable"; }
    virtual void run() = 0;

protected:
    ~Runnable() = default;
};

} // namespace lang
