// One frame of the card table's typical load on the Direct3D stand-in: a full-screen background
// and 200 textured, alpha-blended 70x100 quads at 800x600, on software GL (EGL surfaceless).
#include "platform/d3d9/d3d9.h"
#include "platform/user/WindowTable.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};

IDirect3DTexture9* makeTexture(IDirect3DDevice9* device, int w, int h, DWORD seed) {
    IDirect3DTexture9* texture = nullptr;
    device->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<DWORD*>(static_cast<char*>(locked.pBits) + y * locked.Pitch);
        for (int x = 0; x < w; ++x)
            row[x] = 0xE0000000u | ((x * 7 + y * 3 + seed) & 0xFFFFFF);
    }
    texture->UnlockRect(0);
    return texture;
}

void drawQuad(IDirect3DDevice9* device, IDirect3DVertexBuffer9* buffer, IDirect3DTexture9* texture,
              float x, float y, float w, float h) {
    Vertex quad[4] = {{x - 0.5f, y - 0.5f, 0, 1, 0xFF808080, 0, 0},
                      {x + w - 0.5f, y - 0.5f, 0, 1, 0xFF808080, 1, 0},
                      {x + w - 0.5f, y + h - 0.5f, 0, 1, 0xFF808080, 1, 1},
                      {x - 0.5f, y + h - 0.5f, 0, 1, 0xFF808080, 0, 1}};
    void* data = nullptr;
    buffer->Lock(0, 0, &data, D3DLOCK_DISCARD);
    std::memcpy(data, quad, sizeof quad);
    buffer->Unlock();
    device->SetTexture(0, texture);
    device->SetStreamSource(0, buffer, 0, sizeof(Vertex));
    device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
}

void BM_TexturedQuadsFrame(benchmark::State& state) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    HWND window = winuser::WindowTable::instance().add(nullptr, RECT{0, 0, 800, 600});
    IDirect3D9* direct3d = Direct3DCreate9(D3D_SDK_VERSION);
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
        FAILED(direct3d->CreateDevice(0, D3DDEVTYPE_HAL, window,
                                      D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED,
                                      &pp, &device))) {
        state.SkipWithError("no Direct3D device");
        return;
    }
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
        {0, 16, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
        {0, 20, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    device->CreateVertexDeclaration(elements, &declaration);
    IDirect3DVertexBuffer9* buffer = nullptr;
    device->CreateVertexBuffer(4 * sizeof(Vertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                               D3DPOOL_DEFAULT, &buffer, nullptr);
    IDirect3DTexture9* background = makeTexture(device, 800, 600, 0x123456);
    std::vector<IDirect3DTexture9*> cards;
    for (int i = 0; i < 8; ++i)
        cards.push_back(makeTexture(device, 70, 100, 0x010101 * i));
    device->SetVertexDeclaration(declaration);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    IDirect3DSurface9* backBuffer = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
    for (auto _ : state) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        device->BeginScene();
        drawQuad(device, buffer, background, 0, 0, 800, 600);
        for (int i = 0; i < state.range(0); ++i)
            drawQuad(device, buffer, cards[i % cards.size()], float((i * 37) % 730),
                     float((i * 53) % 500), 70, 100);
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        // Reading one pixel waits until the frame is really drawn.
        D3DLOCKED_RECT locked;
        RECT one = {0, 0, 1, 1};
        backBuffer->LockRect(&locked, &one, D3DLOCK_READONLY);
        benchmark::DoNotOptimize(*static_cast<DWORD*>(locked.pBits));
        backBuffer->UnlockRect();
    }
    backBuffer->Release();
    for (auto* card : cards)
        card->Release();
    background->Release();
    buffer->Release();
    declaration->Release();
    device->Release();
    direct3d->Release();
    winuser::WindowTable::instance().remove(window);
}

} // namespace

// The argument is the number of quads: 200 is the load measured; 0 gives the fixed cost.
BENCHMARK(BM_TexturedQuadsFrame)->Arg(200)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
