// window::Receiver, anything that can be sent an event: every component and every sprite.
#pragma once

#include "lang/ObjectI.h"
#include "platform/kernel/kernel.h"

namespace window {

class Event;

class Receiver : public virtual lang::ObjectI {
public:
    bool isInstanceOf(const char* className) const override {
        return lstrcmpA(className, "Receiver") == 0;
    }
    const char* getClassName() const override { return "Receiver"; }
    virtual bool receive(Event* event) = 0;

protected:
    ~Receiver() = default;
};

} // namespace window
