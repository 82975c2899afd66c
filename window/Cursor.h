// window::Cursor, one cursor handle shared by name ("normalCursor", "handCursor", ...); the handle
// is a shared system resource and is not destroyed with the object.
#pragma once

#include "lang/Object.h"
#include "platform/kernel/wintypes.h"

namespace window {

class Cursor : public lang::Object {
public:
    explicit Cursor(HCURSOR handle) : m_handle(handle) {}

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "Cursor"; }

    HCURSOR getHandle() const { return m_handle; }

private:
    HCURSOR m_handle;
};

} // namespace window
