// Device creation, capabilities, loss and reset of the Direct3D stand-in, driven by the
// injections of its testing header. Headless: EGL surfaceless on software GL.
#include "tests/platform/d3d9/DeviceFixture.h"

#include <thread>

using DeviceResetTest = DeviceFixture;

// No device is needed, so this is a plain TEST and clears the injections itself. A version number
// other than D3D_SDK_VERSION yields null, and so does the right one while the failure is injected.
TEST(Direct3DCreate9Test, RefusesOtherVersionsAndInjectedFailure) {
    d3d9testing::resetInjections();
    EXPECT_EQ(Direct3DCreate9(31), nullptr);
    d3d9testing::setCreateFails(true);
    EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION), nullptr);
    d3d9testing::resetInjections();
    // Creation works again once the injections are cleared, so the null above came from the
    // injection and not from the version.
    IDirect3D9* direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(direct3d, nullptr);
    direct3d->Release();
}

// The injected number is a countdown: with 2, the first two queries fail and the third delivers
// the capabilities.
TEST(Direct3DCreate9Test, CapabilitiesAnswerNotAvailableAsOftenAsInjected) {
    d3d9testing::resetInjections();
    IDirect3D9* direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    d3d9testing::setCapsUnavailable(2);
    D3DCAPS9 caps;
    EXPECT_EQ(direct3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(direct3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3DERR_NOTAVAILABLE);
    ASSERT_EQ(direct3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    EXPECT_TRUE(caps.RasterCaps & D3DPRASTERCAPS_SCISSORTEST);
    EXPECT_TRUE(caps.Caps3 & D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD);
    EXPECT_TRUE(caps.AlphaCmpCaps & D3DPCMPCAPS_GREATEREQUAL);
    // Neither size restriction is reported by default, which is why the texture size test further
    // down can expect 70x100 to be accepted until it adds a restriction.
    EXPECT_FALSE(caps.TextureCaps & (D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY));
    EXPECT_GE(caps.MaxTextureWidth, 1024u);
    direct3d->Release();
    d3d9testing::resetInjections();
}

// The refusal has to show in the format query and in device creation alike, and the failed
// creation must leave the Direct3D object fit for a second attempt with D16.
TEST_F(DeviceResetTest, HeadlessRefusedDepthStencilFormatFailsCreationButSixteenBitsWork) {
    // Injected only now because SetUp itself needs a D24S8 device.
    d3d9testing::refuseDepthFormat(D3DFMT_D24S8);
    D3DDISPLAYMODE mode;
    ASSERT_EQ(direct3d->GetAdapterDisplayMode(0, &mode), D3D_OK);
    EXPECT_EQ(direct3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, mode.Format, D3DUSAGE_DEPTHSTENCIL,
                                          D3DRTYPE_SURFACE, D3DFMT_D24S8),
              D3DERR_NOTAVAILABLE);
    // SetUp's device has to go first: createDevice overwrites the fixture's pointers, and the null
    // check below means something only if device was null beforehand.
    releaseAll();
    direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    EXPECT_EQ(createDevice(D3DFMT_D24S8), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(device, nullptr);
    ASSERT_EQ(createDevice(D3DFMT_D16), D3D_OK);
    // No stencil without a stencil buffer.
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    // Without the stencil flag the same call is accepted, so the refusal above is due to that flag
    // alone.
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
}

TEST_F(DeviceResetTest, HeadlessTextureCapsInjectedRefuseSizesTheDeviceCannotTake) {
    struct Case {
        DWORD textureCaps;
        UINT width, height;
        HRESULT expected;
    };
    // 70x100 fails POW2 because neither side is a power of two. 128x64 passes POW2 but fails
    // SQUAREONLY, while 100x100 passes SQUAREONLY although it is no power of two. 64x64 meets
    // both.
    const Case cases[] = {
        {0, 70, 100, D3D_OK},
        {D3DPTEXTURECAPS_POW2, 70, 100, D3DERR_INVALIDCALL},
        {D3DPTEXTURECAPS_POW2, 128, 64, D3D_OK},
        {D3DPTEXTURECAPS_SQUAREONLY, 128, 64, D3DERR_INVALIDCALL},
        {D3DPTEXTURECAPS_SQUAREONLY, 100, 100, D3D_OK},
        {D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY, 64, 64, D3D_OK},
    };
    for (const Case& c : cases) {
        // Each round builds a new Direct3D object and device after the capabilities were adjusted,
        // so the adjusted set is in force from creation on.
        releaseAll();
        d3d9testing::adjustCaps([&](D3DCAPS9& caps) { caps.TextureCaps |= c.textureCaps; });
        direct3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_EQ(createDevice(D3DFMT_D24S8), D3D_OK);
        D3DCAPS9 caps;
        device->GetDeviceCaps(&caps);
        // Makes sure the injected bits reached the device; without them an accepted size would
        // prove nothing.
        EXPECT_EQ(caps.TextureCaps & c.textureCaps, c.textureCaps);
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(c.width, c.height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                        &texture, nullptr),
                  c.expected)
            << c.width << "x" << c.height << " caps " << c.textureCaps;
        // A refused creation leaves the pointer null, so only accepted textures are released.
        if (texture)
            texture->Release();
    }
}

// Two things block the reset, a default-pool texture and a held back buffer reference. They are
// released one at a time, so the second refusal shows that the back buffer reference is enough by
// itself.
TEST_F(DeviceResetTest, HeadlessResetIsRefusedWhileDefaultPoolResourcesLive) {
    IDirect3DTexture9* dynamic = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                    &dynamic, nullptr),
              D3D_OK);
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    D3DPRESENT_PARAMETERS pp = parameters(D3DFMT_D24S8);
    EXPECT_EQ(device->Reset(&pp), D3DERR_INVALIDCALL);
    dynamic->Release();
    EXPECT_EQ(device->Reset(&pp), D3DERR_INVALIDCALL);
    backBuffer->Release();
    EXPECT_EQ(device->Reset(&pp), D3D_OK);
}

// The texture is filled once, before the reset, and never again, so the right colour at the end
// means that its contents were kept.
TEST_F(DeviceResetTest, HeadlessManagedTextureSurvivesResetAndStillDraws) {
    IDirect3DTexture9* texture = makeTexture(4, 4, std::vector<DWORD>(16, 0xFF336699));
    owned.push_back(texture);
    D3DPRESENT_PARAMETERS pp = parameters(D3DFMT_D24S8);
    ASSERT_EQ(device->Reset(&pp), D3D_OK);
    // Reset brings the states back to their defaults.
    DWORD op = 0;
    device->GetTextureStageState(0, D3DTSS_COLOROP, &op);
    // createDevice had set MODULATE2X, so reading MODULATE here shows that the reset really
    // restored the defaults.
    EXPECT_EQ(op, DWORD(D3DTOP_MODULATE));
    // Only the states that differ from the defaults are set again; the first colour and alpha
    // arguments already default to the texture.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    // Culling is on by default, so it is switched off to draw the quad whatever its winding.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    clear(0xFF000000);
    ASSERT_EQ(drawImage(texture, 0, 0, 4, 4, 0xFF808080), D3D_OK);
    EXPECT_EQ(at(readBack(), 1, 1), 0xFF336699u);
}

// Walks the device from working to lost, to ready for reset, and back to working. The test moves
// it through the first two steps by injection; the last one must come from a successful Reset.
TEST_F(DeviceResetTest, HeadlessInjectedLossDrivesCooperativeLevelPresentAndReset) {
    D3DPRESENT_PARAMETERS pp = parameters(D3DFMT_D24S8);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    d3d9testing::setCooperativeLevel(D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    // A lost device cannot be reset yet; Reset is accepted only from the DEVICENOTRESET level on.
    EXPECT_EQ(device->Reset(&pp), D3DERR_DEVICELOST);
    IDirect3DSwapChain9* chain = nullptr;
    EXPECT_EQ(device->CreateAdditionalSwapChain(&pp, &chain), D3DERR_DEVICELOST);
    EXPECT_EQ(chain, nullptr);
    // Drawing while lost succeeds and does nothing.
    EXPECT_EQ(fill(0, 0, 4, 4, 0xFFFFFFFF), D3D_OK);

    d3d9testing::setCooperativeLevel(D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // The next two resets fail with the given code and must leave the level at DEVICENOTRESET, so
    // that a caller polling it knows to try again. The third succeeds and brings the level back to
    // D3D_OK by itself.
    d3d9testing::failResets(2, D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(device->Reset(&pp), D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(device->Reset(&pp), D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->Reset(&pp), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
}

// The failure is used up by one call: the first chain is refused and the second, with the same
// parameters, is created.
TEST_F(DeviceResetTest, HeadlessInjectedSwapChainFailureHitsOnlyTheNextChain) {
    D3DPRESENT_PARAMETERS pp = parameters(D3DFMT_D24S8);
    IDirect3DSwapChain9* chain = nullptr;
    d3d9testing::failNextSwapChain(D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(device->CreateAdditionalSwapChain(&pp, &chain), D3DERR_OUTOFVIDEOMEMORY);
    ASSERT_EQ(device->CreateAdditionalSwapChain(&pp, &chain), D3D_OK);
    chain->Release();
}

TEST_F(DeviceResetTest, HeadlessAvailableTextureMemoryIsInjectable) {
    EXPECT_EQ(device->GetAvailableTextureMem(), d3d9testing::defaultAvailableTextureMem());
    d3d9testing::setAvailableTextureMem(29999999);
    // The injected number comes back exactly, without rounding.
    EXPECT_EQ(device->GetAvailableTextureMem(), 29999999u);
}

// A release on a foreign thread only queues the GL deletion. BeginScene, called on the drawing
// thread, carries it out.
TEST_F(DeviceResetTest, HeadlessTextureReleasedOnAnotherThreadIsDeletedByTheDrawingThread) {
    IDirect3DTexture9* texture = makeTexture(4, 4, std::vector<DWORD>(16, 0xFFFFFFFF));
    clear(0xFF000000);
    // A batched draw takes a layer of a shared array; a direct one gives the texture a GL name.
    d3d9testing::setOptimisedDrawing(false);
    ASSERT_EQ(drawImage(texture, 0, 0, 4, 4, 0xFF808080), D3D_OK);
    // Takes the texture off the device, so that the loader thread's Release is the last one.
    device->SetTexture(0, nullptr);
    std::thread loader([texture] { texture->Release(); });
    // Joining before the count is read makes sure the release has happened.
    loader.join();
    EXPECT_GT(d3d9testing::pendingGlReleases(), 0u);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(d3d9testing::pendingGlReleases(), 0u);
    ASSERT_EQ(device->EndScene(), D3D_OK);
}

TEST_F(DeviceResetTest, HeadlessBackBufferLockGivesTheRequestedRectangleTopDown) {
    clear(0xFF000000);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // Covers the single pixel (2, 3), the top-left corner of the rectangle locked below.
    ASSERT_EQ(fill(2, 3, 3, 4, 0xFFABCDEF), D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface), D3D_OK);
    D3DLOCKED_RECT locked;
    RECT area = {2, 3, 6, 5};
    ASSERT_EQ(surface->LockRect(&locked, &area, D3DLOCK_READONLY), D3D_OK);
    // The rectangle spans columns 2 to 5, four pixels of four bytes. The pitch is therefore that
    // of the rectangle, not the 256 bytes of a full back buffer row.
    EXPECT_EQ(locked.Pitch, 16);
    // Element 0 is pixel (2, 3), element 1 is (3, 3) and element 4 starts the second row at (2,
    // 4). With the rows bottom-up, the coloured pixel would turn up in element 4 instead.
    EXPECT_EQ(static_cast<DWORD*>(locked.pBits)[0], 0xFFABCDEFu);
    EXPECT_EQ(static_cast<DWORD*>(locked.pBits)[1], 0xFF000000u);
    EXPECT_EQ(static_cast<DWORD*>(locked.pBits)[4], 0xFF000000u);
    surface->UnlockRect();
    // Starts inside the 64x48 buffer but runs past its right and bottom edges; it is refused, not
    // cut to fit.
    RECT outside = {60, 40, 70, 50};
    EXPECT_EQ(surface->LockRect(&locked, &outside, D3DLOCK_READONLY), D3DERR_INVALIDCALL);
    surface->Release();
}
