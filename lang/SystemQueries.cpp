// The system queries over the kernel, window-manager and drawing stand-ins.
#include "lang/SystemQueries.h"

#include "platform/gdi/gdi.h"
#include "platform/kernel/kernel.h"
#include "platform/user/user.h"

// Wraps a few system calls as plain functions that keep no state, so each call asks the system
// afresh.
bool getFontSmoothing() {
    BOOL smoothing = FALSE;
    SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, &smoothing, 0);
    return smoothing != FALSE;
}

int getScreenBitDepth() {
    HDC screen = GetDC(nullptr);
    // A screen with 32 bits on one plane gives 32 * 1 = 32; one with four planes of 1 bit gives 4.
    const int depth = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
    ReleaseDC(nullptr, screen);
    return depth;
}

int getLocaleDecimalSeparator(char* buffer, int size) {
    return GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, size);
}

int getLocaleThousandSeparator(char* buffer, int size) {
    return GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, buffer, size);
}
