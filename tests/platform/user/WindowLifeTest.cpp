// Creation and destruction message order, the size after creation, placement and its inverse,
// showing, styles, titles, icons and the coordinate conversions.
#include "tests/platform/user/UserFixture.h"

#include "platform/modules/modules.h"

#include <algorithm>

// Follows windows from creation to destruction, comparing the messages the fixture logged with the
// state that the window calls report. Creation, sizing and destruction send their messages
// directly, so these tests read the log without pumping, and those about a later step clear it
// first. Where a test must refuse or inspect a step, it installs a handler() before the call that
// triggers it. Sizes rest on one relation throughout: the outer rectangle is the client area plus
// the frame and caption that the style calls for.
TEST_F(UserFixture, CreationSendsMinMaxThenCreateThenSizeAndMove) {
    HWND top = frame(800, 600);
    ASSERT_NE(top, nullptr);
    std::vector<UINT> seen = order(top);
    std::vector<UINT> expected = {WM_GETMINMAXINFO, WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE};
    ASSERT_GE(seen.size(), expected.size());
    // Only the first five messages are fixed; others may follow them.
    EXPECT_EQ(std::vector<UINT>(seen.begin(), seen.begin() + 5), expected);
    // WM_CREATE carries the outer size; WM_SIZE the client size.
    auto create = received(WM_CREATE, top).at(0);
    (void)create;
    auto size = received(WM_SIZE, top).at(0);
    EXPECT_EQ(LOWORD(size.lParam), 800);
    EXPECT_EQ(HIWORD(size.lParam), 600);
    // WM_MOVE carries the client area's origin, which frame() puts at (100, 80), and not the outer
    // corner at (97, 54).
    auto move = received(WM_MOVE, top).at(0);
    EXPECT_EQ(GET_X_LPARAM(move.lParam), 100);
    EXPECT_EQ(GET_Y_LPARAM(move.lParam), 80);
    RECT client;
    ASSERT_TRUE(GetClientRect(top, &client));
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
}

TEST_F(UserFixture, CreateStructCarriesTheParameterAndTheOuterRectangle) {
    int marker = 7;
    LPVOID seenParam = nullptr;
    int cx = 0, cy = 0;
    // Returning false lets the default procedure carry on with the creation. The CREATESTRUCTA
    // belongs to the message, so its values are copied out rather than the pointer kept.
    handler() = [&](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT*) {
        if (message == WM_CREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
            seenParam = create->lpCreateParams;
            cx = create->cx;
            cy = create->cy;
        }
        return false;
    };
    HWND top = CreateWindowExA(0, "RecordingClass", "", 0x82CB0000, 10, 10, 306, 229, nullptr,
                               nullptr, nullptr, &marker);
    // This window was not made by frame(), so it is listed by hand for TearDown to destroy.
    made.push_back(top);
    EXPECT_EQ(seenParam, &marker);
    EXPECT_EQ(cx, 306);
    EXPECT_EQ(cy, 229);
    RECT client;
    GetClientRect(top, &client);
    // 306 less a 3 pixel frame on either side.
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 200); // 229 - 23 caption - 2 x 3 frame
}

TEST_F(UserFixture, RefusedCreationLeavesNoWindow) {
    handler() = [](HWND, UINT message, WPARAM, LPARAM, LRESULT* result) {
        // FALSE as the answer to WM_NCCREATE cancels the creation, and the caller gets a null
        // handle.
        if (message == WM_NCCREATE) {
            *result = FALSE;
            return true;
        }
        return false;
    };
    EXPECT_EQ(CreateWindowExA(0, "RecordingClass", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr),
              nullptr);
    // A class name that was never registered also yields null; here there is no window procedure
    // to refuse anything.
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr),
              nullptr);
}

TEST_F(UserFixture, DestroyGoesParentFirstThenNcDestroyChildrenFirst) {
    HWND top = frame();
    HWND canvas = child(top, 10, 10, 100, 100);
    HWND inner = child(canvas, 5, 5, 10, 10);
    // Drops the creation messages of all three windows.
    log().clear();
    ASSERT_TRUE(DestroyWindow(top));
    std::vector<std::pair<HWND, UINT>> seen;
    for (const auto& entry : log())
        if (entry.message == WM_DESTROY || entry.message == WM_NCDESTROY)
            seen.emplace_back(entry.window, entry.message);
    // Two passes over the tree: WM_DESTROY goes down from the parent while the children still
    // exist, then WM_NCDESTROY comes back up, so a parent's is its last message after its children
    // are gone.
    std::vector<std::pair<HWND, UINT>> expected = {{top, WM_DESTROY},      {canvas, WM_DESTROY},
                                                   {inner, WM_DESTROY},    {inner, WM_NCDESTROY},
                                                   {canvas, WM_NCDESTROY}, {top, WM_NCDESTROY}};
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(inner));
    // A dead handle is refused, not destroyed twice; TearDown skips it through IsWindow.
    EXPECT_FALSE(DestroyWindow(top));
}

TEST_F(UserFixture, MessagesOfADestroyedWindowAreDropped) {
    HWND top = frame();
    // Left unread on purpose, so that it is still queued when the window goes.
    PostMessageA(top, WM_USER + 1, 0, 0);
    DestroyWindow(top);
    for (const MSG& message : pump())
        EXPECT_NE(message.message, static_cast<UINT>(WM_USER + 1));
    // Once the window is gone, posting fails at once instead of queueing a message for nobody.
    EXPECT_FALSE(PostMessageA(top, WM_USER + 1, 0, 0));
}

TEST_F(UserFixture, AdjustWindowRectAndSetWindowPosAreInverses) {
    for (DWORD style : {0x82CB0000u, 0x82CF0000u, 0x92CB0000u, 0x92000000u}) {
        SCOPED_TRACE(style);
        HWND top = frame(640, 480, style);
        // The wanted client area on the screen. AdjustWindowRectEx grows it to the outer rectangle
        // that SetWindowPos expects: for 0x82CB0000, {40, 30, 840, 630} becomes {37, 4, 843, 633}.
        RECT wanted = {40, 30, 40 + 800, 30 + 600};
        AdjustWindowRectEx(&wanted, style, FALSE, 0);
        ASSERT_TRUE(SetWindowPos(top, nullptr, wanted.left, wanted.top, wanted.right - wanted.left,
                                 wanted.bottom - wanted.top, SWP_NOZORDER));
        RECT client;
        GetClientRect(top, &client);
        EXPECT_EQ(client.right, 800);
        EXPECT_EQ(client.bottom, 600);
        // The client origin must land where the wanted area began, before it was grown by the
        // frame.
        POINT origin = {0, 0};
        ClientToScreen(top, &origin);
        EXPECT_EQ(origin.x, 40);
        EXPECT_EQ(origin.y, 30);
        RECT outer;
        GetWindowRect(top, &outer);
        EXPECT_EQ(outer.left, wanted.left);
        EXPECT_EQ(outer.top, wanted.top);
        EXPECT_EQ(outer.right, wanted.right);
        EXPECT_EQ(outer.bottom, wanted.bottom);
    }
}

TEST_F(UserFixture, NonClientSizesFollowTheStyle) {
    struct Case {
        DWORD style;
        BOOL menu;
        // The outer rectangle for a client area of {0, 0, 800, 600}. Left and top go negative
        // because the frame grows outwards: -26 is 23 of caption and 3 of frame, and a menu bar
        // takes 19 more, giving -45.
        RECT grown;
    } cases[] = {
        {0x82CB0000, FALSE, {-3, -26, 803, 603}}, // caption and fixed frame
        {0x82CF0000, FALSE, {-4, -27, 804, 604}}, // sizing frame
        {0x92000000, FALSE, {0, 0, 800, 600}},    // plain popup
        {0x82CB0000, TRUE, {-3, -45, 803, 603}},  // with a menu bar
        {WS_CHILD, FALSE, {0, 0, 800, 600}},
    };
    for (const Case& c : cases) {
        RECT rect = {0, 0, 800, 600};
        AdjustWindowRectEx(&rect, c.style, c.menu, 0);
        EXPECT_EQ(rect.left, c.grown.left) << c.style;
        EXPECT_EQ(rect.top, c.grown.top) << c.style;
        EXPECT_EQ(rect.right, c.grown.right) << c.style;
        EXPECT_EQ(rect.bottom, c.grown.bottom) << c.style;
    }
    // The menu bar's 19 less the sizing frame's 4, which ties the metrics to the table above.
    EXPECT_EQ(GetSystemMetrics(SM_CYMENU) - GetSystemMetrics(SM_CYSIZEFRAME), 15);
}

TEST_F(UserFixture, WindowPosChangingMayRefuseTheChange) {
    HWND top = frame(800, 600);
    handler() = [](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
        if (message == WM_WINDOWPOSCHANGING) {
            // The structure is edited in place and SetWindowPos goes by the flags as they come
            // back, so neither the position 0, 0 nor the size 200 x 100 takes effect.
            reinterpret_cast<WINDOWPOS*>(lParam)->flags |= SWP_NOSIZE | SWP_NOMOVE;
            *result = 0;
            return true;
        }
        return false;
    };
    // Creation already logged a WM_SIZE, which would spoil the check for none.
    log().clear();
    SetWindowPos(top, nullptr, 0, 0, 200, 100, SWP_NOZORDER);
    RECT client;
    GetClientRect(top, &client);
    EXPECT_EQ(client.right, 800);
    EXPECT_TRUE(received(WM_SIZE, top).empty());
    // The closing notification is sent even though size and position stayed the same.
    EXPECT_EQ(received(WM_WINDOWPOSCHANGED, top).size(), 1u);
}

TEST_F(UserFixture, ChildSizeChangeSendsSizeButNoMove) {
    HWND top = frame();
    HWND canvas = child(top, 10, 20, 100, 50);
    log().clear();
    // SWP_NOMOVE makes the 0, 0 meaningless: the child keeps its place at (10, 20) in the parent.
    SetWindowPos(canvas, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
    auto sizes = received(WM_SIZE, canvas);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].lParam, MAKELONG(300, 200));
    EXPECT_TRUE(received(WM_MOVE, canvas).empty());
    POINT point = {0, 0};
    ClientToScreen(canvas, &point);
    // The parent's client origin (100, 80) plus the child's offset (10, 20) gives (110, 100).
    EXPECT_EQ(point.x, 110);
    EXPECT_EQ(point.y, 100);
    ScreenToClient(canvas, &point);
    EXPECT_EQ(point.x, 0);
    EXPECT_EQ(point.y, 0);
}

TEST_F(UserFixture, ShowHideIconicAndChildVisibility) {
    HWND top = frame();
    HWND canvas = child(top, 0, 0, 10, 10);
    EXPECT_FALSE(IsWindowVisible(top));
    EXPECT_FALSE(IsWindowVisible(canvas)); // its parent is hidden
    // ShowWindow returns whether the window was visible before, hence false on the first showing.
    EXPECT_FALSE(ShowWindow(top, SW_SHOW));
    // The child had the visible style from the start; only its hidden parent kept it from counting
    // as visible.
    EXPECT_TRUE(IsWindowVisible(canvas));
    EXPECT_TRUE(IsChild(top, canvas));
    EXPECT_FALSE(IsChild(canvas, top));
    log().clear();
    ShowWindow(top, SW_SHOWMINNOACTIVE);
    EXPECT_TRUE(IsIconic(top));
    ASSERT_FALSE(received(WM_SIZE, top).empty());
    EXPECT_EQ(received(WM_SIZE, top).back().wParam, static_cast<WPARAM>(SIZE_MINIMIZED));
    ShowWindow(top, SW_RESTORE);
    EXPECT_FALSE(IsIconic(top));
    // The log also holds the WM_SIZE of the minimizing, so the last entry is the one from the
    // restore, and it carries the old client size again.
    EXPECT_EQ(received(WM_SIZE, top).back().lParam, MAKELONG(800, 600));
}

TEST_F(UserFixture, TitleUserDataAndIcon) {
    HWND top = frame();
    SetWindowTextA(top, "Caf\xE9");
    char title[16];
    // The length counts bytes without the terminator: C, a, f and the single byte E9 make 4.
    EXPECT_EQ(GetWindowTextA(top, title, sizeof title), 4);
    EXPECT_STREQ(title, "Caf\xE9");
    int object = 0;
    // A pointer must come back whole, so the slot has to hold the full width of a LONG_PTR.
    SetWindowLongPtrA(top, GWL_USERDATA, reinterpret_cast<LONG_PTR>(&object));
    EXPECT_EQ(GetWindowLongPtrA(top, GWL_USERDATA), reinterpret_cast<LONG_PTR>(&object));
    HICON icon = reinterpret_cast<HICON>(
        LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(102), IMAGE_ICON, 32, 32, 0));
    ASSERT_NE(icon, nullptr);
    SendMessageA(top, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    // The same handle on the display shows that WM_SETICON was passed on to it, not just kept with
    // the window.
    EXPECT_EQ(display.shownIcon(top), icon);
    DWORD process = 0;
    // A window belongs to the thread that created it, here the test's own.
    EXPECT_EQ(GetWindowThreadProcessId(top, &process), GetCurrentThreadId());
    EXPECT_NE(process, 0u);
}

// A box is a line on the error output whether the desktop shows it, cannot, or only says it
// did: one line each time, with the caption and the text, and the default button's answer.
TEST_F(UserFixture, EveryMessageBoxIsOneLineOnTheErrorOutput) {
    for (bool claimed : {false, true}) {
        SCOPED_TRACE(claimed ? "counted as shown" : "no display");
        display.claimBoxesShown(claimed);
        // Capturing starts anew in each round, so the comparison below also catches a line written
        // twice or left out.
        testing::internal::CaptureStderr();
        EXPECT_EQ(MessageBoxA(nullptr, "Unable to switch", "Some Error", MB_OK), IDOK);
        // The first button is the default, so a Yes/No box answers IDYES without anyone pressing
        // it.
        EXPECT_EQ(MessageBoxA(nullptr, "Leave now?", "Question", MB_YESNO), IDYES);
        std::string written = testing::internal::GetCapturedStderr();
        EXPECT_EQ(written, "[Some Error] Unable to switch\n[Question] Leave now?\n");
    }
    display.claimBoxesShown(false);
}
