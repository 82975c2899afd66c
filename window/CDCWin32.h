// window::CDCWin32, the owner of one GDI device context: a memory DC (deleted with the holder) or
// a window's DC (released back to its window).
#pragma once

#include "lang/Object.h"
#include "platform/kernel/wintypes.h"

namespace window {

class CDCWin32 : public lang::Object {
public:
    CDCWin32(HWND window, HDC dc) : fontSelected(false), dc(dc), window(window) {}
    ~CDCWin32() override;
    CDCWin32(const CDCWin32&) = delete;
    CDCWin32& operator=(const CDCWin32&) = delete;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "CDCWin32"; }

    bool fontSelected; // a font was selected into the DC
    HDC dc;
    HWND window; // null for a memory DC
};

} // namespace window
