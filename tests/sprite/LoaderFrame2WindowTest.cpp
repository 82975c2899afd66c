// The loading frame as a window on the null display: another program activated while it is full
// screen minimises it and restoring it brings full screen back; a minimised window tells the
// stage; a device restore and a repaint reach the stage.
#include "sprite/LoaderFrame2.h"

#include "platform/d3d9/d3d9_testing.h"
#include "platform/kernel/kernel_testing.h"
#include "platform/registry/registry_testing.h"
#include "platform/user/user.h"
#include "platform/user/user_testing.h"
#include "sprite/GameCanvas3.h"
#include "tests/support/TempFolder.h"
#include "window/SleepMode.h"

#include <gtest/gtest.h>

namespace {

// A stage that is never loaded: it only notes being told of the minimised window.
class NotedCanvas : public sprite::GameCanvas3 {
public:
    void minimized() override { ++minimizedCalls; }
    void stop() override {}
    void shutdown() override {}
    int minimizedCalls = 0;
};

class LoaderFrameWindow : public ::testing::Test {
protected:
    LoaderFrameWindow() : store(folder.file("registry.sqlite")) {}

    void SetUp() override {
        d3d9testing::resetInjections();
        window::SleepMode::set(false);
        window::Component::setClosing(false);
        frame = new sprite::LoaderFrame2();
        frame->width = 800;
        frame->height = 600;
        ASSERT_TRUE(frame->create(nullptr, util::Rectangle(0, 0, 800, 600)));
        canvas = new NotedCanvas();
        frame->start(canvas, "+datfile", "Game"); // 32 bits, nothing stored: windowed
        canvas->release();
        frame->setVisible(true);
        pump();
        ASSERT_FALSE(frame->fullScreen);
    }
    void TearDown() override {
        if (frame->fullScreen)
            frame->setFullScreen(false, true);
        ChangeDisplaySettingsA(nullptr, 0);
        if (frame->hwnd)
            DestroyWindow(frame->hwnd);
        frame->release();
        pump();
        window::Component::setClosing(false);
        d3d9testing::resetInjections();
    }
    void pump() {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT)
                continue;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    void goFullScreen() {
        frame->setFullScreen(true, false);
        pump();
        ASSERT_TRUE(frame->fullScreen);
        ASSERT_TRUE(display.shownFullScreen(frame->hwnd));
    }

    test_support::TempFolder folder;
    registry_testing::StoreRedirect store;
    winuser::NullDisplay display;
    sprite::LoaderFrame2* frame = nullptr;
    NotedCanvas* canvas = nullptr;
};

TEST_F(LoaderFrameWindow, AnotherProgramActivatedInFullScreenMinimisesAndRestoringReturns) {
    goFullScreen();
    display.activate(frame->hwnd, false);
    pump();
    EXPECT_FALSE(frame->fullScreen);
    EXPECT_TRUE(frame->fullScreenPending);
    EXPECT_TRUE(IsIconic(frame->hwnd));
    EXPECT_TRUE(IsWindowVisible(frame->hwnd)); // shown minimised, as it was shown before
    EXPECT_GE(canvas->minimizedCalls, 1);

    display.minimize(frame->hwnd, false);
    display.activate(frame->hwnd, true);
    pump();
    EXPECT_FALSE(IsIconic(frame->hwnd));
    EXPECT_TRUE(frame->fullScreen);
    EXPECT_FALSE(frame->fullScreenPending);
    EXPECT_TRUE(display.shownFullScreen(frame->hwnd));
}

TEST_F(LoaderFrameWindow, AHiddenFrameStaysHiddenUntilShownAndThenReturnsToFullScreen) {
    goFullScreen();
    ShowWindow(frame->hwnd, SW_HIDE);
    pump();
    frame->onActivate(false);
    pump();
    EXPECT_FALSE(frame->fullScreen);
    EXPECT_TRUE(frame->fullScreenPending);
    EXPECT_FALSE(IsWindowVisible(frame->hwnd));
    // A position change while it is hidden keeps full screen waiting.
    frame->windowPosChanged();
    EXPECT_FALSE(frame->fullScreen);

    ShowWindow(frame->hwnd, SW_RESTORE);
    pump();
    EXPECT_TRUE(IsWindowVisible(frame->hwnd));
    EXPECT_TRUE(frame->fullScreen);
    EXPECT_FALSE(frame->fullScreenPending);
}

TEST_F(LoaderFrameWindow, DeactivationInAWindowChangesNothing) {
    display.activate(frame->hwnd, false);
    pump();
    EXPECT_FALSE(frame->fullScreen);
    EXPECT_FALSE(frame->fullScreenPending);
    EXPECT_FALSE(IsIconic(frame->hwnd));
    EXPECT_EQ(canvas->minimizedCalls, 0);
    // Restored without full screen waiting: it stays a window.
    frame->windowPosChanged();
    EXPECT_FALSE(frame->fullScreen);
}

TEST_F(LoaderFrameWindow, RepaintAndDeviceRestoreAskTheStageToPaint) {
    kernel_testing::DebugCapture debug;
    ValidateRect(frame->hwnd, nullptr);
    canvas->repaint = false;
    frame->repaint();
    EXPECT_NE(debug.text().find("LoaderFrame2::repaint\n"), std::string::npos);
    EXPECT_TRUE(canvas->repaint);
    RECT invalid;
    EXPECT_TRUE(GetUpdateRect(frame->hwnd, &invalid, FALSE));

    // A lost device comes back, and the stage paints everything again.
    d3d9testing::setCooperativeLevel(D3DERR_DEVICENOTRESET);
    canvas->repaint = false;
    EXPECT_TRUE(frame->RestoreDevice());
    EXPECT_TRUE(canvas->repaint);
    EXPECT_EQ(d3d9testing::cooperativeLevel(), D3D_OK);

    // A restore refused while the program closes still leaves the stage to paint when it can.
    window::Component::setClosing(true);
    canvas->repaint = false;
    EXPECT_FALSE(frame->RestoreDevice());
    EXPECT_TRUE(canvas->repaint);
    window::Component::setClosing(false);
}

} // namespace
