// Display modes on a scripted list, the virtual full-screen mode and the desktop metrics.
#include "tests/platform/user/UserFixture.h"

#include <set>
#include <tuple>

// Enumerates until EnumDisplaySettingsA fails, so i ends as the number of modes, while the set
// shows which ones were listed.
TEST_F(UserFixture, ModesListTheScriptAndAlways800x600) {
    display.setDisplayModes({{1024, 768, 32, 0}, {800, 600, 16, 0}, {640, 480, 32, DM_INTERLACED}});
    std::set<std::tuple<int, int, int>> listed;
    DEVMODEA mode = {};
    mode.dmSize = sizeof mode;
    DWORD i = 0;
    DWORD interlacedFlags = 0;
    for (; EnumDisplaySettingsA(nullptr, i, &mode); ++i) {
        listed.insert({mode.dmPelsWidth, mode.dmPelsHeight, mode.dmBitsPerPel});
        // mode is refilled on each pass, so the flags of the one 640-wide entry have to be kept
        // here.
        if (mode.dmPelsWidth == 640)
            interlacedFlags = mode.dmDisplayFlags;
    }
    // The script gives three modes, one of them 800x600 at 16 bits; the 24 and 32 bit forms are
    // added, so 3 + 2 = 5.
    EXPECT_EQ(i, 5u);
    EXPECT_TRUE(listed.count({800, 600, 16}));
    EXPECT_TRUE(listed.count({800, 600, 24}));
    EXPECT_TRUE(listed.count({800, 600, 32}));
    EXPECT_EQ(interlacedFlags, static_cast<DWORD>(DM_INTERLACED));
}

TEST_F(UserFixture, VirtualModeChangesMetricsAndShowsTheCoveringWindowFullScreen) {
    display.setDesktop(1920, 1080, RECT{0, 0, 1920, 1040});
    HWND top = frame(800, 600);
    ShowWindow(top, SW_SHOW);
    pump();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(work.bottom, 1040);

    DEVMODEA mode = {};
    mode.dmSize = sizeof mode;
    mode.dmPelsWidth = 800;
    mode.dmPelsHeight = 600;
    mode.dmBitsPerPel = 32;
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    EXPECT_EQ(ChangeDisplaySettingsA(&mode, CDS_TEST), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920); // a test changes nothing
    // Cleared so that the single WM_DISPLAYCHANGE counted below can only come from the real
    // switch.
    log().clear();
    EXPECT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
    ASSERT_EQ(received(WM_DISPLAYCHANGE, top).size(), 1u);
    EXPECT_EQ(received(WM_DISPLAYCHANGE, top)[0].lParam, MAKELONG(800, 600));
    // The smaller mode alone does not put the window full screen; that takes the SetWindowPos
    // below.
    EXPECT_FALSE(display.shownFullScreen(top));

    // Starts from the client area wanted, 800x600 at the origin, and grows it by the borders. The
    // frame may then hang outside the screen while the client area covers it exactly.
    RECT outer = {0, 0, 800, 600};
    AdjustWindowRectEx(&outer, 0x92CB0000, FALSE, 0);
    SetWindowPos(top, HWND_TOPMOST, outer.left, outer.top, outer.right - outer.left,
                 outer.bottom - outer.top, 0);
    EXPECT_TRUE(display.shownFullScreen(top));
    EXPECT_TRUE(GetWindowLongA(top, GWL_EXSTYLE) & WS_EX_TOPMOST);

    // Empties the update region first, so the one found after the mode is restored must come from
    // the restoring.
    ValidateRect(top, nullptr);
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    EXPECT_FALSE(display.shownFullScreen(top));
    RECT update;
    EXPECT_TRUE(GetUpdateRect(top, &update, FALSE)); // shown another way: painted again
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);

    // 1234x600 is in no list, so even a test of it is refused.
    mode.dmPelsWidth = 1234;
    EXPECT_EQ(ChangeDisplaySettingsA(&mode, CDS_TEST), DISP_CHANGE_BADMODE);
}
