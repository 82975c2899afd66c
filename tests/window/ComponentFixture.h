// A frame and a child component on the null display with headless Direct3D, recording the
// events their operations receive.
#pragma once

#include "platform/d3d9/d3d9_testing.h"
#include "platform/kernel/kernel_testing.h"
#include "platform/user/user.h"
#include "platform/user/user_testing.h"
#include "tests/support/ScreenFrame.h"
#include "window/Component.h"
#include "window/Direct3DGlobals.h"
#include "window/Frame.h"
#include "window/Graphics.h"
#include "window/SleepMode.h"

#include <gtest/gtest.h>

#include <vector>

// Gives each test a live frame with a child canvas and a log of the input they receive. Recording
// overrides the mouse and key operations of a window class, and each call appends one Seen record.
// Tests feed input through the null display, call pump() to have the queued messages handled, then
// read the log. TearDown also resets display mode, Direct3D injections and the lost-device flag,
// which would otherwise carry over into the next test.
struct Seen {
    const char* operation;
    int id, x, y, modifiers, key, count;
};

template <class Base> class Recording : public Base {
public:
    std::vector<Seen> seen;
    // Counted apart from seen, so a repaint never shifts the indexes that tests use.
    int paints = 0;
    // The result of keyDown; false marks the key as not taken, and it is then offered to the
    // parent.
    bool takeKeys = true;

    bool mouseDown(window::Event* e, int x, int y) override { return note("down", e, x, y); }
    bool mouseUp(window::Event* e, int x, int y) override { return note("up", e, x, y); }
    bool mouseMove(window::Event* e, int x, int y) override { return note("move", e, x, y); }
    bool mouseDrag(window::Event* e, int x, int y) override { return note("drag", e, x, y); }
    bool keyDown(window::Event* e, int key) override {
        note("keyDown", e, e->x, e->y);
        // Replaces the event's own key with the argument, so tests check the value the operation
        // was called with.
        seen.back().key = key;
        return takeKeys;
    }
    bool keyUp(window::Event* e, int key) override {
        note("keyUp", e, e->x, e->y);
        seen.back().key = key;
        return true;
    }
    void paint(window::Graphics*) override { ++paints; }

private:
    bool note(const char* operation, window::Event* e, int x, int y) {
        seen.push_back(Seen{operation, e->id, x, y, e->modifiers, e->key, e->count});
        return true;
    }
};

class TestFrame : public Recording<window::Frame> {
public:
    TestFrame() {
        width = 800;
        height = 600;
    }
};

using TestComponent = Recording<window::Component>;

class ComponentFixture : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::freshWindowLayer();
        frame = new TestFrame();
        ASSERT_TRUE(frame->create(nullptr, util::Rectangle(0, 0, 800, 600)));
        canvas = new TestComponent();
        ASSERT_TRUE(canvas->create(frame, util::Rectangle(100, 50, 200, 100)));
        canvas->setVisible(true);
        frame->setVisible(true);
        pump();
    }
    void TearDown() override {
        if (frame->fullScreen)
            frame->setFullScreen(false, true);
        ChangeDisplaySettingsA(nullptr, 0);
        // Drops only the test's reference; the window holds its own until it is destroyed with the
        // frame below.
        canvas->release();
        if (frame->hwnd)
            DestroyWindow(frame->hwnd);
        frame->release();
        pump();
        d3d9testing::resetInjections();
        window::lostDeviceFlag->lost = false;
    }
    void pump() { test_support::pumpMessages(); }
    // Top-level client coordinates of a point of the canvas.
    int cx(int x) { return 100 + x; }
    // Canvas point (5, 5) is frame point (105, 55).
    int cy(int y) { return 50 + y; }

    winuser::NullDisplay display;
    TestFrame* frame = nullptr;
    TestComponent* canvas = nullptr;
};
