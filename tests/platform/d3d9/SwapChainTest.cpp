// Additional swap chains, one per window drawn: each keeps its own back buffer, and presenting
// composes a child's image over its parent's in the window. Headless: EGL surfaceless.
#include "tests/platform/d3d9/DeviceFixture.h"

#include "platform/user/user.h"

using SwapChainTest = DeviceFixture;

TEST_F(SwapChainTest, HeadlessSwapChainPerChildReadsBackAndComposesIntoTheWindow) {
    HWND child = winuser::WindowTable::instance().add(window, RECT{30, 20, 50, 36});
    struct Chain {
        HWND window;
        D3DCOLOR colour;
        IDirect3DSwapChain9* chain;
    };
    Chain chains[] = {{window, 0xFFFF0000, nullptr}, {child, 0xFF00FF00, nullptr}};
    for (Chain& c : chains) {
        D3DPRESENT_PARAMETERS pp = parameters(D3DFMT_D24S8);
        pp.BackBufferWidth = pp.BackBufferHeight = 0; // the window's client size
        pp.hDeviceWindow = c.window;
        ASSERT_EQ(device->CreateAdditionalSwapChain(&pp, &c.chain), D3D_OK);
        IDirect3DSurface9* target = nullptr;
        ASSERT_EQ(c.chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &target), D3D_OK);
        ASSERT_EQ(device->SetRenderTarget(0, target), D3D_OK);
        target->Release();
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        clear(0xFF000000);
        ASSERT_EQ(fill(0, 0, 2, 2, c.colour), D3D_OK);
    }
    for (Chain& c : chains) {
        IDirect3DSurface9* backBuffer = nullptr;
        ASSERT_EQ(c.chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
        D3DSURFACE_DESC desc;
        backBuffer->GetDesc(&desc);
        RECT client;
        GetClientRect(c.window, &client);
        EXPECT_EQ(desc.Width, UINT(client.right));
        EXPECT_EQ(desc.Height, UINT(client.bottom));
        std::vector<DWORD> pixels = readSurface(backBuffer);
        EXPECT_EQ(pixels[0], c.colour);
        EXPECT_EQ(pixels[desc.Width * 2 + 2], 0xFF000000u);
        backBuffer->Release();
        ASSERT_EQ(c.chain->Present(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);
    }
    std::vector<DWORD> screen;
    int w = 0, h = 0;
    ASSERT_TRUE(d3d9testing::readWindowImage(window, &screen, &w, &h));
    ASSERT_EQ(w, Width);
    ASSERT_EQ(h, Height);
    EXPECT_EQ(screen[0], 0xFFFF0000u);           // frame's own corner
    EXPECT_EQ(screen[20 * w + 30], 0xFF00FF00u); // child's corner at its place
    EXPECT_EQ(screen[23 * w + 33], 0xFF000000u); // rest of the child
    EXPECT_EQ(screen[19 * w + 30], 0xFF000000u); // frame around it
    for (Chain& c : chains)
        c.chain->Release();
    winuser::WindowTable::instance().remove(child);
}

// The stage's child window presents its first frame while it is still hidden, after the frame's
// own swap chain has gone: the window keeps the picture it shows until the child is shown and
// presents, rather than being composed anew without either (all black).
TEST_F(SwapChainTest, HeadlessAHiddenChildsPresentLeavesTheWindowAsItIsUntilItShows) {
    HWND child = winuser::WindowTable::instance().add(window, RECT{0, 0, Width, Height});
    ASSERT_TRUE(winuser::WindowTable::instance().setVisible(child, false));
    auto presentFilled = [&](HWND target, D3DCOLOR colour, IDirect3DSwapChain9** chain) {
        D3DPRESENT_PARAMETERS pp = parameters(D3DFMT_D24S8);
        pp.BackBufferWidth = pp.BackBufferHeight = 0;
        pp.hDeviceWindow = target;
        if (!*chain)
            ASSERT_EQ(device->CreateAdditionalSwapChain(&pp, chain), D3D_OK);
        IDirect3DSurface9* back = nullptr;
        ASSERT_EQ((*chain)->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        ASSERT_EQ(device->SetRenderTarget(0, back), D3D_OK);
        back->Release();
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        clear(colour);
        ASSERT_EQ((*chain)->Present(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);
    };
    IDirect3DSwapChain9* frameChain = nullptr;
    IDirect3DSwapChain9* childChain = nullptr;
    presentFilled(window, 0xFFFF0000, &frameChain);
    std::vector<DWORD> screen;
    int w = 0, h = 0;
    ASSERT_TRUE(d3d9testing::readWindowImage(window, &screen, &w, &h));
    EXPECT_EQ(screen[0], 0xFFFF0000u);
    frameChain->Release(); // the frame paints nothing more: the child covers it from now on

    presentFilled(child, 0xFF00FF00, &childChain);
    EXPECT_FALSE(d3d9testing::readWindowImage(window, &screen, &w, &h))
        << "composed without the hidden child: the window would show " << std::hex << screen[0];

    ASSERT_TRUE(winuser::WindowTable::instance().setVisible(child, true));
    presentFilled(child, 0xFF0000FF, &childChain);
    ASSERT_TRUE(d3d9testing::readWindowImage(window, &screen, &w, &h));
    EXPECT_EQ(screen[0], 0xFF0000FFu);
    EXPECT_EQ(screen[(h - 1) * w + w - 1], 0xFF0000FFu);
    childChain->Release();
    winuser::WindowTable::instance().remove(child);
}
