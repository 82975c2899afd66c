// window::CMainDC, the screen DC (GetDC(NULL)) held for font metrics and measuring; released on
// destruction.
#pragma once

#include "window/CDCWin32.h"

namespace window {

class CMainDC : public CDCWin32 {
public:
    CMainDC();
    ~CMainDC() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "CMainDC"; }
};

} // namespace window
