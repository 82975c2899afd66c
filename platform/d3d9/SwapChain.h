// An additional swap chain: a back buffer of its own presented to its own window, drawn through
// the same device.
#pragma once

#include "platform/d3d9/ComObject.h"
#include "platform/d3d9/RenderTarget.h"

namespace d3d9gl {

class Device;

class SwapChain : public ComObject<IDirect3DSwapChain9> {
public:
    SwapChain(Device* device, const D3DPRESENT_PARAMETERS& parameters);

    HRESULT Present(const RECT* source, const RECT* dest, HWND destWindow,
                    const struct _RGNDATA* dirtyRegion, DWORD flags) override;
    HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type,
                          IDirect3DSurface9** surface) override;
    HRESULT GetPresentParameters(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;

private:
    ~SwapChain() override;

    Device* m_device;
    D3DPRESENT_PARAMETERS m_parameters;
    RenderTargetPtr m_backBuffer;
};

} // namespace d3d9gl
