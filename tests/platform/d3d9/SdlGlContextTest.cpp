// The Direct3D stand-in on a shown window's context: an SDL window (offscreen driver) gets the
// process's GL context, draws and presents through it. Needs the context to be made here, so it
// skips when another test of the same process made one first (ctest runs each test alone).
// With SDL_VIDEODRIVER=x11 and an X server (Xvfb will do) it checks the frames that go to the
// display through shared memory of our own.
#include "platform/d3d9/GlRuntime.h"
#include "tests/platform/d3d9/DeviceFixture.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

TEST(SdlGlContextTest, HeadlessOffscreenWindowDrawsAndPresentsThroughItsContext) {
    if (d3d9gl::GlRuntime::instance().ready())
        GTEST_SKIP() << "the process already has its GL context";
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* shown =
        SDL_CreateWindow("d3d9", 0, 0, 32, 24, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!shown) {
        SDL_Quit();
        GTEST_SKIP() << "no GL window on this display: " << SDL_GetError();
    }
    HWND window = winuser::WindowTable::instance().add(nullptr, RECT{0, 0, 32, 24});
    winuser::WindowTable::instance().setNativeWindow(window, shown);
    IDirect3D9* direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp = {};
    pp.BackBufferFormat = D3DFMT_A8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = window;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(
        direct3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_MULTITHREADED, &pp, &device),
        D3D_OK);
    EXPECT_EQ(pp.BackBufferWidth, 32u); // taken from the window
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0), D3D_OK);
    // A red band along the top tells the rows' order in what the window shows.
    const D3DRECT band = {0, 0, 32, 8};
    ASSERT_EQ(device->Clear(1, &band, D3DCLEAR_TARGET, 0xFFCC0000, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<DWORD*>(locked.pBits)[0], 0xFFCC0000u);
    surface->UnlockRect();
    surface->Release();
    // On a software rasteriser the frame goes to the window's surface (and stays the window's
    // composition); on any other it went to the window's drawable, and no image is kept.
    std::vector<DWORD> composed;
    int w, h;
    const char* renderer = reinterpret_cast<const char*>(d3d9gl::gl.GetString(GL_RENDERER));
    if (renderer && std::strstr(renderer, "llvmpipe")) {
        ASSERT_TRUE(d3d9testing::readWindowImage(window, &composed, &w, &h));
        EXPECT_EQ(w, 32);
        EXPECT_EQ(h, 24);
        EXPECT_EQ(composed[0], 0xFFCC0000u);
        EXPECT_EQ(composed.back(), 0xFF336699u);
        // Without shared memory of our own with an X11 display, the window's surface holds
        // the frame as the window shows it.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || std::strcmp(driver, "x11") != 0) {
            SDL_Surface* surface = SDL_GetWindowSurface(shown);
            ASSERT_NE(surface, nullptr);
            ASSERT_EQ(SDL_LockSurface(surface), 0);
            auto shownAt = [&](int x, int y) {
                Uint8 r, g, b;
                const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
                SDL_GetRGB(reinterpret_cast<const Uint32*>(row)[x], surface->format, &r, &g, &b);
                return (r << 16) | (g << 8) | b;
            };
            EXPECT_EQ(shownAt(0, 0), 0xCC0000);
            EXPECT_EQ(shownAt(31, 7), 0xCC0000);
            EXPECT_EQ(shownAt(0, 8), 0x336699);
            EXPECT_EQ(shownAt(31, 23), 0x336699);
            SDL_UnlockSurface(surface);
        }

        // A child's frame is composed over the frame the window shows, which only the window
        // holds: the window's next frame, drawn but not presented, stays out of it.
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF112233, 1.0f, 0), D3D_OK);
        EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
        HWND child = winuser::WindowTable::instance().add(window, RECT{8, 4, 16, 12});
        D3DPRESENT_PARAMETERS childParameters = pp;
        childParameters.BackBufferWidth = childParameters.BackBufferHeight = 0;
        childParameters.hDeviceWindow = child;
        IDirect3DSwapChain9* chain = nullptr;
        ASSERT_EQ(device->CreateAdditionalSwapChain(&childParameters, &chain), D3D_OK);
        IDirect3DSurface9* windowTarget = nullptr;
        IDirect3DSurface9* childTarget = nullptr;
        ASSERT_EQ(device->GetRenderTarget(0, &windowTarget), D3D_OK);
        ASSERT_EQ(chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &childTarget), D3D_OK);
        ASSERT_EQ(device->SetRenderTarget(0, childTarget), D3D_OK);
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFAA00AA, 1.0f, 0), D3D_OK);
        EXPECT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);
        ASSERT_TRUE(d3d9testing::readWindowImage(window, &composed, &w, &h));
        EXPECT_EQ(composed[0], 0xFF112233u);
        EXPECT_EQ(composed[4 * 32 + 8], 0xFFAA00AAu);   // the child's corner
        EXPECT_EQ(composed[11 * 32 + 15], 0xFFAA00AAu); // and its last pixel
        EXPECT_EQ(composed.back(), 0xFF112233u);
        device->SetRenderTarget(0, windowTarget);
        windowTarget->Release();
        childTarget->Release();
        chain->Release();
        winuser::WindowTable::instance().remove(child);
    } else {
        EXPECT_FALSE(d3d9testing::readWindowImage(window, &composed, &w, &h));
    }
    device->Release();
    direct3d->Release();
    winuser::WindowTable::instance().remove(window);
}
