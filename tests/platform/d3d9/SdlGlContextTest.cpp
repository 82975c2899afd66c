// The Direct3D stand-in on a shown window's context: an SDL window (offscreen driver) gets the
// process's GL context, draws and presents through it. Needs the context to be made here, so it
// skips when another test of the same process made one first (ctest runs each test alone).
#include "platform/d3d9/GlRuntime.h"
#include "tests/platform/d3d9/DeviceFixture.h"

#include <SDL.h>

#include <cstdlib>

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
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<DWORD*>(locked.pBits)[0], 0xFF336699u);
    surface->UnlockRect();
    surface->Release();
    // A shown window keeps no composed image of its own: it went to the window.
    std::vector<DWORD> composed;
    int w, h;
    EXPECT_FALSE(d3d9testing::readWindowImage(window, &composed, &w, &h));
    device->Release();
    direct3d->Release();
    winuser::WindowTable::instance().remove(window);
}
