// A Direct3D device made as the game makes its own: windowed on a window, one back buffer,
// a D24S8 depth buffer, hardware vertex processing, multithreaded, presents at once; and the
// textured quads the window layer draws with (transformed positions, a diffuse colour and one
// texture coordinate), placed so that texels fall on pixels.
#pragma once

#include "platform/d3d9/d3d9.h"

#include <array>

namespace test_support {

struct TexturedVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};

// The declaration of TexturedVertex.
inline const D3DVERTEXELEMENT9* texturedElements() {
    static const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
        {0, 16, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
        {0, 20, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        D3DDECL_END()};
    return elements;
}

// A whole texture over the pixels [x, x + w) x [y, y + h), as a triangle fan.
inline std::array<TexturedVertex, 4> texturedQuad(float x, float y, float w, float h,
                                                  D3DCOLOR diffuse) {
    const float left = x - 0.5f, top = y - 0.5f;
    return {{{left, top, 0, 1, diffuse, 0, 0},
             {left + w, top, 0, 1, diffuse, 1, 0},
             {left + w, top + h, 0, 1, diffuse, 1, 1},
             {left, top + h, 0, 1, diffuse, 0, 1}}};
}

inline D3DPRESENT_PARAMETERS windowedParameters(HWND window, int width, int height,
                                                D3DFORMAT depth = D3DFMT_D24S8) {
    D3DPRESENT_PARAMETERS pp = {};
    pp.BackBufferWidth = width;
    pp.BackBufferHeight = height;
    pp.BackBufferFormat = D3DFMT_A8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = window;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = depth;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return pp;
}

inline HRESULT createWindowedDevice(IDirect3D9* direct3d, D3DPRESENT_PARAMETERS* pp,
                                    IDirect3DDevice9** device) {
    return direct3d->CreateDevice(0, D3DDEVTYPE_HAL, pp->hDeviceWindow,
                                  D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED,
                                  pp, device);
}

} // namespace test_support
