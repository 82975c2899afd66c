// The card table's typical load for the Direct3D stand-in's benchmarks: an 800x600 background
// and textured, alpha-blended 70x100 quads, drawn with the states the window layer uses.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "tests/support/WindowedDevice.h"

#include <cstring>
#include <vector>

namespace bench {

// The game's windowed 800x600 device on a window, with its Direct3D object; device is null when
// none can be made.
struct CardTableDevice {
    // The object is made in the initialiser list, so the body can test it. A failed creation puts
    // device back to null, which is what callers test and what keeps the destructor from releasing
    // it.
    explicit CardTableDevice(HWND window) : direct3d(Direct3DCreate9(D3D_SDK_VERSION)) {
        D3DPRESENT_PARAMETERS pp = test_support::windowedParameters(window, 800, 600);
        if (direct3d && FAILED(test_support::createWindowedDevice(direct3d, &pp, &device)))
            device = nullptr;
    }
    // Released in reverse order of making. The null tests let a half-made pair be destroyed as
    // well.
    ~CardTableDevice() {
        if (device)
            device->Release();
        if (direct3d)
            direct3d->Release();
    }
    // A copy would release the same two pointers a second time.
    CardTableDevice(const CardTableDevice&) = delete;
    CardTableDevice& operator=(const CardTableDevice&) = delete;

    IDirect3D9* direct3d;
    IDirect3DDevice9* device = nullptr;
};

class CardTableFrame {
public:
    using Vertex = test_support::TexturedVertex;

    // The device must not be null and must outlive this object, which keeps the pointer without
    // adding a reference.
    explicit CardTableFrame(IDirect3DDevice9* device) : m_device(device) {
        device->CreateVertexDeclaration(test_support::texturedElements(), &m_declaration);
        // Room for the four corners of one quad, which drawQuad rewrites each time. Direct3D 9
        // allows D3DLOCK_DISCARD only on dynamic buffers, and those cannot be in the managed pool.
        device->CreateVertexBuffer(4 * sizeof(Vertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                   D3DPOOL_DEFAULT, &m_buffer, nullptr);
        m_background = makeTexture(800, 600, 0x123456);
        for (int i = 0; i < 8; ++i)
            m_cards.push_back(makeTexture(70, 100, 0x010101 * i));
    }
    ~CardTableFrame() {
        for (auto* card : m_cards)
            card->Release();
        m_background->Release();
        m_buffer->Release();
        m_declaration->Release();
    }
    CardTableFrame(const CardTableFrame&) = delete;
    CardTableFrame& operator=(const CardTableFrame&) = delete;

    // The states the frame is drawn with (a device reset forgets them).
    void setStates() {
        IDirect3DDevice9* d = m_device;
        d->SetVertexDeclaration(m_declaration);
        d->SetRenderState(D3DRS_LIGHTING, FALSE);
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        // Source times alpha plus target times one minus alpha: at the textures' alpha of 0xE0,
        // about 0.88 of the new picture and 0.12 of what lies under it.
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        d->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
        // Texture times diffuse times two: a diffuse channel of 0x80 gives 2 * 128 / 255, about
        // 1.004, so the texture keeps its colour. Alpha below is multiplied without doubling, so
        // 0xFF is neutral there.
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
        d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    }

    // A whole frame: the background and the given number of cards spread over it (not
    // presented).
    void draw(int cards) {
        // setStates must have run first: the drawing here sets only the texture and the vertex
        // stream.
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        m_device->BeginScene();
        drawQuad(m_background, 0, 0, 800, 600);
        // The remainders keep each card wholly inside the picture: x is at most 729 and 729 + 70 =
        // 799, y at most 499 and 499 + 100 = 599. Card 20 uses texture 4 at (10, 60).
        for (int i = 0; i < cards; ++i)
            drawQuad(m_cards[size_t(i) % m_cards.size()], float((i * 37) % 730),
                     float((i * 53) % 500), 70, 100);
        m_device->EndScene();
    }

    // Call it between BeginScene and EndScene, as draw does; it opens no scene itself.
    void drawQuad(IDirect3DTexture9* texture, float x, float y, float w, float h) {
        const auto quad = test_support::texturedQuad(x, y, w, h, 0xFF808080);
        void* data = nullptr;
        // Discarding hands out fresh memory, so quads already queued keep their vertices although
        // they share this buffer.
        m_buffer->Lock(0, 0, &data, D3DLOCK_DISCARD);
        std::memcpy(data, quad.data(), sizeof quad);
        m_buffer->Unlock();
        m_device->SetTexture(0, texture);
        m_device->SetStreamSource(0, m_buffer, 0, sizeof(Vertex));
        // The fan makes triangles 0-1-2 and 0-2-3, so the corners must follow one another around
        // the quad.
        m_device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
    }

    // The index wraps, so card(8) is card(0). The texture stays owned by this object.
    IDirect3DTexture9* card(int i) const { return m_cards[size_t(i) % m_cards.size()]; }
    IDirect3DTexture9* background() const { return m_background; }

private:
    // The caller owns the returned reference. The managed pool lets a plain texture be locked.
    IDirect3DTexture9* makeTexture(int w, int h, DWORD seed) {
        IDirect3DTexture9* texture = nullptr;
        m_device->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
        D3DLOCKED_RECT locked;
        texture->LockRect(0, &locked, nullptr, 0);
        for (int y = 0; y < h; ++y) {
            // Pitch counts bytes and may exceed w * 4, hence the step in chars.
            auto* row =
                reinterpret_cast<DWORD*>(static_cast<char*>(locked.pBits) + y * locked.Pitch);
            // The mask keeps the sum out of the alpha byte: x 10, y 2 and seed 0x010101 give
            // 0xE001014D.
            for (int x = 0; x < w; ++x)
                row[x] = 0xE0000000u | ((x * 7 + y * 3 + seed) & 0xFFFFFF);
        }
        texture->UnlockRect(0);
        return texture;
    }

    IDirect3DDevice9* m_device;
    IDirect3DVertexDeclaration9* m_declaration = nullptr;
    IDirect3DVertexBuffer9* m_buffer = nullptr;
    IDirect3DTexture9* m_background = nullptr;
    std::vector<IDirect3DTexture9*> m_cards;
};

} // namespace bench
