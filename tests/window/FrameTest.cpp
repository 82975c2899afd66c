// The frame: creation, nominal size, full-screen switching on scripted display modes, and the
// device restore driven by injected loss.
#include "tests/window/ComponentFixture.h"

#include "lang/ObjectLock.h"
#include "platform/user/WindowTable.h"
#include "window/GraphicsWWinDX.h"

#include <string>

namespace {

// Drives one live frame through window messages, direct calls and injected display or device
// states, then checks the frame's fields, the simulated screen metrics and the captured debug
// text. Display modes, the cooperative level, the lost-device flag and the sleep and closing flags
// are set from outside the frame, so a test arranges them before the call it examines. Posted
// messages and requested repaints take effect when pump() or an explicit dispatch delivers them.
// Colour depth is read back through the Win32 settings query, not from the frame.
DWORD currentDepth() {
    DEVMODEA mode = {};
    mode.dmSize = sizeof mode;
    EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode);
    return mode.dmBitsPerPel;
}

} // namespace

TEST_F(ComponentFixture, FrameIsCentredInTheWorkAreaWithItsDevice) {
    RECT outer;
    GetWindowRect(frame->hwnd, &outer);
    RECT client = {0, 0, 0, 0};
    GetClientRect(frame->hwnd, &client);
    EXPECT_EQ(client.right, 800);
    POINT origin = {0, 0};
    ClientToScreen(frame->hwnd, &origin);
    // The client area is what gets centred, not the outer rectangle: x = 512 - 400 = 112 and y =
    // 368 - 300 = 68. The height used is 736, the work area's.
    EXPECT_EQ(origin.x, 1024 / 2 - 400);
    EXPECT_EQ(origin.y, 736 / 2 - 300);
    EXPECT_NE(frame->graphics, nullptr);
    EXPECT_NE(frame->graphics->getDevice(), nullptr);
    EXPECT_EQ(window::Component::mainThreadId, GetCurrentThreadId());
}

TEST_F(ComponentFixture, FrameSizeStaysWithinTheNominalSize) {
    // The message claims a client area of 1000 x 900 (width in the low word), and the size the
    // frame reports must still be 800 x 600.
    SendMessageA(frame->hwnd, WM_SIZE, SIZE_RESTORED, MAKELONG(1000, 900));
    EXPECT_EQ(frame->getSize().width, 800);
    EXPECT_EQ(frame->getSize().height, 600);
    RECT before;
    GetWindowRect(frame->hwnd, &before);
    // Without SWP_NOMOVE this asks for a move to (0, 0) as well as a shrink, so unchanged left and
    // right edges show that neither the position nor the width gave way.
    SetWindowPos(frame->hwnd, nullptr, 0, 0, 400, 300, SWP_NOZORDER);
    RECT after;
    GetWindowRect(frame->hwnd, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.right, before.right); // the shrink is refused
}

TEST_F(ComponentFixture, FullScreenPrefersThirtyTwoBits) {
    // The 32-bit mode comes last, so taking the first mode of the right size would end at 16 bits
    // and fail the depth check.
    display.setDisplayModes({{800, 600, 16, 0}, {800, 600, 24, 0}, {800, 600, 32, 0}});
    frame->setFullScreen(true, false);
    EXPECT_TRUE(frame->fullScreen);
    EXPECT_EQ(currentDepth(), 32u);
    EXPECT_TRUE(display.shownFullScreen(frame->hwnd));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    POINT origin = {0, 0};
    ClientToScreen(frame->hwnd, &origin);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
    // Clicks on the scaled screen arrive at the virtual screen's coordinates.
    canvas->requestFocus();
    display.pressButton(frame->hwnd, 0, true, cx(7), cy(9));
    display.pressButton(frame->hwnd, 0, false, cx(7), cy(9));
    pump();
    // An assertion rather than an expectation, because the next lines index the first element and
    // must not run on an empty vector.
    ASSERT_FALSE(canvas->seen.empty());
    EXPECT_EQ(canvas->seen[0].x, 7);
    EXPECT_EQ(canvas->seen[0].y, 9);

    // The capture starts after the first switch, so empty text can only mean that the repeated
    // request logged nothing. It stays open to collect the messages of leaving below.
    kernel_testing::DebugCapture debug;
    frame->setFullScreen(true, false);
    EXPECT_EQ(debug.text(), ""); // already full screen: nothing at all
    frame->setFullScreen(false, false);
    EXPECT_FALSE(frame->fullScreen);
    EXPECT_FALSE(display.shownFullScreen(frame->hwnd));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    // ClientToScreen converts the point in place, so origin has to go back to (0, 0) before it is
    // used again.
    ClientToScreen(frame->hwnd, &(origin = POINT{0, 0}));
    EXPECT_EQ(origin.x, 1024 / 2 - 400);
    std::string text = debug.text();
    EXPECT_NE(text.find("About to leave Full Screen mode, hwnd = "), std::string::npos);
    EXPECT_NE(text.find("Leaving setFullScreen()\n"), std::string::npos);
}

TEST_F(ComponentFixture, SixteenBeatsTwentyFourAndMissingModesAreReported) {
    // Modes are matched against the frame's own size, so the size is changed to fit the 1024 x 768
    // list. With 24 bits listed first, 16 can win only by preference, not by position.
    frame->width = 1024;
    frame->height = 768;
    display.setDisplayModes({{1024, 768, 24, 0}, {1024, 768, 16, 0}, {1024, 768, 8, 0}});
    frame->setFullScreen(true, false);
    EXPECT_EQ(currentDepth(), 16u);
    frame->setFullScreen(false, false);
    std::string caption, text;
    // The hook answers the box without a user and writes to locals captured by reference, so it
    // must be removed before they go out of scope.
    winuser::setMessageBoxHook([&](HWND, const char* t, const char* c, UINT) {
        text = t;
        caption = c;
        return IDOK;
    });
    // An empty list leaves no mode to match, which leads to the error box.
    display.setDisplayModes({});
    frame->setFullScreen(true, false);
    winuser::setMessageBoxHook(nullptr);
    EXPECT_EQ(text, "Unable to switch to Fullscreen mode.");
    EXPECT_EQ(caption, "Tallowick Error");
    EXPECT_FALSE(frame->fullScreen);
    frame->width = 800;
    frame->height = 600;
}

TEST_F(ComponentFixture, FullScreenTheDisplayCannotShowLeavesTheWindowAndSaysSo) {
    RECT before;
    GetWindowRect(frame->hwnd, &before);
    display.refuseFullScreen(true);
    // The refusal is reported on stderr, so the capture must begin before the switch. Fetching the
    // text also ends the capture, hence the copy kept for the last check.
    testing::internal::CaptureStderr();
    frame->setFullScreen(true, false);
    const std::string said = testing::internal::GetCapturedStderr();
    display.refuseFullScreen(false);
    EXPECT_FALSE(frame->fullScreen);
    EXPECT_FALSE(display.shownFullScreen(frame->hwnd));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024); // no virtual mode was set
    RECT after;
    GetWindowRect(frame->hwnd, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_NE(said.find("Full screen cannot be shown"), std::string::npos) << said;
}

TEST_F(ComponentFixture, WithoutModeChangesLeavingNeedsForce) {
    display.setDisplayModes({{800, 600, 32, 0}});
    frame->setFullScreen(true, false);
    // Cleared only after full screen has been entered, so the flag affects nothing but the way
    // out: the plain request is ignored and the screen stays 800 wide until the second argument
    // forces it.
    frame->canChangeDisplayMode = false;
    frame->setFullScreen(false, false);
    EXPECT_TRUE(frame->fullScreen);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    frame->setFullScreen(false, true);
    EXPECT_FALSE(frame->fullScreen);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
}

TEST_F(ComponentFixture, MaximiseAsksForFullScreen) {
    display.setDisplayModes({{800, 600, 32, 0}});
    // This is the command a maximise button sends. The frame takes it as a request for full
    // screen, and the single listed mode matches its size so the switch can succeed.
    SendMessageA(frame->hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(frame->fullScreen);
}

TEST_F(ComponentFixture, RestoreWhileSleepingFailsAtOnce) {
    kernel_testing::DebugCapture debug;
    window::SleepMode::set(true);
    EXPECT_FALSE(frame->RestoreDevice());
    window::SleepMode::set(false);
    EXPECT_NE(debug.text().find("Frame::RestoreDevice(), computer is sleeping\n"),
              std::string::npos);
    // Sleep mode is already off again here, so this second failure can come only from the closing
    // flag.
    window::Component::setClosing(true);
    EXPECT_FALSE(frame->RestoreDevice());
    window::Component::setClosing(false);
    EXPECT_NE(debug.text().find("Frame::RestoreDevice(), computer is exiting\n"),
              std::string::npos);
}

TEST_F(ComponentFixture, LostDeviceIsRestoredOnTheNextPaint) {
    kernel_testing::DebugCapture debug;
    // Direct3D gives this answer when a lost device is ready to be reset, so a single paint is
    // enough to recover. D3DERR_DEVICELOST would mean that a reset is not possible yet.
    d3d9testing::setCooperativeLevel(D3DERR_DEVICENOTRESET);
    {
        // The flag is changed under its own lock, and the inner block releases that lock before
        // the paint is pumped.
        ObjectLock guard(&window::lostDeviceFlag.get());
        window::lostDeviceFlag->lost = true;
    }
    frame->repaint();
    pump();
    EXPECT_FALSE(window::lostDeviceFlag->lost);
    EXPECT_NE(debug.text().find("Lost Device has been successfully restored!!\n"),
              std::string::npos);
}

TEST_F(ComponentFixture, DeviceStillLostInTheBackgroundWaitsAndRetries) {
    kernel_testing::DebugCapture debug;
    d3d9testing::setCooperativeLevel(D3DERR_DEVICELOST);
    winuser::WindowTable::instance().clearForeground(frame->hwnd);
    window::lostDeviceFlag->lost = true;
    EXPECT_FALSE(frame->tryRestoreDevice());
    frame->repaint();
    pump();
    EXPECT_NE(debug.text().find("WM_PAINT: device lost\n"), std::string::npos);
    // The device-lost message re-posts itself until the device comes back.
    PostMessageA(frame->hwnd, window::WMP_LOST_DEVICE, 0, 0);
    MSG message;
    // The message is removed here and dispatched by hand. The later peek uses PM_NOREMOVE, so the
    // re-posted message stays queued for pump() to deliver once the device can be reset.
    ASSERT_TRUE(PeekMessageA(&message, nullptr, window::WMP_LOST_DEVICE, window::WMP_LOST_DEVICE,
                             PM_REMOVE));
    DispatchMessageA(&message);
    EXPECT_TRUE(PeekMessageA(&message, nullptr, window::WMP_LOST_DEVICE, window::WMP_LOST_DEVICE,
                             PM_NOREMOVE));
    d3d9testing::setCooperativeLevel(D3DERR_DEVICENOTRESET);
    SetForegroundWindow(frame->hwnd);
    pump();
    EXPECT_FALSE(window::lostDeviceFlag->lost);
    d3d9testing::setCooperativeLevel(D3D_OK);
}

TEST_F(ComponentFixture, TenConsecutiveLossesRecreateTheDevice) {
    kernel_testing::DebugCapture debug;
    SetForegroundWindow(frame->hwnd);
    d3d9testing::setCooperativeLevel(D3DERR_DEVICELOST);
    int tries = 0;
    bool restored = false;
    // The limit of 20 ends the loop even if no call succeeds. The device stays lost throughout, so
    // the count must show nine failures and then success on the tenth call.
    while (!restored && tries < 20) {
        ++tries;
        restored = frame->RestoreDevice();
    }
    EXPECT_TRUE(restored);
    EXPECT_EQ(tries, 10);
    // Counted on past ten (another answer in between), re-creation still happens.
    d3d9testing::setCooperativeLevel(D3DERR_DEVICELOST);
    // With the setting already at 11, one call must be enough; a comparison for exactly ten would
    // miss this case.
    frame->graphics->setIntSetting(11);
    EXPECT_TRUE(frame->RestoreDevice());
    d3d9testing::setCooperativeLevel(D3D_OK);
}

TEST_F(ComponentFixture, ForcedRestoreFallsBackToThePostedLoop) {
    kernel_testing::DebugCapture debug;
    d3d9testing::setCooperativeLevel(D3DERR_DEVICELOST);
    winuser::WindowTable::instance().clearForeground(frame->hwnd);
    frame->RestoreDeviceIfMainThread();
    std::string text = debug.text();
    EXPECT_NE(text.find("RestoreDeviceIfMainThread(): nCount = 10000\n"), std::string::npos);
    EXPECT_NE(text.find("RestoreDeviceIfMainThread(): forced to post message\n"),
              std::string::npos);
    MSG message;
    // Taking the message out proves it was posted and also keeps it from being handled after the
    // test.
    EXPECT_TRUE(PeekMessageA(&message, frame->hwnd, window::WMP_LOST_DEVICE,
                             window::WMP_LOST_DEVICE, PM_REMOVE));
    d3d9testing::setCooperativeLevel(D3D_OK);
    SetForegroundWindow(frame->hwnd);
    // No restore has succeeded in this test, so the shared flag is cleared by hand.
    window::lostDeviceFlag->lost = false;
}

TEST_F(ComponentFixture, FailedDeviceCreationEndsWithAFailureCode) {
    // In this style the child process runs the test binary afresh up to the death test, rather
    // than continuing from a plain fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in the child, so the injected failure does not reach the parent. If
    // create returned, the exit with 0 would not match the expected code 1.
    EXPECT_EXIT(
        {
            d3d9testing::setCreateFails(true);
            auto* another = new TestFrame();
            another->create(nullptr, util::Rectangle(0, 0, 800, 600));
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "");
}
