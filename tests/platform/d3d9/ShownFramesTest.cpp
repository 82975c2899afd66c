// What a shown window displays after presents, read back from where the display takes it: the
// window's surface (SDL's offscreen driver) or the X server's window (an Xvfb of the test's own;
// frames through shared memory, or through the window's GL drawable as a GPU's go). A window
// shown full screen shows the picture scaled with its proportions kept, centred between black
// bars. A present with a dirty region (of the device or of a swap chain) sends only its
// rectangles, frame after frame, and the back buffer keeps what was drawn. Each case makes the
// process's GL context itself: skipped when another test of the process made one first (ctest
// runs each test alone).
#include "platform/d3d9/GlRuntime.h"
#include "platform/d3d9/PictureScaler.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/d3d9_testing.h"
#include "platform/gdi/gdi.h"
#include "platform/user/ScreenFit.h"
#include "platform/user/WindowTable.h"
#include "tests/support/KeepLoadedLibraries.h"
#include "tests/support/XvfbDisplay.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

const int PictureWidth = 80, PictureHeight = 60;

// The ways frames reach the display.
enum class Path {
    WindowSurface,   // SDL's window surface, written by the processor
    X11SharedMemory, // our shared-memory images on an X11 window, written by the processor
    X11Drawable,     // the window's GL drawable, as with a GPU: always given whole frames
};

void PrintTo(Path path, std::ostream* out) {
    *out << int(path);
}

class ShownFrames : public ::testing::TestWithParam<Path> {
protected:
    bool x11() const { return GetParam() != Path::WindowSurface; }
    bool byGl() const { return GetParam() == Path::X11Drawable; }

    void SetUp() override {
        if (d3d9gl::GlRuntime::instance().ready())
            GTEST_SKIP() << "the process already has its GL context";
        d3d9testing::setSoftwareFramesByProcessor(!byGl());
        if (x11()) {
            server.reset(new test_support::XvfbDisplay(320, 240));
            if (server->name().empty())
                GTEST_SKIP() << "no X server (Xvfb) can be started here";
            setenv("DISPLAY", server->name().c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
        } else {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
        }
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        native = SDL_CreateWindow("frames", 0, 0, PictureWidth, PictureHeight,
                                  SDL_WINDOW_OPENGL |
                                      (x11() ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN));
        ASSERT_NE(native, nullptr) << SDL_GetError();
        window = winuser::WindowTable::instance().add(nullptr,
                                                      RECT{0, 0, PictureWidth, PictureHeight});
        winuser::WindowTable::instance().setNativeWindow(window, native);
        if (x11()) {
            connection = XOpenDisplay(server->name().c_str());
            ASSERT_NE(connection, nullptr);
            SDL_SysWMinfo info;
            SDL_VERSION(&info.version);
            ASSERT_TRUE(SDL_GetWindowWMInfo(native, &info));
            xWindow = info.info.x11.window;
        }
        direct3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp = {};
        pp.BackBufferWidth = PictureWidth;
        pp.BackBufferHeight = PictureHeight;
        pp.BackBufferFormat = D3DFMT_A8R8G8B8;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.hDeviceWindow = window;
        pp.Windowed = TRUE;
        ASSERT_EQ(direct3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_MULTITHREADED, &pp,
                                         &device),
                  D3D_OK);
        // The driver stays loaded past SDL_Quit, so that what it holds is not taken for a leak.
        test_support::keepLoadedLibraries();
        const char* renderer = reinterpret_cast<const char*>(d3d9gl::gl.GetString(GL_RENDERER));
        if (!renderer || !std::strstr(renderer, "llvmpipe"))
            GTEST_SKIP() << "frames reach the window through its drawable here";
        expected.assign(size_t(PictureWidth) * PictureHeight, 0);
    }

    void TearDown() override {
        d3d9testing::setSoftwareFramesByProcessor(true);
        if (chain)
            chain->Release();
        if (device)
            device->Release();
        if (direct3d)
            direct3d->Release();
        if (child)
            winuser::WindowTable::instance().remove(child);
        if (window)
            winuser::WindowTable::instance().remove(window);
        if (connection)
            XCloseDisplay(connection);
        if (native)
            SDL_DestroyWindow(native);
        SDL_Quit();
    }

    // Paints the back buffer's rectangle; the picture the window is expected to show follows
    // only once a present sends it.
    void paint(const RECT& r, uint32_t rgb) {
        const D3DRECT area = {r.left, r.top, r.right, r.bottom};
        ASSERT_EQ(device->Clear(1, &area, D3DCLEAR_TARGET, 0xFF000000u | rgb, 1.0f, 0), D3D_OK);
        painted.push_back(std::make_pair(r, rgb));
    }
    // Presents with the given dirty region (null: all), and expects what it sends (all of the
    // back buffer when told so).
    void present(const std::vector<RECT>* region, bool sendsAll = false) {
        std::vector<char> bytes;
        const RGNDATA* data = nullptr;
        if (region) {
            bytes.resize(sizeof(RGNDATAHEADER) + region->size() * sizeof(RECT));
            auto* header = reinterpret_cast<RGNDATA*>(bytes.data());
            header->rdh.dwSize = sizeof(RGNDATAHEADER);
            header->rdh.iType = RDH_RECTANGLES;
            header->rdh.nCount = DWORD(region->size());
            header->rdh.nRgnSize = DWORD(region->size() * sizeof(RECT));
            if (!region->empty())
                std::memcpy(header->Buffer, region->data(), region->size() * sizeof(RECT));
            data = header;
        }
        if (chain)
            ASSERT_EQ(chain->Present(nullptr, nullptr, nullptr, data, 0), D3D_OK);
        else
            ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, data), D3D_OK);
        // What the window shows: the back buffer where the region reaches, the rest as before.
        const std::vector<uint32_t> backBuffer = paintedPicture();
        for (int y = 0; y < PictureHeight; ++y)
            for (int x = 0; x < PictureWidth; ++x) {
                bool sent = !region || sendsAll || byGl();
                for (size_t i = 0; region && i < region->size(); ++i)
                    sent = sent || (x >= (*region)[i].left && x < (*region)[i].right &&
                                    y >= (*region)[i].top && y < (*region)[i].bottom);
                if (sent)
                    expected[size_t(y) * PictureWidth + size_t(x)] =
                        backBuffer[size_t(y) * PictureWidth + size_t(x)];
            }
    }

    // Everything painted since the start, each paint over the earlier ones.
    std::vector<uint32_t> paintedPicture() const {
        std::vector<uint32_t> picture(expected.size(), 0);
        for (const auto& each : painted)
            for (LONG y = each.first.top; y < each.first.bottom; ++y)
                for (LONG x = each.first.left; x < each.first.right; ++x)
                    picture[size_t(y) * PictureWidth + size_t(x)] = each.second;
        return picture;
    }

    // Draws into a swap chain of the window (or of another) from now on, as the window layer
    // does in a window.
    void useSwapChain(HWND of = nullptr) {
        D3DPRESENT_PARAMETERS pp = {};
        pp.BackBufferFormat = D3DFMT_A8R8G8B8;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.hDeviceWindow = of ? of : window;
        pp.Windowed = TRUE;
        ASSERT_EQ(device->CreateAdditionalSwapChain(&pp, &chain), D3D_OK);
        IDirect3DSurface9* target = nullptr;
        ASSERT_EQ(chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &target), D3D_OK);
        ASSERT_EQ(device->SetRenderTarget(0, target), D3D_OK);
        target->Release();
        painted.clear();
    }

    // The back buffer drawn into holds everything painted, presents or not.
    void expectBackBufferKept() {
        IDirect3DSurface9* target = nullptr;
        ASSERT_EQ(device->GetRenderTarget(0, &target), D3D_OK);
        D3DLOCKED_RECT locked;
        ASSERT_EQ(target->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        const std::vector<uint32_t> picture = paintedPicture();
        for (int y = 0; y < PictureHeight; ++y)
            for (int x = 0; x < PictureWidth; ++x) {
                const auto* row = reinterpret_cast<const uint32_t*>(
                    static_cast<const char*>(locked.pBits) + y * locked.Pitch);
                ASSERT_EQ(row[x] & 0xFFFFFFu, picture[size_t(y) * PictureWidth + size_t(x)])
                    << "back buffer at " << x << "," << y;
            }
        target->UnlockRect();
        target->Release();
    }

    // The frame the window holds, taken back for composing, is what it shows. (A drawable
    // keeps nothing to give back.)
    void expectGivenBackAsShown() {
        if (byGl())
            return;
        std::vector<DWORD> given;
        int width = 0, height = 0;
        ASSERT_TRUE(d3d9testing::readWindowImage(window, &given, &width, &height));
        ASSERT_EQ(given.size(), expected.size());
        for (size_t i = 0; i < given.size(); ++i)
            ASSERT_EQ(given[i] & 0xFFFFFFu, expected[i]) << "given back at " << i;
    }

    // The window shown full screen on a screen of the given size, or back in its window.
    void showFullScreen(bool on, int width = 0, int height = 0) {
        winuser::WindowTable::instance().modify(window,
                                                [on](winuser::WindowRecord& r) { r.fullScreen = on; });
        screenWidth = on ? width : PictureWidth;
        screenHeight = on ? height : PictureHeight;
        SDL_SetWindowSize(native, screenWidth, screenHeight);
        if (x11())
            for (int tries = 0; tries < 200 && !sizedAsAsked(); ++tries)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    bool sizedAsAsked() {
        XWindowAttributes attributes;
        return XGetWindowAttributes(connection, xWindow, &attributes) &&
               attributes.width == screenWidth && attributes.height == screenHeight;
    }

    // The window's pixels as 0xRRGGBB.
    std::vector<uint32_t> shown() {
        std::vector<uint32_t> pixels(size_t(screenWidth) * size_t(screenHeight), 0);
        if (x11()) {
            XImage* image = XGetImage(connection, xWindow, 0, 0, unsigned(screenWidth),
                                      unsigned(screenHeight), AllPlanes, ZPixmap);
            if (!image)
                return pixels;
            for (int y = 0; y < screenHeight; ++y)
                for (int x = 0; x < screenWidth; ++x)
                    pixels[size_t(y) * size_t(screenWidth) + size_t(x)] =
                        uint32_t(XGetPixel(image, x, y)) & 0xFFFFFFu;
            XDestroyImage(image);
            return pixels;
        }
        SDL_Surface* surface = SDL_GetWindowSurface(native);
        if (!surface || surface->w != screenWidth || SDL_LockSurface(surface) != 0)
            return pixels;
        for (int y = 0; y < screenHeight; ++y)
            for (int x = 0; x < screenWidth; ++x) {
                const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
                Uint8 r, g, b;
                SDL_GetRGB(reinterpret_cast<const Uint32*>(row)[x], surface->format, &r, &g, &b);
                pixels[size_t(y) * size_t(screenWidth) + size_t(x)] =
                    (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
            }
        SDL_UnlockSurface(surface);
        return pixels;
    }

    // What the window must show: the expected picture, scaled when full screen.
    std::vector<uint32_t> wanted() {
        if (screenWidth == PictureWidth && screenHeight == PictureHeight)
            return expected;
        const auto fit =
            winuser::ScreenFit::of(PictureWidth, PictureHeight, screenWidth, screenHeight);
        std::vector<uint32_t> screen(size_t(screenWidth) * size_t(screenHeight));
        d3d9gl::PictureScaler::fillBars(screen.data(), screenWidth, screenWidth, screenHeight, fit);
        d3d9gl::PictureScaler scaler;
        scaler.scale(expected.data(), PictureWidth, fit, screen.data(), screenWidth, fit.placed);
        for (uint32_t& p : screen)
            p &= 0xFFFFFFu;
        return screen;
    }

    // The display copies frames in its own time: a little patience before judging.
    // GL's filter may round a step differently from the processor's scaling.
    void expectShown(const char* when) {
        const std::vector<uint32_t> goal = wanted();
        const bool scaled = screenWidth != PictureWidth || screenHeight != PictureHeight;
        const int tolerance = byGl() && scaled ? 2 : 0;
        auto near = [tolerance](uint32_t a, uint32_t b) {
            for (int shift : {0, 8, 16})
                if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
                    return false;
            return true;
        };
        auto same = [&](const std::vector<uint32_t>& seen) {
            for (size_t i = 0; i < goal.size(); ++i)
                if (!near(seen[i], goal[i]))
                    return false;
            return true;
        };
        std::vector<uint32_t> seen;
        for (int tries = 0; tries < 100; ++tries) {
            seen = shown();
            if (same(seen))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        for (size_t i = 0; i < goal.size(); ++i)
            if (!near(seen[i], goal[i])) {
                ADD_FAILURE() << when << ": at " << i % size_t(screenWidth) << ","
                              << i / size_t(screenWidth) << " the window shows " << std::hex
                              << seen[i] << " instead of " << goal[i];
                return;
            }
    }

    std::unique_ptr<test_support::XvfbDisplay> server;
    SDL_Window* native = nullptr;
    HWND window = nullptr;
    HWND child = nullptr; // a child window over the whole window, when made
    Display* connection = nullptr;
    Window xWindow = 0;
    IDirect3D9* direct3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DSwapChain9* chain = nullptr; // presents go through it when made
    int screenWidth = PictureWidth, screenHeight = PictureHeight;
    std::vector<std::pair<RECT, uint32_t>> painted; // in order
    std::vector<uint32_t> expected;                  // what the window shows, unscaled
};

TEST_P(ShownFrames, FullScreenShowsThePictureScaledBetweenBlackBars) {
    paint(RECT{0, 0, 40, 60}, 0xCC0000);
    paint(RECT{40, 0, 80, 60}, 0x0000CC);
    paint(RECT{0, 0, 80, 10}, 0x00CC00);
    present(nullptr);
    expectShown("in the window");

    showFullScreen(true, 160, 100);
    present(nullptr);
    expectShown("full screen");
    // Independent of how the scaling is made: bars at the sides, the halves' colours inside.
    const std::vector<uint32_t> screen = shown();
    auto at = [&](int x, int y) { return screen[size_t(y) * 160 + size_t(x)]; };
    const auto fit = winuser::ScreenFit::of(80, 60, 160, 100);
    ASSERT_EQ(fit.placed.left, 13);
    ASSERT_EQ(fit.placed.right, 146);
    for (int y : {0, 50, 99}) {
        EXPECT_EQ(at(0, y), 0u);
        EXPECT_EQ(at(12, y), 0u);
        EXPECT_EQ(at(146, y), 0u);
        EXPECT_EQ(at(159, y), 0u);
    }
    EXPECT_EQ(at(13, 0), 0x00CC00u);
    EXPECT_EQ(at(20, 60), 0xCC0000u);
    EXPECT_EQ(at(140, 99), 0x0000CCu);

    showFullScreen(false);
    present(nullptr);
    expectShown("back in the window");
}

TEST_P(ShownFrames, DirtyRegionSendsOnlyItsRectanglesFrameAfterFrame) {
    for (bool fullScreen : {false, true}) {
        SCOPED_TRACE(fullScreen ? "full screen" : "in the window");
        if (fullScreen)
            showFullScreen(true, 200, 120);
        paint(RECT{0, 0, 80, 60}, 0x204060);
        present(nullptr);
        expectShown("whole frame");
        // Painted in two places, but only one of them is said to have changed: the other stays
        // unsent (what shows that the present sends no more than its region).
        paint(RECT{10, 10, 30, 25}, 0xE0E000);
        paint(RECT{50, 40, 70, 55}, 0xFFFFFF);
        const std::vector<RECT> first = {RECT{10, 10, 30, 25}};
        present(&first);
        expectShown("first region");
        // Frames after it: the display's images take turns, so each must catch up on what the
        // others sent.
        const std::vector<RECT> second = {RECT{50, 40, 70, 55}};
        present(&second);
        expectShown("second region");
        paint(RECT{0, 0, 5, 5}, 0x00FF00);
        paint(RECT{75, 0, 80, 60}, 0xFF00FF);
        const std::vector<RECT> third = {RECT{0, 0, 5, 5}, RECT{75, 0, 80, 60}};
        present(&third);
        expectShown("third region");
        const std::vector<RECT> none;
        paint(RECT{30, 30, 40, 40}, 0x808080);
        present(&none);
        expectShown("empty region");
        expectBackBufferKept();
        // Composing over it (a child window's frame would) takes the frame back from the
        // window: all of it, as shown.
        expectGivenBackAsShown();
        // A window that lost what it showed gets the whole frame, whatever the region says.
        winuser::WindowTable::instance().modify(window,
                                                [](winuser::WindowRecord& r) { ++r.exposures; });
        present(&first, true);
        expectShown("after an exposure");
        painted.clear();
    }
    // The window layer presents a window's frames through a swap chain of its own.
    showFullScreen(false);
    useSwapChain();
    paint(RECT{0, 0, 80, 60}, 0x336699);
    present(nullptr);
    expectShown("the swap chain's whole frame");
    paint(RECT{20, 20, 40, 40}, 0xCC3300);
    paint(RECT{60, 5, 70, 15}, 0xFFFFFF);
    const std::vector<RECT> region = {RECT{20, 20, 40, 40}};
    present(&region);
    expectShown("the swap chain's region");
}

// The window layer draws the stage in a child window over all of the top-level window: its
// frames reach the display as the top-level window's own would, region by region, and
// composing takes back the child's frame as shown.
TEST_P(ShownFrames, AChildOverTheWholeWindowSendsOnlyItsRegion) {
    paint(RECT{0, 0, 80, 60}, 0x102030);
    present(nullptr);
    expectShown("the window's own frame");
    child = winuser::WindowTable::instance().add(window, RECT{0, 0, PictureWidth, PictureHeight});
    useSwapChain(child);
    paint(RECT{0, 0, 80, 60}, 0x336699);
    present(nullptr);
    expectShown("the child's whole frame");
    paint(RECT{20, 20, 40, 40}, 0xCC3300);
    paint(RECT{60, 5, 70, 15}, 0xFFFFFF);
    const std::vector<RECT> first = {RECT{20, 20, 40, 40}};
    present(&first);
    expectShown("the child's first region");
    const std::vector<RECT> second = {RECT{60, 5, 70, 15}, RECT{0, 50, 10, 60}};
    paint(RECT{0, 50, 10, 60}, 0x00FF00);
    present(&second);
    expectShown("the child's second region");
    expectGivenBackAsShown();
    // Moved off the corner, the child no longer makes the picture alone: the window shows
    // the composition, the window's own frame where the child leaves it.
    winuser::WindowTable::instance().setBounds(child, RECT{10, 0, 10 + PictureWidth, PictureHeight});
    paint(RECT{0, 0, 5, 5}, 0xABCDEF);
    present(&second);
    const std::vector<uint32_t> childPicture = paintedPicture();
    for (int y = 0; y < PictureHeight; ++y)
        for (int x = 0; x < PictureWidth; ++x)
            expected[size_t(y) * PictureWidth + size_t(x)] =
                x < 10 ? 0x102030u : childPicture[size_t(y) * PictureWidth + size_t(x - 10)];
    expectShown("the composition");
}

std::string pathName(const ::testing::TestParamInfo<Path>& info) {
    switch (info.param) {
    case Path::WindowSurface:
        return "WindowSurface";
    case Path::X11SharedMemory:
        return "X11SharedMemory";
    case Path::X11Drawable:
        break;
    }
    return "X11Drawable";
}

INSTANTIATE_TEST_SUITE_P(Drivers, ShownFrames,
                         ::testing::Values(Path::WindowSurface, Path::X11SharedMemory,
                                           Path::X11Drawable),
                         pathName);

} // namespace
