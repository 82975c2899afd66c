// Where the frame puts itself: the sizes it answers WM_GETMINMAXINFO with, a frame made to fit
// the work area or covering the whole screen, and the child that gets the focus back when the
// frame is activated or when the focus was asked for from another thread.
#include "tests/window/ComponentFixture.h"

#include <thread>

namespace {

SIZE outerSize(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

SIZE clientSize(HWND window) {
    RECT r = {0, 0, 0, 0};
    GetClientRect(window, &r);
    return SIZE{r.right, r.bottom};
}

MINMAXINFO askMinMax(HWND window) {
    MINMAXINFO info = {};
    info.ptMaxSize = POINT{-7, -7};
    info.ptMaxPosition = POINT{-7, -7};
    info.ptMinTrackSize = POINT{-7, -7};
    info.ptMaxTrackSize = POINT{-7, -7};
    EXPECT_EQ(SendMessageA(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)), 0);
    return info;
}

// A second frame made with its own settings; destroyed with the object.
struct OtherFrame {
    TestFrame* frame = new TestFrame();
    OtherFrame(bool resizable, bool fixedFullScreen, const util::Rectangle& r) {
        frame->resizable = resizable;
        frame->fixedFullScreen = fixedFullScreen;
        created = frame->create(nullptr, r);
    }
    ~OtherFrame() {
        if (frame->hwnd)
            DestroyWindow(frame->hwnd);
        frame->release();
    }
    bool created = false;
};

} // namespace

// A frame of fixed size cannot be resized or maximised past its own size; a resizable one is
// never smaller than its nominal size and maximises to the work area. In full screen the
// maximised position is where the frame sits, border off-screen.
TEST_F(ComponentFixture, MinMaxInfoFollowsTheFrameKind) {
    const SIZE fixedOuter = outerSize(frame->hwnd);
    MINMAXINFO fixed = askMinMax(frame->hwnd);
    EXPECT_EQ(fixed.ptMaxSize.x, fixedOuter.cx);
    EXPECT_EQ(fixed.ptMaxSize.y, fixedOuter.cy);
    EXPECT_EQ(fixed.ptMinTrackSize.x, 0);
    EXPECT_EQ(fixed.ptMaxTrackSize.y, 0);
    EXPECT_EQ(fixed.ptMaxPosition.x, -7) << "windowed: the position is the system's";

    OtherFrame resizable(true, false, util::Rectangle(0, 0, 800, 600));
    ASSERT_TRUE(resizable.created);
    MINMAXINFO grown = askMinMax(resizable.frame->hwnd);
    EXPECT_EQ(grown.ptMinTrackSize.x, fixedOuter.cx);
    EXPECT_EQ(grown.ptMinTrackSize.y, fixedOuter.cy);
    EXPECT_EQ(grown.ptMaxPosition.x, 0);
    EXPECT_EQ(grown.ptMaxPosition.y, 0);
    EXPECT_EQ(grown.ptMaxSize.x, 1024);
    EXPECT_EQ(grown.ptMaxSize.y, 736);
    EXPECT_EQ(grown.ptMaxTrackSize.x, 1024);
    EXPECT_EQ(grown.ptMaxTrackSize.y, 736);

    display.setDisplayModes({{800, 600, 32, 0}});
    frame->setFullScreen(true, false);
    ASSERT_TRUE(frame->fullScreen);
    RECT placed;
    GetWindowRect(frame->hwnd, &placed);
    MINMAXINFO full = askMinMax(frame->hwnd);
    EXPECT_EQ(full.ptMaxPosition.x, placed.left);
    EXPECT_EQ(full.ptMaxPosition.y, placed.top);
    EXPECT_LT(placed.left, 0);
}

// A size given negative asks for the frame to fit the work area: a size that fits is kept, a
// larger one shrinks to the work area less the borders and a menu's height.
TEST_F(ComponentFixture, AFrameMadeToFitTheWorkAreaShrinksOnlyWhenItMust) {
    OtherFrame small(false, false, util::Rectangle(0, 0, -640, -480));
    ASSERT_TRUE(small.created);
    EXPECT_EQ(clientSize(small.frame->hwnd).cx, 640);
    EXPECT_EQ(clientSize(small.frame->hwnd).cy, 480);

    OtherFrame large(false, false, util::Rectangle(0, 0, -1600, -1200));
    ASSERT_TRUE(large.created);
    const SIZE client = clientSize(large.frame->hwnd);
    EXPECT_EQ(client.cx, 1024 - 4);
    EXPECT_EQ(client.cy, 736 - 4 -
                             2 * (GetSystemMetrics(SM_CYSIZEFRAME) + GetSystemMetrics(SM_CYBORDER)) -
                             GetSystemMetrics(SM_CYMENU));
    RECT outer;
    GetWindowRect(large.frame->hwnd, &outer);
    EXPECT_LT(outer.right - outer.left, 1024 + 2 * GetSystemMetrics(SM_CXSIZEFRAME) + 4);
}

// A fixed full-screen frame covers the screen, topmost and without a border, from creation on;
// switching full screen off leaves it so.
TEST_F(ComponentFixture, AFixedFullScreenFrameCoversTheScreen) {
    OtherFrame whole(false, true, util::Rectangle(0, 0, 800, 600));
    ASSERT_TRUE(whole.created);
    RECT outer;
    GetWindowRect(whole.frame->hwnd, &outer);
    EXPECT_EQ(outer.left, 0);
    EXPECT_EQ(outer.top, 0);
    EXPECT_EQ(outer.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(outer.bottom, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(clientSize(whole.frame->hwnd).cx, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_TRUE(GetWindowLongA(whole.frame->hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_FALSE(GetWindowLongA(whole.frame->hwnd, GWL_STYLE) & WS_CAPTION);
    whole.frame->setFullScreen(false, false);
    GetWindowRect(whole.frame->hwnd, &outer);
    EXPECT_EQ(outer.right, GetSystemMetrics(SM_CXSCREEN));
}

// The child that last asked for the focus gets it back when the frame is activated; a request
// made on another thread (where focus cannot be given) is retried on the window's own thread.
TEST_F(ComponentFixture, TheFocusReturnsToTheChildThatAskedForIt) {
    canvas->requestFocus();
    pump();
    ASSERT_EQ(GetFocus(), canvas->hwnd);
    SetFocus(frame->hwnd);
    ASSERT_EQ(GetFocus(), frame->hwnd);
    SendMessageA(frame->hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(GetFocus(), frame->hwnd) << "posted, so given on the next pump";
    pump();
    EXPECT_EQ(GetFocus(), canvas->hwnd);

    SetFocus(frame->hwnd);
    std::thread([this] { canvas->requestFocus(); }).join();
    EXPECT_EQ(GetFocus(), frame->hwnd);
    pump();
    EXPECT_EQ(GetFocus(), canvas->hwnd) << "the 0x464 retry gave it";
}
