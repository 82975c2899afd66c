// The Direct3D object and the "d3d9.dll" entry point.
#include "platform/d3d9/Direct3D9.h"

#include "platform/d3d9/Device.h"
#include "platform/d3d9/GlRuntime.h"
#include "platform/d3d9/Injection.h"

#include <algorithm>

namespace d3d9gl {

namespace {

// Textures larger than this are never asked for; the size stays the same before and after the
// context exists, so capabilities read before device creation stay true.
const DWORD textureLimit = 8192;

// CheckDeviceFormat and CreateDevice both test against this one list, so a format added here is
// accepted by the two alike, unless an injection refuses it.
bool depthFormat(D3DFORMAT format) {
    return format == D3DFMT_D24S8 || format == D3DFMT_D16 || format == D3DFMT_D24X8;
}

} // namespace

// The values set here come from constants, not from GL. Fields that are not named stay zero from
// the initialiser, which reports those features as absent.
D3DCAPS9 Direct3D9::capabilities() {
    D3DCAPS9 caps = {};
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.Caps3 = D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD;
    caps.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
    caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    caps.RasterCaps = D3DPRASTERCAPS_SCISSORTEST;
    caps.ZCmpCaps = 0xFF;
    caps.SrcBlendCaps = 0x7FF;
    caps.DestBlendCaps = 0x7FF;
    caps.AlphaCmpCaps = 0xFF;
    caps.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA;
    caps.MaxTextureWidth = textureLimit;
    caps.MaxTextureHeight = textureLimit;
    caps.MaxTextureBlendStages = 1;
    caps.MaxSimultaneousTextures = 1;
    caps.MaxPointSize = 64.0f;
    caps.MaxPrimitiveCount = 0xFFFFF;
    caps.MaxVertexIndex = 0xFFFFFF;
    caps.MaxStreams = 1;
    caps.MaxStreamStride = 255;
    // Comes last, so an injection can overrule a value set above.
    Injection::instance().applyCaps(&caps);
    return caps;
}

HRESULT Direct3D9::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) {
    if (adapter != 0 || !mode)
        return D3DERR_INVALIDCALL;
    mode->Width = 1024;
    mode->Height = 768;
    mode->RefreshRate = 60;
    mode->Format = D3DFMT_X8R8G8B8;
    return D3D_OK;
}

HRESULT Direct3D9::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT, DWORD usage,
                                     D3DRESOURCETYPE, D3DFORMAT checkFormat) {
    if (adapter != 0 || type != D3DDEVTYPE_HAL)
        return D3DERR_INVALIDCALL;
    // Depth formats pass only with the depth usage and colour formats only without it:
    // D3DFMT_D24S8 asked for without that usage reaches the last return and is not available.
    if (usage & D3DUSAGE_DEPTHSTENCIL)
        return depthFormat(checkFormat) && !Injection::instance().depthFormatRefused(checkFormat)
                   ? D3D_OK
                   : D3DERR_NOTAVAILABLE;
    return checkFormat == D3DFMT_A8R8G8B8 || checkFormat == D3DFMT_X8R8G8B8 ? D3D_OK
                                                                            : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D9::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) {
    if (adapter != 0 || !caps)
        return D3DERR_INVALIDCALL;
    // The injection is asked only once the arguments are valid and the type is HAL, since the left
    // side of the test short-circuits.
    if (type != D3DDEVTYPE_HAL || Injection::instance().takeCapsUnavailable())
        return D3DERR_NOTAVAILABLE;
    *caps = capabilities();
    return D3D_OK;
}

HRESULT Direct3D9::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow,
                                DWORD behaviorFlags, D3DPRESENT_PARAMETERS* parameters,
                                IDirect3DDevice9** device) {
    // Checked ahead of everything else because the result is nulled next; each later failure then
    // leaves the caller with a null device.
    if (!device)
        return D3DERR_INVALIDCALL;
    *device = nullptr;
    if (adapter != 0 || !parameters)
        return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL)
        return D3DERR_NOTAVAILABLE;
    // The depth format is looked at only when an automatic depth buffer is wanted; otherwise its
    // value doesn't matter.
    if (parameters->EnableAutoDepthStencil &&
        (!depthFormat(parameters->AutoDepthStencilFormat) ||
         Injection::instance().depthFormatRefused(parameters->AutoDepthStencilFormat)))
        return D3DERR_NOTAVAILABLE;
    // Asked before the GL context is acquired, so an injected failure returns without touching the
    // runtime.
    HRESULT injected = Injection::instance().takeCreateFailure();
    if (FAILED(injected))
        return injected;
    HWND window = parameters->hDeviceWindow ? parameters->hDeviceWindow : focusWindow;
    if (!GlRuntime::instance().acquire(window))
        return D3DERR_NOTAVAILABLE;
    D3DCAPS9 caps = capabilities();
    // The GL limit can be asked for now that the context is acquired. The smaller value wins: 8192
    // against a GL limit of 4096 gives 4096, against 16384 it stays 8192.
    caps.MaxTextureWidth =
        std::min<DWORD>(caps.MaxTextureWidth, GlRuntime::instance().maxTextureSize());
    caps.MaxTextureHeight =
        std::min<DWORD>(caps.MaxTextureHeight, GlRuntime::instance().maxTextureSize());
    // Works on the caller's own structure and must run before the device is handed the parameters.
    completeParameters(parameters, focusWindow);
    *device = new Device(this, focusWindow, behaviorFlags, *parameters, caps);
    return D3D_OK;
}

} // namespace d3d9gl

// A version mismatch or an injected failure gives null, so callers must test the result.
IDirect3D9* WINAPI Direct3DCreate9(UINT sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION || d3d9gl::Injection::instance().createFails())
        return nullptr;
    return new d3d9gl::Direct3D9();
}
