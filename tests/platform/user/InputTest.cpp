// Input: the window under the pointer, capture and WM_CAPTURECHANGED, focus, activation, key
// messages with Windows' packing, TranslateMessage and ToAscii, the key state and the cursor.
#include "tests/platform/user/UserFixture.h"

#include <thread>

TEST_F(UserFixture, PointerGoesToTheChildUnderItInItsCoordinates) {
    HWND top = frame();
    ShowWindow(top, SW_SHOW);
    HWND canvas = child(top, 100, 50, 200, 100);
    pump();
    log().clear();
    // Positions are given in the frame's client area. The canvas starts at (100, 50), so (150, 70)
    // reaches it as (50, 20), while the press at (10, 10) misses it and goes to the frame.
    display.moveMouse(top, 150, 70);
    display.pressButton(top, 0, true, 10, 10);
    pump();
    auto moves = received(WM_MOUSEMOVE, canvas);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 50);
    EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), 20);
    auto presses = received(WM_LBUTTONDOWN, top);
    ASSERT_EQ(presses.size(), 1u);
    // The button's own press already counts as held in wParam.
    EXPECT_EQ(presses[0].wParam, static_cast<WPARAM>(MK_LBUTTON));
    // The pointer shape is asked for before each pointer message.
    auto cursorQuestions = received(WM_SETCURSOR, canvas);
    ASSERT_FALSE(cursorQuestions.empty());
    // The low word is the hit-test result and the high word the message the question precedes.
    EXPECT_EQ(cursorQuestions[0].lParam, MAKELONG(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(display.shownCursor(), LoadCursorA(nullptr, IDC_ARROW));
    display.pressButton(top, 0, false, 10, 10);
    pump();
}

// A window that asked is told once when the pointer leaves it: out of its top-level window, or
// onto another window; one that did not ask is told nothing.
TEST_F(UserFixture, ATrackingWindowHearsOnceThatThePointerLeft) {
    HWND top = frame();
    ShowWindow(top, SW_SHOW);
    HWND canvas = child(top, 100, 50, 200, 100);
    HWND other = child(top, 0, 0, 50, 50);
    pump();
    log().clear();
    // The pointer has to be inside the canvas first, otherwise there would be no leaving to
    // report.
    display.moveMouse(top, 150, 70);
    display.leaveWindow(top);
    pump();
    EXPECT_TRUE(received(WM_MOUSELEAVE).empty()) << "nobody asked";

    TRACKMOUSEEVENT track = {sizeof(TRACKMOUSEEVENT), TME_LEAVE, canvas, 0};
    EXPECT_TRUE(TrackMouseEvent(&track));
    // A structure size that is off by one byte makes the call fail.
    TRACKMOUSEEVENT broken = {sizeof(TRACKMOUSEEVENT) + 1, TME_LEAVE, canvas, 0};
    EXPECT_FALSE(TrackMouseEvent(&broken));
    log().clear();
    // Enters again, because the earlier leave put the pointer outside. The second leave finds the
    // request already used up, so the count stays at one.
    display.moveMouse(top, 160, 70);
    display.leaveWindow(top);
    display.leaveWindow(top);
    pump();
    EXPECT_EQ(received(WM_MOUSELEAVE, canvas).size(), 1u);
    EXPECT_EQ(received(WM_MOUSELEAVE).size(), 1u) << "once, and to nobody else";

    // A request serves for one leave only, so it is made anew before each part.
    EXPECT_TRUE(TrackMouseEvent(&track));
    log().clear();
    // (10, 10) lies in the other child, which spans 0 to 50 both ways: the canvas is left although
    // the pointer stays within the frame.
    display.moveMouse(top, 10, 10);
    pump();
    EXPECT_EQ(received(WM_MOUSELEAVE, canvas).size(), 1u) << "onto another window";
    EXPECT_EQ(received(WM_MOUSEMOVE, other).size(), 1u);

    EXPECT_TRUE(TrackMouseEvent(&track));
    TRACKMOUSEEVENT cancel = {sizeof(TRACKMOUSEEVENT), TME_LEAVE | TME_CANCEL, canvas, 0};
    EXPECT_TRUE(TrackMouseEvent(&cancel));
    log().clear();
    display.leaveWindow(top);
    pump();
    EXPECT_TRUE(received(WM_MOUSELEAVE).empty()) << "the request was withdrawn";
}

TEST_F(UserFixture, CaptureKeepsThePointerAndGivesNegativeCoordinates) {
    HWND top = frame();
    ShowWindow(top, SW_SHOW);
    HWND canvas = child(top, 100, 50, 200, 100);
    pump();
    EXPECT_EQ(SetCapture(canvas), nullptr);
    EXPECT_TRUE(display.pointerCaptured());
    log().clear();
    // Outside the canvas, but the capture sends it there: 20 - 100 = -80 and 10 - 50 = -40.
    display.moveMouse(top, 20, 10);
    display.pressButton(top, 0, false, -30, 5);
    pump();
    auto moves = received(WM_MOUSEMOVE, canvas);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), -80);
    EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), -40);
    auto ups = received(WM_LBUTTONUP, canvas);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(ups[0].lParam), -130);
    // The same -130 read as an unsigned word is 65406, so coordinates must be taken with the
    // signed GET_X_LPARAM, not with LOWORD.
    EXPECT_EQ(static_cast<int>(LOWORD(ups[0].lParam)), 65536 - 130);
    EXPECT_TRUE(received(WM_SETCURSOR).empty()); // not while captured
    log().clear();
    // There is no pump before the log is read: WM_CAPTURECHANGED is sent within the call, not
    // queued.
    ReleaseCapture();
    auto changed = received(WM_CAPTURECHANGED, canvas);
    ASSERT_EQ(changed.size(), 1u);
    // lParam names the window that gains the capture, and here none does.
    EXPECT_EQ(changed[0].lParam, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(display.pointerCaptured());
}

TEST_F(UserFixture, CaptureTakenByAnotherWindowTellsTheOldOwner) {
    HWND top = frame();
    HWND a = child(top, 0, 0, 10, 10);
    HWND b = child(top, 20, 0, 10, 10);
    SetCapture(a);
    log().clear();
    // SetCapture returns the previous owner, and the old owner has been told by the time it
    // returns.
    EXPECT_EQ(SetCapture(b), a);
    auto changed = received(WM_CAPTURECHANGED, a);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].lParam, reinterpret_cast<LPARAM>(b));
    // Losing activation loses the capture too.
    ShowWindow(top, SW_SHOW);
    pump();
    log().clear();
    display.activate(top, false);
    pump();
    EXPECT_EQ(received(WM_CAPTURECHANGED, b).size(), 1u);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(UserFixture, FocusMovesWithKillAndSetFocusAndActivationSetsIt) {
    HWND top = frame();
    HWND canvas = child(top, 0, 0, 10, 10);
    // Cleared before the window is shown, since the activation and focus messages checked below
    // start with ShowWindow.
    log().clear();
    ShowWindow(top, SW_SHOW); // activates: the default procedure focuses the frame
    EXPECT_EQ(GetActiveWindow(), top);
    EXPECT_EQ(GetForegroundWindow(), top);
    EXPECT_EQ(GetFocus(), top);
    auto activations = received(WM_ACTIVATE, top);
    ASSERT_EQ(activations.size(), 1u);
    EXPECT_EQ(LOWORD(activations[0].wParam), WA_ACTIVE);
    EXPECT_EQ(SetFocus(canvas), top);
    EXPECT_EQ(received(WM_KILLFOCUS, top).size(), 1u);
    EXPECT_EQ(received(WM_SETFOCUS, canvas).size(), 1u);
    EXPECT_EQ(GetFocus(), canvas);
    // Another thread cannot take the focus: its SetFocus fails.
    HWND answer = reinterpret_cast<HWND>(1);
    std::thread other([&] { answer = SetFocus(canvas); });
    other.join();
    EXPECT_EQ(answer, nullptr);
    EXPECT_EQ(GetFocus(), canvas);
    display.activate(top, false);
    pump();
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(LOWORD(received(WM_ACTIVATE, top).back().wParam), WA_INACTIVE);
    // lParam would name the window being activated instead; it is zero because no other window
    // takes over.
    EXPECT_EQ(received(WM_ACTIVATE, top).back().lParam, 0);
}

namespace {
// One key event and the message it must become. In lParam the low word is the repeat count, the
// next byte the scan code, bit 24 marks an extended key, bit 30 a key that was already down and
// bit 31 a release. So 0xC01E0001 is count 1, scan code 0x1E, previously down, now released.
struct KeyCase {
    UINT key;
    bool down;
    bool repeat;
    UINT message;
    DWORD lParam;
};
} // namespace

TEST_F(UserFixture, KeyMessagesPackRepeatScanExtendedAndTransition) {
    HWND top = frame();
    ShowWindow(top, SW_SHOW);
    pump();
    // The repeated 'A' differs from the first press only in bit 30. The arrow and Delete keys
    // carry the extended bit, F1 does not, and F10 arrives as a system key message though Alt is
    // not held.
    const KeyCase cases[] = {
        {'A', true, false, WM_KEYDOWN, 0x001E0001},
        {'A', true, true, WM_KEYDOWN, 0x401E0001},
        {'A', false, false, WM_KEYUP, 0xC01E0001},
        {VK_LEFT, true, false, WM_KEYDOWN, 0x014B0001},
        {VK_DELETE, true, false, WM_KEYDOWN, 0x01530001},
        {VK_DELETE, false, false, WM_KEYUP, 0xC1530001},
        {VK_F1, true, false, WM_KEYDOWN, 0x003B0001},
        {VK_F10, true, false, WM_SYSKEYDOWN, 0x00440001},
    };
    for (const KeyCase& c : cases) {
        log().clear();
        display.pressKey(top, c.key, c.down, c.repeat);
        pump();
        auto keys = received(c.message, top);
        ASSERT_EQ(keys.size(), 1u) << c.key;
        EXPECT_EQ(keys[0].wParam, c.key);
        EXPECT_EQ(static_cast<DWORD>(keys[0].lParam), c.lParam) << std::hex << c.key;
    }
}

TEST_F(UserFixture, TranslateMakesCharactersAndControlLetters) {
    HWND top = frame();
    ShowWindow(top, SW_SHOW);
    pump();
    log().clear();
    // All twelve events are queued before the pump runs, so each character must come from the
    // shift and control state as of its own message. With the final state, where both are up
    // again, the '1' would not become '!'.
    display.pressKey(top, 'A', true);
    display.pressKey(top, 'A', false);
    display.pressKey(top, VK_SHIFT, true);
    display.pressKey(top, '1', true);
    display.pressKey(top, '1', false);
    display.pressKey(top, VK_SHIFT, false);
    display.pressKey(top, VK_CONTROL, true);
    display.pressKey(top, 'C', true);
    display.pressKey(top, 'C', false);
    display.pressKey(top, VK_CONTROL, false);
    display.pressKey(top, VK_LEFT, true);
    display.pressKey(top, VK_LEFT, false);
    pump();
    std::string characters;
    for (const auto& entry : received(WM_CHAR, top))
        characters += static_cast<char>(entry.wParam);
    // Only three presses make characters: 'A' unshifted, '1' with shift, and 'C' with control,
    // which gives 0x43 - 0x40 = 3. Shift, control and the arrow add none.
    EXPECT_EQ(characters, std::string("a!\x03"));
}

TEST_F(UserFixture, KeyStateFollowsTheMessagesRead) {
    HWND top = frame();
    ShowWindow(top, SW_SHOW);
    pump();
    // Both presses are queued before either is read, so the state between the two reads can be
    // told from the state after both.
    display.pressKey(top, VK_CONTROL, true);
    display.pressKey(top, 'X', true);
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)); // the control key only
    // GetKeyState sets the high bit of a signed short for a key that is down, hence the tests
    // against zero. The plain control key also counts as the left one.
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    EXPECT_LT(GetKeyState(VK_LCONTROL), 0);
    EXPECT_GE(GetKeyState('X'), 0);
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_LT(GetKeyState('X'), 0);
    BYTE state[256];
    GetKeyboardState(state);
    EXPECT_TRUE(state[VK_CONTROL] & 0x80);
    display.pressKey(top, VK_CONTROL, false);
    display.pressKey(top, 'X', false);
    pump();
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    // Mouse buttons are kept in the same key state and also change once their messages are read.
    display.pressButton(top, 0, true, 1, 1);
    pump();
    EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
    display.pressButton(top, 0, false, 1, 1);
    pump();
    EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
}

TEST(ToAsciiTest, UsLayoutTable) {
    // A key with its modifiers, and what ToAscii must return and write. Shift and caps lock cancel
    // out for letters, so 'Q' with both gives 'q'; control gives the letter less 0x40, so 'Q'
    // becomes 0x51 - 0x40 = 17. Keys without a character return 0.
    struct Case {
        UINT key;
        bool shift, control, capsLock;
        int count;
        WORD character;
    } cases[] = {
        {'Q', false, false, false, 1, 'q'},         {'Q', true, false, false, 1, 'Q'},
        {'Q', false, false, true, 1, 'Q'},          {'Q', true, false, true, 1, 'q'},
        {'Q', false, true, false, 1, 17},           {'7', true, false, false, 1, '&'},
        {VK_OEM_MINUS, true, false, false, 1, '_'}, {VK_SPACE, false, false, false, 1, ' '},
        {VK_RETURN, false, false, false, 1, '\r'},  {VK_ESCAPE, false, false, false, 1, 27},
        {VK_LEFT, false, false, false, 0, 0},       {VK_DELETE, false, false, false, 0, 0},
        {VK_F1 + 4, false, false, false, 0, 0},     {VK_NUMPAD0 + 4, false, false, false, 1, '4'},
    };
    for (const Case& c : cases) {
        BYTE state[256] = {};
        if (c.shift)
            state[VK_SHIFT] = 0x80;
        if (c.control)
            state[VK_CONTROL] = 0x80;
        // Caps lock is a toggle, held in the low bit, whereas shift and control count by the high
        // bit that means down.
        if (c.capsLock)
            state[VK_CAPITAL] = 0x01;
        // Zeroed for each case, so a key without a character is also checked to leave no stray
        // value behind.
        WORD out = 0;
        EXPECT_EQ(ToAscii(c.key, 0, state, &out, 0), c.count) << c.key;
        EXPECT_EQ(out, c.character) << c.key;
    }
}

TEST_F(UserFixture, CloseRequestBecomesSysCommandThenClose) {
    HWND top = frame();
    ShowWindow(top, SW_SHOW);
    pump();
    log().clear();
    display.requestClose(top);
    pump();
    std::vector<UINT> seen;
    // Keeps just the three messages whose order matters, because others may be logged between
    // them.
    for (const auto& entry : log())
        if (entry.message == WM_SYSCOMMAND || entry.message == WM_CLOSE ||
            entry.message == WM_DESTROY)
            seen.push_back(entry.message);
    // Each step leads to the next: the system command makes the default handling send WM_CLOSE,
    // and that destroys the window. A window procedure can therefore step in at either of the
    // first two.
    EXPECT_EQ(seen, (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
    EXPECT_FALSE(IsWindow(top));
}
