// A window the window manager unmaps (minimised on some desktops, moved to another workspace) is
// out of sight as a minimised one is, through SDL's own events (the offscreen driver): the
// program is told it is minimised and, once it is mapped again, restored and repainted. A window
// the program hid itself is not taken for minimised.
#include "platform/user/Backend.h"
#include "platform/user/user.h"
#include "platform/user/user_testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<WPARAM>& sizeKinds() {
    static std::vector<WPARAM> kinds;
    return kinds;
}
int paints = 0;

LRESULT CALLBACK recordSizes(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SIZE)
        sizeKinds().push_back(wParam);
    if (message == WM_PAINT)
        ++paints;
    return DefWindowProcA(window, message, wParam, lParam);
}

class WindowManagerUnmap : public ::testing::Test {
protected:
    void SetUp() override {
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        if (!driver || std::string(driver) != "offscreen")
            GTEST_SKIP() << "runs on SDL's offscreen driver";
        ASSERT_TRUE(winuser::hasDisplay());
        sizeKinds().clear();
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = &recordSizes;
        windowClass.lpszClassName = "UnmapRecording";
        RegisterClassA(&windowClass);
        window = CreateWindowExA(0, "UnmapRecording", "", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOW);
        pump();
        sizeKinds().clear();
        paints = 0;
    }
    void TearDown() override {
        if (window)
            DestroyWindow(window);
        pump();
        UnregisterClassA("UnmapRecording", nullptr);
    }
    void pump() {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    void windowManager(bool maps) {
        ASSERT_TRUE(winuser::pushNativeInput({3, window, 0, 0, 0, maps, 0}));
        pump();
    }
    bool toldMinimised() const {
        for (WPARAM kind : sizeKinds())
            if (kind == SIZE_MINIMIZED)
                return true;
        return false;
    }

    HWND window = nullptr;
};

TEST_F(WindowManagerUnmap, UnmappedCountsAsMinimisedUntilMappedAgain) {
    windowManager(false);
    EXPECT_TRUE(IsIconic(window));
    EXPECT_TRUE(toldMinimised());
    sizeKinds().clear();
    windowManager(false); // said twice, told once
    EXPECT_TRUE(sizeKinds().empty());

    paints = 0;
    windowManager(true);
    EXPECT_FALSE(IsIconic(window));
    ASSERT_FALSE(sizeKinds().empty());
    EXPECT_EQ(sizeKinds().back(), WPARAM(SIZE_RESTORED));
    EXPECT_GE(paints, 1) << "back in sight it is painted again";
}

TEST_F(WindowManagerUnmap, AWindowTheProgramHidItselfIsNotMinimised) {
    ShowWindow(window, SW_HIDE);
    pump();
    sizeKinds().clear();
    windowManager(false);
    EXPECT_FALSE(IsIconic(window));
    EXPECT_FALSE(toldMinimised());
    // Shown by the window manager without being minimised first: nothing to restore.
    windowManager(true);
    EXPECT_FALSE(IsIconic(window));
}

} // namespace
