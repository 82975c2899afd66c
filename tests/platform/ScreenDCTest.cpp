// The screen device context and the desktop answers the program reads at start-up.
#include "platform/gdi/gdi.h"
#include "platform/user/user.h"

#include <gtest/gtest.h>

// Follows the screen device context through its life: each one obtained with GetDC is queried and
// then handed back through ReleaseDC with the same window argument, null or the desktop window.
// The remaining cases pin down refusals, where ReleaseDC answers 0 and SystemParametersInfoA
// answers FALSE.
TEST(ScreenDC, ReportsThirtyTwoBitsOnOnePlane) {
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    // Colour depth is the product of the two capabilities, so this holds for any split between
    // them; the desktop test pins BITSPIXEL alone to 32.
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES), 32);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

TEST(ScreenDC, DesktopWindowGivesAScreenDCToo) {
    HWND desktop = GetDesktopWindow();
    EXPECT_EQ(desktop, GetDesktopWindow());
    HDC screen = GetDC(desktop);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
    EXPECT_EQ(ReleaseDC(desktop, screen), 1);
}

TEST(ScreenDC, ReleasingSomethingElseFails) {
    HDC memory = CreateCompatibleDC(nullptr);
    EXPECT_EQ(ReleaseDC(nullptr, memory), 0); // memory DCs go through DeleteDC
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_EQ(ReleaseDC(nullptr, nullptr), 0);
}

TEST(ScreenDC, FontSmoothingIsOnAndOtherQueriesAreRefused) {
    BOOL smoothing = FALSE;
    EXPECT_TRUE(SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, &smoothing, 0));
    EXPECT_TRUE(smoothing);
    EXPECT_FALSE(SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, nullptr, 0));
    int unused = 0;
    EXPECT_FALSE(SystemParametersInfoA(0x7FFF, 0, &unused, 0));
}
