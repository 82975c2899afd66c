// The screen device context and the desktop queries answered without a display: a 32-bit
// desktop with font smoothing on.
#include "platform/user/user.h"

#include "platform/gdi/DeviceContext.h"

namespace {
// The desktop is a window of its own that nothing draws on; its handle only has to be stable.
struct DesktopTag {
    int unused;
} desktopTag;
} // namespace

HWND GetDesktopWindow() {
    return reinterpret_cast<HWND>(&desktopTag);
}

HDC GetDC(HWND) {
    return gdi::DeviceContext::createScreen()->handle();
}

int ReleaseDC(HWND, HDC hdc) {
    gdi::DeviceContext* dc = gdi::DeviceContext::from(hdc);
    if (!dc || !dc->isScreen())
        return 0;
    gdiRemoveObject(dc);
    delete dc;
    return 1;
}

BOOL SystemParametersInfoA(UINT action, UINT, PVOID value, UINT) {
    if (action == SPI_GETFONTSMOOTHING && value) {
        *static_cast<BOOL*>(value) = TRUE;
        return TRUE;
    }
    return FALSE;
}
