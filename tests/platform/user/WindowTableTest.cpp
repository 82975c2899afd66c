// The minimal window records: client size, posting across threads, the foreground window and
// message boxes caught by the testing hook.
#include "platform/user/WindowTable.h"
#include "platform/user/user.h"
#include "platform/user/user_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

TEST(WindowTableTest, ClientRectIsTheRecordSizeFromTheOrigin) {
    auto& table = winuser::WindowTable::instance();
    HWND frame = table.add(nullptr, RECT{100, 50, 900, 650});
    // The corners lie inside the parent, and the client size is their difference: 110 - 10 = 100
    // wide and 70 - 20 = 50 high, with the position dropped.
    HWND canvas = table.add(frame, RECT{10, 20, 110, 70});
    RECT rect;
    ASSERT_TRUE(GetClientRect(canvas, &rect));
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 100);
    EXPECT_EQ(rect.bottom, 50);
    EXPECT_EQ(GetParent(canvas), frame);
    EXPECT_EQ(table.topLevelOf(canvas), frame);
    table.remove(frame);
    EXPECT_FALSE(IsWindow(canvas)); // children go with their parent
    EXPECT_FALSE(GetClientRect(frame, &rect));
}

TEST(WindowTableTest, MessagePostedFromAnotherThreadWaitsInTheOwnersQueue) {
    auto& table = winuser::WindowTable::instance();
    HWND frame = table.add(nullptr, RECT{0, 0, 10, 10});
    // The join comes before the first peek, so the message is already queued when this thread,
    // which added the window, looks for it.
    std::thread poster([frame] { EXPECT_TRUE(PostMessageA(frame, 0x510, 7, 9)); });
    poster.join();
    MSG message;
    EXPECT_FALSE(PeekMessageA(&message, frame, 0x511, 0x511, PM_REMOVE)); // filtered out
    // PM_NOREMOVE leaves the message queued, so the next peek, whose 0, 0 range means no filter,
    // still finds it.
    ASSERT_TRUE(PeekMessageA(&message, frame, 0x510, 0x510, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessageA(&message, frame, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.hwnd, frame);
    EXPECT_EQ(message.message, 0x510u);
    EXPECT_EQ(message.wParam, 7u);
    EXPECT_EQ(message.lParam, 9);
    // The one post gave one message, and the removing peek took it.
    EXPECT_FALSE(PeekMessageA(&message, frame, 0, 0, PM_REMOVE));
    table.remove(frame);
    EXPECT_FALSE(PostMessageA(frame, 0x510, 0, 0));
}

TEST(WindowTableTest, ForegroundIsATopLevelWindow) {
    auto& table = winuser::WindowTable::instance();
    HWND first = table.add(nullptr, RECT{0, 0, 10, 10});
    HWND second = table.add(nullptr, RECT{0, 0, 10, 10});
    HWND child = table.add(second, RECT{0, 0, 5, 5});
    // Asking for the child brings its top-level parent, second, to the foreground.
    ASSERT_TRUE(SetForegroundWindow(child));
    EXPECT_EQ(GetForegroundWindow(), second);
    // The foreground does not pass on to first, although that window still exists: it stays null
    // until it is set again.
    table.remove(second);
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    EXPECT_TRUE(SetForegroundWindow(first));
    EXPECT_EQ(GetForegroundWindow(), first);
    table.remove(first);
}

TEST(WindowTableTest, MessageBoxGoesToTheHookWithItsTexts) {
    std::string text, caption;
    // 99 differs from MB_OK, which is 0, so the last check cannot pass unless the hook stored the
    // type.
    UINT type = 99;
    winuser::setMessageBoxHook([&](HWND, const char* t, const char* c, UINT u) {
        text = t;
        caption = c;
        type = u;
        return IDOK;
    });
    EXPECT_EQ(MessageBoxA(nullptr, "IDS_DXERR_NODLL", "IDS_DXERR_TITLE", MB_OK), IDOK);
    // The hook holds references to this test's locals, so it must be taken out before they go out
    // of scope.
    winuser::setMessageBoxHook(nullptr);
    EXPECT_EQ(text, "IDS_DXERR_NODLL");
    EXPECT_EQ(caption, "IDS_DXERR_TITLE");
    EXPECT_EQ(type, UINT(MB_OK));
}
