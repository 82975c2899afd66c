// The screen DC holder.
#include "window/CMainDC.h"

#include "platform/user/user.h"

#include <cstring>

namespace window {

CMainDC::CMainDC() : CDCWin32(nullptr, GetDC(nullptr)) {}

CMainDC::~CMainDC() {
    if (dc) {
        ReleaseDC(nullptr, dc);
        dc = nullptr; // the base has nothing left to release
    }
}

bool CMainDC::isInstanceOf(const char* className) const {
    return std::strcmp(className, "CMainDC") == 0 || CDCWin32::isInstanceOf(className);
}

} // namespace window
