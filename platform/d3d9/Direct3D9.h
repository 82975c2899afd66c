// The Direct3D object: the one adapter, its display mode, the formats it accepts, its
// capabilities and device creation on the shared GL context.
#pragma once

#include "platform/d3d9/ComObject.h"

namespace d3d9gl {

class Direct3D9 : public ComObject<IDirect3D9> {
public:
    Direct3D9() = default;

    UINT GetAdapterCount() override { return 1; }
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override;

    // The capabilities as reported (injections applied).
    static D3DCAPS9 capabilities();
};

void completeParameters(D3DPRESENT_PARAMETERS* parameters, HWND fallbackWindow);

} // namespace d3d9gl
