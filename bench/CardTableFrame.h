// The card table's typical load for the Direct3D stand-in's benchmarks: an 800x600 background
// and textured, alpha-blended 70x100 quads, drawn with the states the window layer uses.
#pragma once

#include "platform/d3d9/d3d9.h"

#include <cstring>
#include <vector>

namespace bench {

class CardTableFrame {
public:
    struct Vertex {
        float x, y, z, rhw;
        D3DCOLOR color;
        float u, v;
    };

    explicit CardTableFrame(IDirect3DDevice9* device) : m_device(device) {
        const D3DVERTEXELEMENT9 elements[] = {
            {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
            {0, 16, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
            {0, 20, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
            D3DDECL_END()};
        device->CreateVertexDeclaration(elements, &m_declaration);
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

    // A windowed 800x600 device on the window, as the game makes it; null when none can be made.
    static IDirect3DDevice9* makeDevice(IDirect3D9* direct3d, HWND window) {
        D3DPRESENT_PARAMETERS pp = {};
        pp.BackBufferWidth = 800;
        pp.BackBufferHeight = 600;
        pp.BackBufferFormat = D3DFMT_A8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.hDeviceWindow = window;
        pp.Windowed = TRUE;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        IDirect3DDevice9* device = nullptr;
        if (!direct3d ||
            FAILED(direct3d->CreateDevice(
                0, D3DDEVTYPE_HAL, window,
                D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, &pp, &device)))
            return nullptr;
        return device;
    }

    // The states the frame is drawn with (a device reset forgets them).
    void setStates() {
        IDirect3DDevice9* d = m_device;
        d->SetVertexDeclaration(m_declaration);
        d->SetRenderState(D3DRS_LIGHTING, FALSE);
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        d->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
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
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        m_device->BeginScene();
        drawQuad(m_background, 0, 0, 800, 600);
        for (int i = 0; i < cards; ++i)
            drawQuad(m_cards[size_t(i) % m_cards.size()], float((i * 37) % 730),
                     float((i * 53) % 500), 70, 100);
        m_device->EndScene();
    }

    void drawQuad(IDirect3DTexture9* texture, float x, float y, float w, float h) {
        Vertex quad[4] = {{x - 0.5f, y - 0.5f, 0, 1, 0xFF808080, 0, 0},
                          {x + w - 0.5f, y - 0.5f, 0, 1, 0xFF808080, 1, 0},
                          {x + w - 0.5f, y + h - 0.5f, 0, 1, 0xFF808080, 1, 1},
                          {x - 0.5f, y + h - 0.5f, 0, 1, 0xFF808080, 0, 1}};
        void* data = nullptr;
        m_buffer->Lock(0, 0, &data, D3DLOCK_DISCARD);
        std::memcpy(data, quad, sizeof quad);
        m_buffer->Unlock();
        m_device->SetTexture(0, texture);
        m_device->SetStreamSource(0, m_buffer, 0, sizeof(Vertex));
        m_device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
    }

    IDirect3DTexture9* card(int i) const { return m_cards[size_t(i) % m_cards.size()]; }
    IDirect3DTexture9* background() const { return m_background; }

private:
    IDirect3DTexture9* makeTexture(int w, int h, DWORD seed) {
        IDirect3DTexture9* texture = nullptr;
        m_device->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
        D3DLOCKED_RECT locked;
        texture->LockRect(0, &locked, nullptr, 0);
        for (int y = 0; y < h; ++y) {
            auto* row =
                reinterpret_cast<DWORD*>(static_cast<char*>(locked.pBits) + y * locked.Pitch);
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
