// An 800 x 600 frame window painted through the Direct3D stand-in (headless), as the game's own
// frame is, with the back buffer read as the last present left it; the window layer's switches
// set as a fresh start has them, and the thread's messages dispatched as the message loop would.
#pragma once

#include "platform/d3d9/d3d9_testing.h"
#include "platform/user/user.h"
#include "window/Component.h"
#include "window/Direct3DGlobals.h"
#include "window/Frame.h"
#include "window/Graphics.h"
#include "window/SleepMode.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace test_support {

class ScreenFrame : public window::Frame {
public:
    static constexpr int Width = 800, Height = 600;

    ScreenFrame() {
        width = Width;
        height = Height;
    }

    // Rows top-down.
    std::vector<uint32_t> backBuffer() {
        std::vector<uint32_t> pixels(size_t(Width) * Height, 0);
        window::Graphics* g = getGraphics();
        g->getBackBuffer(0, 0, Width, Height, pixels.data());
        g->release();
        return pixels;
    }
};

// No device faults injected, awake, not closing, the device not lost.
inline void freshWindowLayer() {
    d3d9testing::resetInjections();
    window::SleepMode::set(false);
    window::Component::setClosing(false);
    window::lostDeviceFlag->lost = false;
}

inline void pumpMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

} // namespace test_support
