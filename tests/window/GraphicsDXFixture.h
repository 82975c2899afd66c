// A Direct3D graphics on a window record of its own, headless (EGL surfaceless, software GL), with
// its lost-device flag, a debug-output capture and helpers that make images and read pixels back.
#pragma once

#include "lang/ObjectLock.h"
#include "platform/d3d9/d3d9_testing.h"
#include "platform/kernel/kernel_testing.h"
#include "platform/user/WindowTable.h"
#include "platform/user/user.h"
#include "window/GraphicsWWinDX.h"
#include "window/ImageWinDX.h"
#include "window/SleepMode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// Gives each test a 96 x 64 window record, a lost-device flag and a graphics joined to both, plus
// helpers to paint, build images and compare pixels. SetUp clears injections and sleep mode before
// the graphics exists, then empties the debug capture so that a test sees only its own output.
// TearDown releases the graphics before the flag it was given, and drains the message queue before
// the window record goes.
class GraphicsDXFixture : public ::testing::Test {
protected:
    static constexpr int Width = 96;
    static constexpr int Height = 64;

    void SetUp() override {
        d3d9testing::resetInjections();
        window::SleepMode::set(false);
        window = winuser::WindowTable::instance().add(nullptr, RECT{0, 0, Width, Height});
        flag = new window::LostDeviceFlag();
        g = new window::GraphicsWWinDX(window);
        g->setLostFlag(flag);
        debug.clear();
    }

    void TearDown() override {
        // A test that releases g itself must set it to null, or it would be released a second time
        // here.
        if (g)
            g->release();
        g = nullptr;
        flag->release();
        lostMessages();
        winuser::WindowTable::instance().remove(window);
        d3d9testing::resetInjections();
    }

    // How many WMP_LOST_DEVICE messages wait in this thread's queue (taken out).
    int lostMessages() {
        int count = 0;
        MSG message;
        // The open filter removes messages of other kinds too, so anything else a test still has
        // waiting is discarded.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            if (message.message == window::WMP_LOST_DEVICE)
                ++count;
        return count;
    }

    // A painting scope around draw, with the back buffer read before it closes.
    template <typename Draw> std::vector<uint32_t> paint(Draw draw) {
        window::Graphics* p = g->create();
        // ASSERT_NE cannot be used in a function that returns a value, so a null p is reported but
        // does not stop the code below.
        EXPECT_NE(p, nullptr);
        draw(p);
        std::vector<uint32_t> pixels(Width * Height);
        g->getBackBuffer(0, 0, Width, Height, pixels.data());
        p->dispose();
        p->release();
        return pixels;
    }

    static window::ImageWinDX* image(int w, int h, const std::vector<uint32_t>& pixels) {
        auto* result = new window::ImageWinDX(w, h, 2, false);
        // The vector's size decides how much is copied, so it must not exceed w * h. The caller
        // releases the returned image.
        std::copy(pixels.begin(), pixels.end(), result->getPixels());
        result->changed = 1;
        return result;
    }

    static std::vector<uint32_t> pattern(int w, int h) {
        std::vector<uint32_t> pixels(w * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels[y * w + x] = 0xFF000000u | (uint32_t(x * 37 + y * 11) & 0xFF) << 16 |
                                    (uint32_t(y * 53 + 7) & 0xFF) << 8 |
                                    (uint32_t(x * y + 3) & 0xFF);
        return pixels;
    }

    static uint32_t at(const std::vector<uint32_t>& pixels, int x, int y) {
        // The row length is the fixture's Width, so this suits the result of paint(), not images
        // of another width.
        return pixels[y * Width + x];
    }

    static bool near(uint32_t a, uint32_t b, int tolerance) {
        for (int shift = 0; shift < 32; shift += 8) {
            int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
            // The tolerance is inclusive and applies to each channel, alpha included: 0x10 against
            // 0x12 passes with 2 and fails with 1.
            if (d > tolerance || d < -tolerance)
                return false;
        }
        return true;
    }

    HWND window = nullptr;
    window::LostDeviceFlag* flag = nullptr;
    window::GraphicsWWinDX* g = nullptr;
    kernel_testing::DebugCapture debug;
};
