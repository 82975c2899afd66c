// What full screen costs on the software GL driver: the card table's frame (background and 200
// cards) drawn and presented to an 800x600 window, and to the same window shown full screen on a
// 1920x1080 screen (scaled with its proportions kept, centred between black bars), on an X
// server of the benchmark's own. The figures that matter are the CPU column (the whole process,
// the GL driver's threads included): the goal is full screen at most 1.5x the windowed frame.
// The "onecard" cases present a frame in which one card moved, with the dirty region of its two
// places: what a frame of a dragged card costs to send.
#include "bench/CardTableFrame.h"
#include "platform/d3d9/PictureScaler.h"
#include "platform/d3d9/d3d9.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/kernel.h"
#include "platform/user/ScreenFit.h"
#include "platform/user/user.h"
#include "platform/user/user_testing.h"
#include "tests/support/XvfbDisplay.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const int screenWidth = 1920, screenHeight = 1080;

void pumpMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// The display and the frame window, made once for all cases.
struct Stage {
    std::unique_ptr<test_support::XvfbDisplay> display;
    HWND window = nullptr;

    Stage() {
        display.reset(new test_support::XvfbDisplay(screenWidth, screenHeight));
        if (display->name().empty())
            return;
        setenv("DISPLAY", display->name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        WNDCLASSA frameClass = {};
        frameClass.lpfnWndProc = DefWindowProcA;
        frameClass.lpszClassName = "BenchFrame";
        RegisterClassA(&frameClass);
        RECT outer = windowedRect();
        window = CreateWindowExA(0, "BenchFrame", "bench", WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                 outer.left, outer.top, outer.right - outer.left,
                                 outer.bottom - outer.top, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(window, SW_SHOW);
        pumpMessages();
    }

    static RECT windowedRect() {
        RECT outer = {560, 240, 1360, 840};
        AdjustWindowRectEx(&outer, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE, 0);
        return outer;
    }

    // The window as the frame shows it: full screen through the virtual 800x600 mode, or back.
    bool show(bool fullScreen) {
        if (fullScreen) {
            DEVMODEA mode = {};
            mode.dmSize = sizeof mode;
            mode.dmPelsWidth = 800;
            mode.dmPelsHeight = 600;
            mode.dmBitsPerPel = 32;
            mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
            if (ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL)
                return false;
            RECT outer = {0, 0, 800, 600};
            AdjustWindowRectEx(&outer, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE, 0);
            SetWindowPos(window, HWND_TOPMOST, outer.left, outer.top, outer.right - outer.left,
                         outer.bottom - outer.top, 0);
        } else {
            ChangeDisplaySettingsA(nullptr, 0);
            RECT outer = windowedRect();
            SetWindowPos(window, HWND_NOTOPMOST, outer.left, outer.top, outer.right - outer.left,
                         outer.bottom - outer.top, 0);
        }
        const int wantedWidth = fullScreen ? screenWidth : 800;
        for (int tries = 0; tries < 200; ++tries) {
            pumpMessages();
            int width = 0, height = 0;
            if (winuser::nativeWindowSize(window, &width, &height) && width == wantedWidth)
                return true;
            Sleep(10);
        }
        return false;
    }
};

// Ends with the program, and the X server with it.
Stage& stage() {
    static Stage made;
    return made;
}

// A region of the given rectangles, laid out as GetRegionData does.
std::vector<char> regionOf(const std::vector<RECT>& rectangles) {
    std::vector<char> bytes(sizeof(RGNDATAHEADER) + rectangles.size() * sizeof(RECT));
    auto* data = reinterpret_cast<RGNDATA*>(bytes.data());
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = DWORD(rectangles.size());
    data->rdh.nRgnSize = DWORD(rectangles.size() * sizeof(RECT));
    std::memcpy(data->Buffer, rectangles.data(), rectangles.size() * sizeof(RECT));
    return bytes;
}

// The card table's frames presented on the device, whole or with one card moving.
void presentFrames(benchmark::State& state, IDirect3DDevice9* device, bool oneCard) {
    bench::CardTableFrame frame(device);
    frame.setStates();
    frame.draw(200);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    int step = 0;
    for (auto _ : state) {
        if (!oneCard) {
            frame.draw(200);
            device->Present(nullptr, nullptr, nullptr, nullptr);
        } else {
            // The card leaves one place for the next: both are painted again.
            const float x = float(100 + (step % 50) * 4), y = 250;
            const float previous = float(100 + ((step + 49) % 50) * 4);
            ++step;
            const RECT left = {LONG(previous), LONG(y), LONG(previous) + 70, LONG(y) + 100};
            const RECT arrived = {LONG(x), LONG(y), LONG(x) + 70, LONG(y) + 100};
            device->BeginScene();
            const D3DRECT cleared = {left.left, left.top, left.right, left.bottom};
            device->Clear(1, &cleared, D3DCLEAR_TARGET, 0xFF204020, 1.0f, 0);
            frame.drawQuad(frame.card(step), x, y, 70, 100);
            device->EndScene();
            const auto region = regionOf({left, arrived});
            device->Present(nullptr, nullptr, nullptr,
                            reinterpret_cast<const RGNDATA*>(region.data()));
        }
    }
}

// range(0): 1 full screen, 0 windowed; range(1): 1 only one card moves, 0 whole frames.
void BM_PresentedFrame(benchmark::State& state) {
    Stage& s = stage();
    const bool fullScreen = state.range(0) != 0, oneCard = state.range(1) != 0;
    if (!s.window || !s.show(fullScreen)) {
        state.SkipWithError("no X server or no window on it");
        return;
    }
    {
        // Windowed in either case, as the game presents: full screen is the window's.
        bench::CardTableDevice made(s.window);
        if (made.device)
            presentFrames(state, made.device, oneCard);
        else
            state.SkipWithError("no Direct3D device");
    }
    s.show(false);
}

// The processor's part of a full-screen frame alone: the 800x600 picture scaled to 1440x1080.
void BM_ScalePicture(benchmark::State& state) {
    std::vector<uint32_t> picture(800 * 600);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    std::vector<uint32_t> screen(size_t(screenWidth) * screenHeight);
    const auto fit = winuser::ScreenFit::of(800, 600, screenWidth, screenHeight);
    d3d9gl::PictureScaler scaler;
    for (auto _ : state) {
        scaler.scale(picture.data(), 800, fit, screen.data(), screenWidth, fit.placed);
        benchmark::DoNotOptimize(screen.data());
    }
}

} // namespace

BENCHMARK(BM_ScalePicture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresentedFrame)
    ->ArgNames({"full", "onecard"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
