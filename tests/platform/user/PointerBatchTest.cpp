// Pointer moves on a real X server (an Xvfb of the test's own, SDL's X11 driver) while the window
// thread waits in GetMessage with a timer running, as the game's does: the moves are read in
// batches, so the window hears of fewer moves than were made, yet of the last position before a
// press, and of the press after the moves that came before it.
#include "platform/user/Backend.h"
#include "platform/user/user.h"

#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct Heard {
    UINT message;
    int x, y;
};

std::vector<Heard>& heard() {
    static std::vector<Heard> list;
    return list;
}

LRESULT CALLBACK recordPointer(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN)
        heard().push_back({message, int(short(LOWORD(lParam))), int(short(HIWORD(lParam)))});
    return DefWindowProcA(window, message, wParam, lParam);
}

const int Moves = 40;
const int Row = 50;
int moveX(int i) {
    return 10 + 4 * i;
}

TEST(PointerBatch, MovesComeInBatchesAndAPressAfterTheLastPosition) {
    if (SDL_WasInit(SDL_INIT_VIDEO))
        GTEST_SKIP() << "the process already chose its video driver";
    test_support::XvfbDisplay server(320, 240);
    if (server.name().empty())
        GTEST_SKIP() << "no X server (Xvfb) can be started here";
    setenv("DISPLAY", server.name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    ASSERT_TRUE(winuser::hasDisplay());

    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = &recordPointer;
    windowClass.lpszClassName = "PointerRecording";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, "PointerRecording", "", WS_POPUP, 0, 0, 320, 240, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
    Display* pointer = XOpenDisplay(server.name().c_str());
    ASSERT_NE(pointer, nullptr);
    const Window root = DefaultRootWindow(pointer);
    // Until the window is mapped under the pointer.
    Window under = 0;
    for (int tries = 0; tries < 200 && !under; ++tries) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        Window rootAgain, child;
        int rx, ry, wx, wy;
        unsigned mask;
        XQueryPointer(pointer, root, &rootAgain, &child, &rx, &ry, &wx, &wy, &mask);
        under = child;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(under, Window(0));
    heard().clear();

    std::atomic<bool> pressed{false};
    std::thread hand([&] {
        for (int i = 0; i < Moves; ++i) {
            XWarpPointer(pointer, None, root, 0, 0, 0, 0, moveX(i), Row);
            XFlush(pointer);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        XEvent press = {};
        press.xbutton.type = ButtonPress;
        press.xbutton.window = under;
        press.xbutton.root = root;
        press.xbutton.x = press.xbutton.x_root = moveX(Moves - 1);
        press.xbutton.y = press.xbutton.y_root = Row;
        press.xbutton.button = Button1;
        press.xbutton.same_screen = True;
        XSendEvent(pointer, under, True, ButtonPressMask, &press);
        XFlush(pointer);
        pressed = true;
    });
    // The window thread as the game's: a timer of its step, and GetMessage between.
    SetTimer(window, 1, 40, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool sawPress = false;
    while (!sawPress && std::chrono::steady_clock::now() < deadline) {
        MSG message;
        GetMessageA(&message, nullptr, 0, 0);
        DispatchMessageA(&message);
        sawPress = !heard().empty() && heard().back().message == WM_LBUTTONDOWN;
    }
    hand.join();
    KillTimer(window, 1);
    DestroyWindow(window);
    XCloseDisplay(pointer);

    ASSERT_TRUE(sawPress);
    int moves = 0;
    for (const Heard& h : heard())
        moves += h.message == WM_MOUSEMOVE ? 1 : 0;
    ASSERT_GE(heard().size(), 2u);
    const Heard& last = heard()[heard().size() - 2];
    EXPECT_EQ(last.message, UINT(WM_MOUSEMOVE));
    EXPECT_EQ(last.x, moveX(Moves - 1));
    EXPECT_EQ(last.y, Row);
    // Read one by one, nearly every move would be heard; in batches a few per timer step.
    EXPECT_LT(moves, Moves / 2);
}

} // namespace
