// DC holders: a selected font is put back to the system font before the DC goes.
#include "window/CDCWin32.h"

#include "platform/gdi/gdi.h"
#include "platform/user/user.h"

#include <cstring>

namespace window {

CDCWin32::~CDCWin32() {
    if (!dc)
        return;
    if (fontSelected)
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
    if (window)
        ReleaseDC(window, dc);
    else
        DeleteDC(dc);
}

bool CDCWin32::isInstanceOf(const char* className) const {
    return std::strcmp(className, "CDCWin32") == 0 || lang::Object::isInstanceOf(className);
}

} // namespace window
