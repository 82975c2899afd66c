// Components: linking windows and components, events from mouse and keys, focus gating, click
// counting, capture, painting and the private messages.
#include "tests/window/ComponentFixture.h"

#include "lang/Startup.h"
#include "window/ComponentGlobals.h"

#include <string>

// Feeds simulated input and window messages to the fixture's frame and canvas and checks the
// events, focus, capture, cursor and pixels that result. Posted messages and display input take
// effect only at the next pump, while sent messages have been handled when the call returns, which
// is why some checks follow without a pump. Mouse input is given in frame coordinates and arrives
// in canvas coordinates. Most input tests ask for the focus first, because without it the canvas
// receives no mouse events. The two plain tests near the end need no fixture: they cover start-up
// globals and event reference counts.
TEST_F(ComponentFixture, WindowsAreLinkedAndSizesRecorded) {
    EXPECT_NE(frame->hwnd, nullptr);
    EXPECT_EQ(canvas->getParent(), frame);
    EXPECT_EQ(canvas->getFrameHandle(), frame->hwnd);
    EXPECT_EQ(frame->getFrameHandle(), frame->hwnd);
    // The window finds its object through its user data. The cast to Component comes first so that
    // the address compared is the one of the Component part.
    EXPECT_EQ(GetWindowLongPtrA(canvas->hwnd, GWL_USERDATA),
              reinterpret_cast<LONG_PTR>(static_cast<window::Component*>(canvas)));
    EXPECT_EQ(canvas->getSize().width, 200);
    EXPECT_EQ(canvas->getBounds().x, 100);
    EXPECT_EQ(canvas->getBounds().y, 50);
    EXPECT_EQ(frame->getSize().width, 800);
    EXPECT_EQ(frame->getSize().height, 600);
    EXPECT_TRUE(canvas->contains(100, 50));
    // The right edge is exclusive: 100 + 200 = 300 already lies outside, while the left edge at
    // 100 is inside.
    EXPECT_FALSE(canvas->contains(300, 50));
    EXPECT_EQ(canvas->getBackground().value, frame->getBackground().value);
}

TEST_F(ComponentFixture, DisposeRunsOnTheWindowThreadAndUnlinks) {
    struct Disposing : TestComponent {
        bool* flag;
        void onDispose() override { *flag = true; }
    };
    bool disposed = false;
    auto* extra = new Disposing();
    extra->flag = &disposed;
    ASSERT_TRUE(extra->create(frame, util::Rectangle(0, 0, 10, 10)));
    HWND window = extra->hwnd;
    // Only queued here; the pump below runs onDispose, destroys the window and clears hwnd.
    PostMessageA(window, window::WMP_DISPOSE, 0, 0);
    pump();
    EXPECT_TRUE(disposed);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(extra->hwnd, nullptr);
    EXPECT_EQ(extra->release(), 0); // the window's reference went with the window
}

TEST_F(ComponentFixture, MouseGoesOnlyToTheFocusedWindow) {
    display.moveMouse(frame->hwnd, cx(10), cy(10));
    pump();
    // Without the focus the move is dropped, not kept for later: after requestFocus only the
    // second move is recorded.
    EXPECT_TRUE(canvas->seen.empty());
    canvas->requestFocus();
    EXPECT_EQ(window::Component::focusWindow, canvas->hwnd);
    display.moveMouse(frame->hwnd, cx(12), cy(11));
    pump();
    ASSERT_EQ(canvas->seen.size(), 1u);
    EXPECT_STREQ(canvas->seen[0].operation, "move");
    // Frame point (112, 61) less the canvas origin (100, 50).
    EXPECT_EQ(canvas->seen[0].x, 12);
    EXPECT_EQ(canvas->seen[0].y, 11);
}

// The pointer leaving the window reaches the canvas as an exit far outside it, once per visit:
// whatever it was over must let go even though no further move comes.
TEST_F(ComponentFixture, LeavingTheWindowIsAnExitOncePerVisit) {
    canvas->requestFocus();
    display.moveMouse(frame->hwnd, cx(12), cy(11));
    display.leaveWindow(frame->hwnd);
    // A second leave with no move in between adds nothing, so the log holds one move and one exit.
    display.leaveWindow(frame->hwnd);
    pump();
    ASSERT_EQ(canvas->seen.size(), 2u);
    // An exit comes through mouseMove as well; only its id tells it from a move.
    EXPECT_STREQ(canvas->seen[1].operation, "move");
    EXPECT_EQ(canvas->seen[1].id, window::Event::MOUSE_EXIT);
    EXPECT_EQ(canvas->seen[1].x, window::Event::OUTSIDE);
    EXPECT_EQ(canvas->seen[1].y, window::Event::OUTSIDE);
    // Back over the window and out again: told again.
    display.moveMouse(frame->hwnd, cx(14), cy(11));
    display.leaveWindow(frame->hwnd);
    pump();
    ASSERT_EQ(canvas->seen.size(), 4u);
    EXPECT_EQ(canvas->seen[3].id, window::Event::MOUSE_EXIT);
}

TEST_F(ComponentFixture, ClickCountFollowsTheDoubleClickTime) {
    canvas->requestFocus();
    kernel_testing::FakeClock clock(10000);
    auto click = [&](int button, uint64_t after) {
        clock.advanceMilliseconds(after);
        display.pressButton(frame->hwnd, button, true, cx(5), cy(5));
        display.pressButton(frame->hwnd, button, false, cx(5), cy(5));
        pump();
    };
    // Against a double-click time of 500, the gap of 100 raises the count to 2, the gap of 600
    // starts again at 1, and the right press 100 later makes it 2.
    click(0, 0);
    click(0, 100);
    click(0, 600);
    click(1, 100); // a right press continues the count
    std::vector<int> counts;
    for (const Seen& s : canvas->seen)
        if (std::string(s.operation) == "down")
            counts.push_back(s.count);
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 1, 2}));
    // The last record is the release of the right button, so releases carry the button's modifiers
    // too.
    EXPECT_EQ(canvas->seen.back().modifiers, 5); // right button
}

TEST_F(ComponentFixture, PressTakesCaptureAndDragsOutsideAreSigned) {
    canvas->requestFocus();
    display.pressButton(frame->hwnd, 0, true, cx(5), cy(5));
    pump();
    EXPECT_EQ(GetCapture(), canvas->hwnd);
    // Outside the canvas, yet still delivered to it because of the capture: 20 - 100 = -80 and 10
    // - 50 = -40.
    display.moveMouse(frame->hwnd, 20, 10);
    display.pressButton(frame->hwnd, 0, false, 20, 10);
    pump();
    ASSERT_EQ(canvas->seen.size(), 3u);
    EXPECT_STREQ(canvas->seen[1].operation, "drag");
    EXPECT_EQ(canvas->seen[1].id, window::Event::MOUSE_DRAG);
    EXPECT_EQ(canvas->seen[1].x, -80);
    EXPECT_STREQ(canvas->seen[2].operation, "up");
    EXPECT_EQ(canvas->seen[2].x, -80); // signed: left of the window, not 65456
    EXPECT_EQ(canvas->seen[2].y, -40);
    EXPECT_EQ(GetCapture(), nullptr);
    // With no button held any more, the capture has been given up as well.
    EXPECT_EQ(canvas->buttonsDown, 0);
}

TEST_F(ComponentFixture, LostCaptureReleasesEachHeldButtonInWindowCoordinates) {
    canvas->requestFocus();
    display.pressButton(frame->hwnd, 0, true, cx(5), cy(5));
    display.pressButton(frame->hwnd, 1, true, cx(5), cy(5));
    display.moveMouse(frame->hwnd, cx(30), cy(-7));
    pump();
    // Clears the presses and the drag, so that only the releases caused by losing the capture are
    // counted.
    canvas->seen.clear();
    ReleaseCapture(); // taken away
    // No pump is needed: Windows sends the capture change to the window during ReleaseCapture.
    ASSERT_EQ(canvas->seen.size(), 2u);
    EXPECT_STREQ(canvas->seen[0].operation, "up");
    EXPECT_EQ(canvas->seen[0].modifiers, 0);
    // The releases report the last pointer position, (30, -7), not the place of the presses, (5,
    // 5).
    EXPECT_EQ(canvas->seen[0].x, 30);
    EXPECT_EQ(canvas->seen[0].y, -7);
    EXPECT_EQ(canvas->seen[1].modifiers, 5);
    EXPECT_EQ(canvas->buttonsDown, 0);
    // The display still has both buttons down, so they are let go before the test ends.
    display.pressButton(frame->hwnd, 0, false, cx(5), cy(5));
    display.pressButton(frame->hwnd, 1, false, cx(5), cy(5));
    pump();
}

TEST_F(ComponentFixture, KeysBecomeEventsAsWindowsTranslatesThem) {
    canvas->requestFocus();
    auto press = [&](UINT key, bool down, bool repeat = false) {
        display.pressKey(frame->hwnd, key, down, repeat);
        pump();
    };
    // Plain letter: no event for the key-down, one for its character.
    press('A', true);
    press('A', false);
    ASSERT_EQ(canvas->seen.size(), 2u);
    EXPECT_STREQ(canvas->seen[0].operation, "keyDown");
    EXPECT_EQ(canvas->seen[0].key, 'a');
    EXPECT_EQ(canvas->seen[0].count, 1);
    EXPECT_EQ(canvas->seen[1].key, 'A'); // release: the virtual-key code
    canvas->seen.clear();
    // Control with c: the plain letter with modifier 1; the control character is dropped.
    press(VK_CONTROL, true);
    press('C', true);
    press('C', false);
    press(VK_CONTROL, false);
    std::vector<Seen> downs;
    // Releases are recorded as well, so only the keyDown records are picked out.
    for (const Seen& s : canvas->seen)
        if (std::string(s.operation) == "keyDown")
            downs.push_back(s);
    ASSERT_EQ(downs.size(), 2u); // the control key itself, then c
    EXPECT_EQ(downs[1].key, 'c');
    EXPECT_EQ(downs[1].modifiers, 1);
    canvas->seen.clear();
    // On a press, these keys report 1000 plus the virtual-key code: VK_F1 is 112 and gives 1112.
    // The release repeats that value, except for Delete, which is 46 and comes back as plain 46.
    struct Case {
        UINT key;
        int pressed, released;
    } special[] = {{VK_F1, 1112, 1112},
                   {VK_DELETE, 1046, 46},
                   {VK_LEFT, 1037, 1037},
                   {VK_F1 + 14, 1126, 1126}};
    for (const Case& c : special) {
        canvas->seen.clear();
        press(c.key, true);
        press(c.key, true, true);
        press(c.key, false);
        // One record each for the press, the auto-repeat and the release; no character event is
        // added for these keys.
        ASSERT_EQ(canvas->seen.size(), 3u) << c.key;
        EXPECT_EQ(canvas->seen[0].key, c.pressed);
        EXPECT_EQ(canvas->seen[0].count, 1);
        // For these keys, x holds the bare virtual-key code instead of a pointer position.
        EXPECT_EQ(canvas->seen[0].x, static_cast<int>(c.key));
        EXPECT_EQ(canvas->seen[1].count, 2); // auto-repeat
        EXPECT_EQ(canvas->seen[2].key, c.released);
    }
}

TEST_F(ComponentFixture, KeyNotTakenIsOfferedToTheParent) {
    canvas->requestFocus();
    canvas->takeKeys = false;
    display.pressKey(frame->hwnd, VK_F1 + 1, true);
    pump();
    ASSERT_EQ(frame->seen.size(), 1u);
    // VK_F1 + 1 is 113, so the parent sees the same 1000-based value that the canvas would.
    EXPECT_EQ(frame->seen[0].key, 1113);
    display.pressKey(frame->hwnd, VK_F1 + 1, false);
    pump();
}

TEST_F(ComponentFixture, PaintUpdatesThroughTheGraphicsAndValidates) {
    kernel_testing::DebugCapture debug;
    // Showing the windows in SetUp may already have painted, so the count starts afresh.
    canvas->paints = 0;
    canvas->repaint();
    pump();
    EXPECT_EQ(canvas->paints, 1);
    RECT update;
    // An update region left in place would make Windows ask for painting again and again.
    EXPECT_FALSE(GetUpdateRect(canvas->hwnd, &update, FALSE));
    EXPECT_NE(debug.text().find("Start WM_PAINT"), std::string::npos);
    canvas->paintEnabled = false;
    canvas->repaint();
    pump();
    // The paint message still arrives, as the trace shows, but paint() is not called, so the count
    // stays at 1.
    EXPECT_EQ(canvas->paints, 1);
    EXPECT_NE(debug.text().find("WM_PAINT: don't show frame\n"), std::string::npos);
}

TEST_F(ComponentFixture, CursorIsSetOverTheClientArea) {
    auto* hand = new window::Cursor(LoadCursorA(nullptr, IDC_HAND));
    canvas->setCursor(hand);
    // setCursor shows the new cursor at once, without waiting for a mouse message.
    EXPECT_EQ(display.shownCursor(), hand->getHandle());
    // Clears the shown cursor, so that the next check proves the move itself sets it again.
    SetCursor(nullptr);
    canvas->requestFocus();
    display.moveMouse(frame->hwnd, cx(3), cy(3));
    pump();
    EXPECT_EQ(display.shownCursor(), hand->getHandle());
    display.moveMouse(frame->hwnd, 1, 1); // over the frame: the class cursor
    pump();
    EXPECT_EQ(display.shownCursor(), LoadCursorA(nullptr, IDC_ARROW));
    hand->release();
}

TEST_F(ComponentFixture, SleepModeAndPowerMessagesAreTraced) {
    kernel_testing::DebugCapture debug;
    SendMessageA(frame->hwnd, WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
    // Suspending sets sleep mode and resuming clears it, both within the SendMessage call.
    EXPECT_TRUE(window::SleepMode::isSet());
    SendMessageA(frame->hwnd, WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0);
    EXPECT_FALSE(window::SleepMode::isSet());
    EXPECT_FALSE(window::lostDeviceFlag->lost);
    std::string text = debug.text();
    EXPECT_NE(text.find("WM_POWERBROADCAST: wParam = 4\n"), std::string::npos);
    EXPECT_NE(text.find("setSleepMode = 1\n"), std::string::npos);
    EXPECT_NE(text.find("Forcing Restored Device in RestoreDeviceIfMainThread()\n"),
              std::string::npos);
}

TEST(ComponentGlobalsTest, PlacedAtTheirPositionsInTheWindowUnits) {
    lang::StartupTable table;
    window::placeComponentGlobals(table);
    table.buildAll();
    std::vector<std::string> order(table.buildOrder().begin(), table.buildOrder().end());
    // The build order is part of the contract, so it is compared as a whole.
    EXPECT_EQ(order, (std::vector<std::string>{"doubleClickTime", "frameLock", "windowClass"}));
    EXPECT_EQ(window::Component::doubleClickTime, 500u);
    WNDCLASSA registered;
    EXPECT_TRUE(GetClassInfoA(nullptr, "TWWND", &registered));
    EXPECT_EQ(registered.hCursor, LoadCursorA(nullptr, IDC_ARROW));
    table.destroyAll();
    // Destroying the globals also unregisters the window class.
    EXPECT_FALSE(GetClassInfoA(nullptr, "TWWND", &registered));
    window::windowClass.get(); // back for the other tests
}

TEST(EventTest, HoldsItsSourceAndArgument) {
    auto* component = new TestComponent();
    auto* event = new window::Event(component, window::Event::MOUSE_UP, component);
    // One reference from creation, two held by the event as source and argument, and this new one
    // make 4.
    EXPECT_EQ(component->addRef(), 4);
    component->release();
    EXPECT_TRUE(event->isInstanceOf("Event"));
    EXPECT_TRUE(event->isInstanceOf("Object"));
    EXPECT_EQ(event->x + event->y + event->modifiers + event->key + event->count, 0);
    event->release();
    // Releasing the event gave back both of its references, so only the creator's was left.
    EXPECT_EQ(component->release(), 0);
}

TEST_F(ComponentFixture, PresentShowsTheFrameWithItsChildInPlace) {
    frame->setBackground(ColorBase(0x40, 0x50, 0x60, 255));
    canvas->setBackground(ColorBase(0xC0, 0x20, 0x10, 255));
    // Both windows are repainted, since each fills its own area with its own background.
    frame->repaint();
    canvas->repaint();
    pump();
    std::vector<DWORD> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(d3d9testing::readWindowImage(frame->hwnd, &pixels, &w, &h));
    ASSERT_EQ(w, 800);
    ASSERT_EQ(h, 600);
    // Pixels are stored row by row, so a point is found at y * w + x.
    EXPECT_EQ(pixels[10 * w + 10], 0xFF405060u);
    EXPECT_EQ(pixels[(50 + 50) * w + 100 + 50], 0xFFC02010u); // inside the child
    EXPECT_EQ(pixels[500 * w + 700], 0xFF405060u);            // right of and below it
    // The canvas's last pixel, (299, 149); the next one diagonally, (300, 150), belongs to the
    // frame again.
    EXPECT_EQ(pixels[(50 + 99) * w + 100 + 199], 0xFFC02010u);
    EXPECT_EQ(pixels[(50 + 100) * w + 100 + 200], 0xFF405060u);
}
