// The system's plain answers about itself: its version, its system folder and COM start-up.
#include "platform/kernel/kernel.h"

#include <cstring>

namespace {

// Gives fixed answers for the Windows version and system folder, and counts COM initialisations
// separately for each thread without starting anything.
thread_local int comInitialisations = 0;

} // namespace

BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA info) {
    if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
        return FALSE;
    }
    info->dwMajorVersion = 5;
    info->dwMinorVersion = 1;
    info->dwBuildNumber = 2600;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::memset(info->szCSDVersion, 0, sizeof(info->szCSDVersion));
    return TRUE;
}

UINT WINAPI GetSystemDirectoryA(LPSTR buffer, UINT size) {
    static const char folder[] = "C:\\WINDOWS\\system32";
    const UINT length = sizeof(folder) - 1;
    // The folder has 19 characters, so a size of 20 is the smallest that fits. A smaller one
    // returns 20 and copies nothing.
    if (buffer == nullptr || size <= length) {
        return length + 1;
    }
    std::memcpy(buffer, folder, sizeof(folder));
    return length;
}

HRESULT WINAPI CoInitialize(LPVOID) {
    // The first call on a thread gets S_OK, nested ones S_FALSE.
    return comInitialisations++ == 0 ? S_OK : S_FALSE;
}

void WINAPI CoUninitialize() {
    if (comInitialisations > 0) {
        --comInitialisations;
    }
}
