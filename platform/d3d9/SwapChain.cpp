// Additional swap chains: one back buffer each, shown in their window by the compositor.
#include "platform/d3d9/SwapChain.h"

#include "platform/d3d9/Compositor.h"
#include "platform/d3d9/Device.h"
#include "platform/d3d9/Surface.h"

namespace d3d9gl {

// Keeps one back buffer and the parameters it was created with, and passes each present on to the
// device. The chain holds a reference on the device for its whole life and brackets that life with
// defaultResourceMade and defaultResourceGone, so the two calls must stay paired.
SwapChain::SwapChain(Device* device, const D3DPRESENT_PARAMETERS& parameters)
    : m_device(device), m_parameters(parameters),
      m_backBuffer(
          std::make_shared<RenderTarget>(parameters.BackBufferWidth, parameters.BackBufferHeight)) {
    m_device->AddRef();
    m_device->defaultResourceMade();
}

SwapChain::~SwapChain() {
    // Nothing will be presented through this chain again: what the compositor keeps of it goes.
    Compositor::instance().forget(m_parameters.hDeviceWindow);
    // This comes before Release, because the chain's reference may be the last one keeping the
    // device alive.
    m_device->defaultResourceGone();
    m_device->Release();
}

HRESULT SwapChain::Present(const RECT*, const RECT*, HWND destWindow,
                           const struct _RGNDATA* dirtyRegion, DWORD) {
    // A null destWindow selects the chain's own window. The rectangles and flags are ignored, so
    // the whole back buffer is handed over.
    HWND window = destWindow ? destWindow : m_parameters.hDeviceWindow;
    return m_device->presentImage(*m_backBuffer, window, m_parameters.Windowed != FALSE,
                                  dirtyRegion);
}

HRESULT SwapChain::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface9** surface) {
    if (!surface || index != 0)
        return D3DERR_INVALIDCALL;
    *surface = Surface::ofTarget(m_device, m_backBuffer);
    return D3D_OK;
}

HRESULT SwapChain::GetPresentParameters(D3DPRESENT_PARAMETERS* parameters) {
    if (!parameters)
        return D3DERR_INVALIDCALL;
    *parameters = m_parameters;
    return D3D_OK;
}

HRESULT SwapChain::GetDevice(IDirect3DDevice9** device) {
    if (!device)
        return D3DERR_INVALIDCALL;
    m_device->AddRef();
    *device = m_device;
    return D3D_OK;
}

} // namespace d3d9gl
