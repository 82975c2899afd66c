// A headless device on a window record of its own, with helpers that draw quads and points and
// read the back buffer, for the Direct3D stand-in's tests (EGL surfaceless, software GL).
#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/d3d9_testing.h"
#include "platform/user/WindowTable.h"
#include "tests/support/WindowedDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// Four floats and a packed colour give 20 bytes with the colour at offset 16. The vertex
// declaration in createDevice spells out those offsets, so the two must change together.
struct PlainVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
};

using TexturedVertex = test_support::TexturedVertex;

// SetUp registers a window and creates the Direct3D object and a device on it; a test then draws
// with fill or drawImage and checks pixels through readBack and at. The COM pointers are raw, so
// whatever a test creates it either releases itself or pushes onto owned, which is emptied before
// the device goes.
class DeviceFixture : public ::testing::Test {
protected:
    static constexpr int Width = 64;
    static constexpr int Height = 48;

    // Injections are cleared first because they live outside the fixture and would otherwise carry
    // over from an earlier test. If an assertion here fails, the test body is skipped but TearDown
    // still runs, which is why releaseAll accepts null pointers.
    void SetUp() override {
        d3d9testing::resetInjections();
        window = winuser::WindowTable::instance().add(nullptr, RECT{0, 0, Width, Height});
        direct3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(direct3d, nullptr);
        ASSERT_EQ(createDevice(D3DFMT_D24S8), D3D_OK);
    }

    // The device was created for this window, so it is released before the window record is
    // removed.
    void TearDown() override {
        releaseAll();
        d3d9testing::resetInjections();
        winuser::WindowTable::instance().remove(window);
    }

    // Releases the children first, then the device, then the Direct3D object. Clearing the list
    // and nulling the two pointers lets a test call this itself and TearDown call it again without
    // a double release. The declaration and buffer pointers are not nulled, so nothing may be
    // drawn until createDevice has set them again.
    void releaseAll() {
        for (IUnknown* object : owned)
            object->Release();
        owned.clear();
        if (device)
            device->Release();
        device = nullptr;
        if (direct3d)
            direct3d->Release();
        direct3d = nullptr;
    }

    D3DPRESENT_PARAMETERS parameters(D3DFORMAT depth) {
        D3DPRESENT_PARAMETERS pp = test_support::windowedParameters(window, Width, Height, depth);
        // Direct3D 9 refuses to lock a back buffer created without this flag, and readSurface
        // depends on that lock. Tests pass the same parameters to Reset, so reading back still
        // works afterwards.
        pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        return pp;
    }

    // Returns the result instead of asserting, so a test can expect a refusal. On failure no
    // resources are made and owned is left as it was. Any earlier device must have gone through
    // releaseAll first.
    HRESULT createDevice(D3DFORMAT depth) {
        D3DPRESENT_PARAMETERS pp = parameters(depth);
        HRESULT hr = test_support::createWindowedDevice(direct3d, &pp, &device);
        if (SUCCEEDED(hr)) {
            // POSITIONT marks the vertices as already transformed, so x and y are screen pixels
            // and no matrices are needed.
            const D3DVERTEXELEMENT9 plainElements[] = {
                {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
                {0, 16, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
                D3DDECL_END()};
            device->CreateVertexDeclaration(plainElements, &plain);
            device->CreateVertexDeclaration(test_support::texturedElements(), &textured);
            device->CreateVertexBuffer(4 * sizeof(PlainVertex), D3DUSAGE_WRITEONLY, 0,
                                       D3DPOOL_MANAGED, &plainBuffer, nullptr);
            device->CreateVertexBuffer(4 * sizeof(TexturedVertex), D3DUSAGE_WRITEONLY, 0,
                                       D3DPOOL_MANAGED, &texturedBuffer, nullptr);
            // This assignment replaces the list without releasing what was in it, so tests push
            // their own objects only after createDevice.
            owned = {plain, textured, plainBuffer, texturedBuffer};
            // The states every draw of the window layer starts from.
            device->SetRenderState(D3DRS_LIGHTING, FALSE);
            device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
            device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
            // With linear filtering, clamping stops samples at the image's edge from mixing in
            // texels of the opposite edge.
            device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
            device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
            // The result is texel x diffuse x 2, so a diffuse channel of 0x80 leaves the texel as
            // it is: 0x60 x 0x80 x 2 / 255 rounds to 0x60.
            device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
            device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
            device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
            // Alpha is multiplied without doubling, so its neutral diffuse value is 0xFF, not
            // 0x80.
            device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
            device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
            device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        }
        return hr;
    }

    // Clearing stencil needs a format that has it, so this helper suits a D24S8 device but not a
    // D16 one. A failed assertion leaves only this helper, not the calling test.
    void clear(D3DCOLOR color) {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL,
                                color, 1.0f, 0),
                  D3D_OK);
    }

    // Blending stays enabled afterwards; a test that wants plain writes must switch it off again.
    void setBlend(DWORD source, DWORD dest) {
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, source);
        device->SetRenderState(D3DRS_DESTBLEND, dest);
    }

    // A coloured quad covering the pixels [x1, x2) x [y1, y2), the way the fill path puts it.
    HRESULT fill(float x1, float y1, float x2, float y2, D3DCOLOR color) {
        PlainVertex quad[4] = {{x1, y1, 0, 1, color},
                               {x2, y1, 0, 1, color},
                               {x2, y2, 0, 1, color},
                               {x1, y2, 0, 1, color}};
        // Direct3D 9 puts pixel centres at whole coordinates, so the edges are moved half a pixel
        // to fall between them. A quad from 2 to 3 becomes 1.5 to 2.5 and covers pixel 2 alone.
        for (auto& v : quad) {
            v.x -= 0.5f;
            v.y -= 0.5f;
        }
        void* data = nullptr;
        plainBuffer->Lock(0, 0, &data, D3DLOCK_DISCARD);
        std::memcpy(data, quad, sizeof quad);
        plainBuffer->Unlock();
        device->SetTexture(0, nullptr);
        device->SetVertexDeclaration(plain);
        device->SetStreamSource(0, plainBuffer, 0, sizeof(PlainVertex));
        return device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
    }

    // A w x h texture filled from pixels (rows top-down).
    IDirect3DTexture9* makeTexture(int w, int h, const std::vector<DWORD>& pixels,
                                   D3DPOOL pool = D3DPOOL_MANAGED) {
        IDirect3DTexture9* texture = nullptr;
        // A default-pool texture can be locked only if it is dynamic, while the managed pool does
        // not accept that usage.
        DWORD usage = pool == D3DPOOL_DEFAULT ? D3DUSAGE_DYNAMIC : 0;
        EXPECT_EQ(device->CreateTexture(w, h, 1, usage, D3DFMT_A8R8G8B8, pool, &texture, nullptr),
                  D3D_OK);
        if (!texture)
            return nullptr;
        D3DLOCKED_RECT locked;
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        // Pitch is in bytes and may be larger than w * 4, so rows are copied one at a time.
        for (int row = 0; row < h; ++row)
            std::memcpy(static_cast<char*>(locked.pBits) + row * locked.Pitch, &pixels[row * w],
                        w * 4);
        texture->UnlockRect(0);
        return texture;
    }

    // The texture drawn 1:1 with its top-left pixel at (x, y), texels aligned with pixels.
    HRESULT drawImage(IDirect3DTexture9* texture, int x, int y, int w, int h, D3DCOLOR diffuse) {
        const auto quad = test_support::texturedQuad(float(x), float(y), float(w), float(h), diffuse);
        void* data = nullptr;
        texturedBuffer->Lock(0, 0, &data, D3DLOCK_DISCARD);
        std::memcpy(data, quad.data(), sizeof quad);
        texturedBuffer->Unlock();
        // The texture stays bound after the draw; a test that needs it destroyed unbinds it first.
        device->SetTexture(0, texture);
        device->SetVertexDeclaration(textured);
        device->SetStreamSource(0, texturedBuffer, 0, sizeof(TexturedVertex));
        return device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
    }

    // The whole back buffer (or a surface), rows top-down.
    std::vector<DWORD> readSurface(IDirect3DSurface9* surface) {
        D3DSURFACE_DESC desc;
        surface->GetDesc(&desc);
        // Rows are packed without padding at four bytes a pixel, so the surface must have a 32-bit
        // format.
        std::vector<DWORD> pixels(desc.Width * desc.Height);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(surface->LockRect(&locked, nullptr,
                                    D3DLOCK_READONLY | D3DLOCK_NOSYSLOCK | D3DLOCK_NO_DIRTY_UPDATE),
                  D3D_OK);
        for (UINT row = 0; row < desc.Height; ++row)
            std::memcpy(&pixels[row * desc.Width],
                        static_cast<char*>(locked.pBits) + row * locked.Pitch, desc.Width * 4);
        surface->UnlockRect();
        return pixels;
    }

    std::vector<DWORD> readBack() {
        IDirect3DSurface9* surface = nullptr;
        EXPECT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface), D3D_OK);
        std::vector<DWORD> pixels = readSurface(surface);
        // GetBackBuffer added a reference, and Reset is refused while one is still held.
        surface->Release();
        return pixels;
    }

    // Width is the row length, so this fits only pixels of the whole back buffer: (3, 2) is
    // element 2 * 64 + 3 = 131.
    static DWORD at(const std::vector<DWORD>& pixels, int x, int y) {
        return pixels[y * Width + x];
    }

    // Every channel within tolerance.
    static bool near(DWORD a, DWORD b, int tolerance) {
        for (int shift = 0; shift < 32; shift += 8) {
            // The channels are widened to int so that the difference can be negative.
            int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
            if (d > tolerance || d < -tolerance)
                return false;
        }
        return true;
    }

    HWND window = nullptr;
    IDirect3D9* direct3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DVertexDeclaration9* plain = nullptr;
    IDirect3DVertexDeclaration9* textured = nullptr;
    IDirect3DVertexBuffer9* plainBuffer = nullptr;
    IDirect3DVertexBuffer9* texturedBuffer = nullptr;
    std::vector<IUnknown*> owned;
};
