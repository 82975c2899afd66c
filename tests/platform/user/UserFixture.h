// A null display, one registered class whose procedure records every message, and helpers to
// make windows and run the queue.
#pragma once

#include "platform/kernel/kernel_testing.h"
#include "platform/user/user.h"
#include "platform/user/user_testing.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Records what windows of one test class are sent and lets a test change their answers. Each
// message reaches procedure(), which logs it, offers it to handler() and otherwise passes it to
// DefWindowProcA; received() and order() then read the log back. Sent messages are logged during
// the call that causes them, while posted ones, timers and paints need pump() or a loop of the
// test's own.
struct Received {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class UserFixture : public ::testing::Test {
protected:
    // Static, because the window procedure has no pointer to the fixture. The entries therefore
    // outlive a test, and SetUp must clear them.
    static std::vector<Received>& log() {
        static std::vector<Received> entries;
        return entries;
    }
    // Answers of the procedure for particular messages; every other message goes to the default.
    static std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>& handler() {
        static std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> answer;
        return answer;
    }
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        // Logged before the handler is asked, so messages that it answers or refuses are recorded
        // too.
        log().push_back(Received{window, message, wParam, lParam});
        LRESULT result = 0;
        // True from the handler makes `result` the answer; on false, whatever it wrote there is
        // ignored.
        if (handler() && handler()(window, message, wParam, lParam, &result))
            return result;
        return DefWindowProcA(window, message, wParam, lParam);
    }

    void SetUp() override {
        log().clear();
        handler() = nullptr;
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = &procedure;
        windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        windowClass.lpszClassName = "RecordingClass";
        RegisterClassA(&windowClass);
    }
    void TearDown() override {
        // The handler is still installed here, so one that captured a test's locals must not touch
        // them on destruction messages.
        for (HWND each : made)
            if (IsWindow(each))
                DestroyWindow(each);
        MSG drained;
        // The queue belongs to the thread, not the fixture: leftovers, a WM_QUIT included, would
        // reach the next test.
        while (PeekMessageA(&drained, nullptr, 0, 0, PM_REMOVE)) {
        }
        UnregisterClassA("RecordingClass", nullptr);
        handler() = nullptr;
    }

    HWND frame(int width = 800, int height = 600, DWORD style = 0x82CB0000) {
        // Width and height are the client size, with the client origin at (100, 80). By default
        // the outer rectangle becomes {97, 54, 903, 683}, or 806 x 629.
        RECT outer = {100, 80, 100 + width, 80 + height};
        AdjustWindowRectEx(&outer, style, FALSE, 0);
        HWND made1 = CreateWindowExA(0, "RecordingClass", "", style, outer.left, outer.top,
                                     outer.right - outer.left, outer.bottom - outer.top, nullptr,
                                     nullptr, nullptr, nullptr);
        made.push_back(made1);
        return made1;
    }
    HWND child(HWND parent, int x, int y, int width, int height) {
        // Not added to `made`, since a child is destroyed with its parent.
        return CreateWindowExA(0, "RecordingClass", "", WS_CHILD | WS_VISIBLE, x, y, width, height,
                               parent, reinterpret_cast<HMENU>(-1), nullptr, nullptr);
    }
    // Reads and dispatches everything waiting (never blocks).
    std::vector<MSG> pump() {
        std::vector<MSG> read;
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            // WM_QUIT is returned to the caller too, but not dispatched, and reading stops there.
            read.push_back(message);
            if (message.message == WM_QUIT)
                break;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        return read;
    }
    // A null window matches every window. The entries are copies, so they survive a later
    // log().clear().
    std::vector<Received> received(UINT message, HWND window = nullptr) {
        std::vector<Received> found;
        for (const auto& entry : log())
            if (entry.message == message && (!window || entry.window == window))
                found.push_back(entry);
        return found;
    }
    std::vector<UINT> order(HWND window = nullptr) {
        std::vector<UINT> found;
        for (const auto& entry : log())
            if (!window || entry.window == window)
                found.push_back(entry.message);
        return found;
    }

    winuser::NullDisplay display;
    std::vector<HWND> made;
};
