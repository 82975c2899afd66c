// The device's bookkeeping: creation, states, resources, reset, loss and present. The GL side
// of clearing and drawing is in DeviceRendering.cpp.
#include "platform/d3d9/Device.h"

#include "platform/d3d9/Compositor.h"
#include "platform/d3d9/DirtyRegion.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/d3d9/GlRuntime.h"
#include "platform/d3d9/Injection.h"
#include "platform/d3d9/Surface.h"
#include "platform/d3d9/SwapChain.h"
#include "platform/d3d9/Texture.h"
#include "platform/d3d9/TextureAtlas.h"
#include "platform/d3d9/VertexBuffer.h"
#include "platform/d3d9/VertexDeclaration.h"
#include "platform/user/user.h"

#include "platform/d3d9/Report.h"
#include <cstring>

namespace d3d9gl {

namespace {

// Render states are DWORDs, and the float ones carry the float's bits, not its value: 1.0f is
// stored as 0x3F800000. memcpy copies them without breaking the aliasing rules.
DWORD floatBits(float value) {
    DWORD bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// A power of two shares no bit with the number below it: 64 & 63 is 0, while 96 & 95 is 64. Zero
// would pass that test and is refused first.
bool powerOfTwo(UINT value) {
    return value && !(value & (value - 1));
}

// The answer of GetTransform for a transform that was never set.
const D3DMATRIX identity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};

} // namespace

// Fills a zero back-buffer size from the window's client area, as windowed creation does.
void completeParameters(D3DPRESENT_PARAMETERS* parameters, HWND fallbackWindow) {
    // The results are written into the struct passed in, so callers of Reset and
    // CreateAdditionalSwapChain can read the chosen size and format there.
    HWND window = parameters->hDeviceWindow ? parameters->hDeviceWindow : fallbackWindow;
    RECT client = {0, 0, 0, 0};
    if ((parameters->BackBufferWidth == 0 || parameters->BackBufferHeight == 0) && window)
        GetClientRect(window, &client);
    // Each side is filled on its own, so a size given for one of them stands. Without a window, or
    // with an empty client area, the side becomes 1, so no buffer is made with a size of zero.
    if (parameters->BackBufferWidth == 0)
        parameters->BackBufferWidth = client.right > 0 ? client.right : 1;
    if (parameters->BackBufferHeight == 0)
        parameters->BackBufferHeight = client.bottom > 0 ? client.bottom : 1;
    if (parameters->BackBufferFormat == D3DFMT_UNKNOWN)
        parameters->BackBufferFormat = D3DFMT_A8R8G8B8;
    if (parameters->BackBufferCount == 0)
        parameters->BackBufferCount = 1;
}

// The parameters are taken as they come, without completeParameters. The buffers must exist before
// resetStates, which binds them and turns the depth test on only when there is an automatic depth
// buffer. The reference taken on the Direct3D object is given back at the end of the destructor.
Device::Device(Direct3D9* direct3d, HWND focusWindow, DWORD behaviour,
               const D3DPRESENT_PARAMETERS& parameters, const D3DCAPS9& caps)
    : m_direct3d(direct3d), m_focusWindow(focusWindow), m_behaviour(behaviour),
      m_parameters(parameters), m_caps(caps) {
    m_direct3d->AddRef();
    makeBuffers();
    resetStates();
}

Device::~Device() {
    // Draws still waiting are issued while the buffers are alive. The states go before the members
    // because they share the same buffers, and the releases are drained once both have let go.
    DrawBatch::instance().flush();
    m_states = States();
    m_backBuffer.reset();
    m_autoDepth.reset();
    GlRuntime::instance().drainReleases();
    m_direct3d->Release();
}

// The old buffers are only let go, not destroyed outright: they are shared pointers, and one that
// is still held elsewhere lives on with its old size.
void Device::makeBuffers() {
    m_backBuffer =
        std::make_shared<RenderTarget>(m_parameters.BackBufferWidth, m_parameters.BackBufferHeight);
    // Reset comes first so that parameters without an automatic depth buffer do not leave the
    // previous one in place.
    m_autoDepth.reset();
    if (m_parameters.EnableAutoDepthStencil)
        m_autoDepth = std::make_shared<DepthStencilBuffer>(
            m_parameters.BackBufferWidth, m_parameters.BackBufferHeight,
            m_parameters.AutoDepthStencilFormat == D3DFMT_D24S8);
}

// Used at creation and again by Reset. All bindings are dropped and the tables zeroed, so a state
// that is not named below reads as 0.
void Device::resetStates() {
    States& s = m_states;
    s = States();
    std::memset(s.render, 0, sizeof s.render);
    std::memset(s.stage, 0, sizeof s.stage);
    std::memset(s.sampler, 0, sizeof s.sampler);
    DWORD* r = s.render;
    // As Direct3D 9 has it, the depth test starts on only if the device was made with an automatic
    // depth buffer.
    r[D3DRS_ZENABLE] = m_autoDepth ? D3DZB_TRUE : D3DZB_FALSE;
    r[D3DRS_FILLMODE] = 3;  // solid
    r[D3DRS_SHADEMODE] = 2; // Gouraud
    r[D3DRS_ZWRITEENABLE] = TRUE;
    r[D3DRS_LASTPIXEL] = TRUE;
    r[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    r[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    r[D3DRS_CULLMODE] = D3DCULL_CCW;
    r[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    r[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    r[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
    r[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
    r[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    r[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    r[D3DRS_STENCILMASK] = 0xFFFFFFFF;
    r[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
    r[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
    r[D3DRS_CLIPPING] = TRUE;
    r[D3DRS_LIGHTING] = TRUE;
    r[D3DRS_COLORVERTEX] = TRUE;
    r[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    r[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    r[D3DRS_POINTSIZE] = floatBits(1.0f);
    r[D3DRS_POINTSIZE_MIN] = floatBits(1.0f);
    r[D3DRS_POINTSCALE_A] = floatBits(1.0f);
    r[D3DRS_POINTSIZE_MAX] = floatBits(64.0f);
    r[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
    r[D3DRS_COLORWRITEENABLE] = 0xF;
    r[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    for (int stage = 0; stage < 8; ++stage) {
        DWORD* t = s.stage[stage];
        // Only stage 0 is active at first. The first stage whose colour operation is
        // D3DTOP_DISABLE ends the chain, so the arguments set for the later ones have no effect
        // until they are enabled.
        t[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        t[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        t[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        t[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage starts with the texture coordinate set of its own number.
        t[D3DTSS_TEXCOORDINDEX] = stage;
    }
    for (auto& sampler : s.sampler) {
        sampler[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
        sampler[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
        sampler[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        sampler[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
        sampler[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        sampler[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    }
    // The buffers are bound before targetChanged, which takes the viewport and scissor sizes from
    // the bound target.
    s.target = m_backBuffer;
    s.depth = m_autoDepth;
    targetChanged();
}

// Setting a render target resets the viewport and the scissor rectangle to the whole target.
void Device::targetChanged() {
    // Without a target both rectangles are empty rather than left at the size of the last one.
    int w = m_states.target ? m_states.target->width() : 0;
    int h = m_states.target ? m_states.target->height() : 0;
    m_states.viewport = D3DVIEWPORT9{0, 0, DWORD(w), DWORD(h), 0.0f, 1.0f};
    m_states.scissor = RECT{0, 0, w, h};
}

// Takes the resource out of the bindings by comparing pointers. The loop does not stop at the
// first match, because one texture may be set in several stages.
void Device::unbind(IUnknown* resource) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (auto& texture : m_states.textures)
        if (texture == resource)
            texture = nullptr;
    if (m_states.declaration == resource)
        m_states.declaration = nullptr;
    if (m_states.stream == resource)
        m_states.stream = nullptr;
}

// Both a lost device and one waiting for its Reset count as lost here. Reset and
// CreateAdditionalSwapChain compare with D3DERR_DEVICELOST instead, so they still go on in the
// second case.
bool Device::lost() {
    return Injection::instance().cooperativeLevel() != D3D_OK;
}

HRESULT Device::TestCooperativeLevel() {
    return Injection::instance().cooperativeLevel();
}

UINT Device::GetAvailableTextureMem() {
    return Injection::instance().availableTextureMem();
}

HRESULT Device::GetDirect3D(IDirect3D9** direct3d) {
    if (!direct3d)
        return D3DERR_INVALIDCALL;
    // The pointer handed out carries a reference of its own, which the caller must release.
    m_direct3d->AddRef();
    *direct3d = m_direct3d;
    return D3D_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS9* caps) {
    if (!caps)
        return D3DERR_INVALIDCALL;
    *caps = m_caps;
    return D3D_OK;
}

HRESULT Device::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* parameters,
                                          IDirect3DSwapChain9** swapChain) {
    if (!parameters || !swapChain)
        return D3DERR_INVALIDCALL;
    *swapChain = nullptr;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (Injection::instance().cooperativeLevel() == D3DERR_DEVICELOST)
        return D3DERR_DEVICELOST;
    HRESULT injected = Injection::instance().takeSwapChainFailure();
    if (FAILED(injected))
        return injected;
    // Sizes left at zero are filled in before the swap chain is made, from its own window or else
    // from the focus window.
    completeParameters(parameters, m_focusWindow);
    *swapChain = new SwapChain(this, *parameters);
    return D3D_OK;
}

HRESULT Device::Reset(D3DPRESENT_PARAMETERS* parameters) {
    if (!parameters)
        return D3DERR_INVALIDCALL;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // D3DERR_DEVICENOTRESET is let through, as it is the very state that Reset leads out of.
    if (Injection::instance().cooperativeLevel() == D3DERR_DEVICELOST)
        return D3DERR_DEVICELOST;
    // Refused before anything is touched: the parameters, buffers and states stay as they were,
    // and the caller can release its default-pool resources and try again.
    if (m_defaultResources > 0) {
        report("Reset refused: %d default-pool resources still live", m_defaultResources.load());
        return D3DERR_INVALIDCALL;
    }
    HRESULT injected = Injection::instance().takeResetFailure();
    if (FAILED(injected)) {
        // A failed Reset leaves the device in the state that only asks for another one. Until that
        // succeeds, lost() stays true, so draws and clears do nothing.
        Injection::instance().setCooperativeLevel(D3DERR_DEVICENOTRESET);
        return injected;
    }
    completeParameters(parameters, m_focusWindow);
    m_parameters = *parameters;
    // Waiting draws belong to the old buffers and states, so they are issued before makeBuffers
    // replaces them.
    DrawBatch::instance().flush();
    makeBuffers();
    resetStates();
    // A scene that was open before the reset is forgotten; otherwise the next BeginScene would be
    // refused.
    m_inScene = false;
    GlRuntime::instance().drainReleases();
    // Set last, when the new buffers and states are in place, so that drawing and presenting work
    // again.
    Injection::instance().setCooperativeLevel(D3D_OK);
    return D3D_OK;
}

HRESULT Device::Present(const RECT*, const RECT*, HWND destWindow,
                        const struct _RGNDATA* dirtyRegion) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // The window named in the call wins, then the one in the parameters, then the focus window.
    // The source and destination rectangles are not used.
    HWND window = destWindow
                      ? destWindow
                      : (m_parameters.hDeviceWindow ? m_parameters.hDeviceWindow : m_focusWindow);
    return presentImage(*m_backBuffer, window, m_parameters.Windowed != FALSE, dirtyRegion);
}

HRESULT Device::presentImage(RenderTarget& image, HWND window, bool windowed,
                             const struct _RGNDATA* dirtyRegion) {
    // Present already holds this lock when it calls here, which works because the mutex is
    // recursive.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (lost())
        return D3DERR_DEVICELOST;
    // Presenting uses GL, which is tied to the owning thread. A call from any other is refused
    // before it touches the batch or the compositor.
    if (!GlRuntime::instance().onOwnerThread())
        return D3DERR_INVALIDCALL;
    // Draws still in the batch belong to this image and must reach it before the compositor reads
    // it.
    DrawBatch::instance().flush();
    GlRuntime::instance().drainReleases();
    TextureAtlas::instance().dropBookings();
    std::vector<RECT> changed;
    // When no usable dirty region is given, the compositor gets null, which tells it that any
    // pixel may have changed.
    const bool partial = dirtyRectangles(dirtyRegion, image.width(), image.height(), &changed);
    Compositor::instance().present(window, image, windowed, partial ? &changed : nullptr);
    return D3D_OK;
}

HRESULT Device::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE,
                              IDirect3DSurface9** surface) {
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    // Only the first buffer of the device's own chain can be had, whatever BackBufferCount says,
    // since one image serves as back buffer.
    if (swapChain != 0 || index != 0)
        return D3DERR_INVALIDCALL;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    *surface = Surface::ofTarget(this, m_backBuffer);
    return D3D_OK;
}

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, IDirect3DTexture9** texture, HANDLE*) {
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    // Textures have a single level, so a level count of 0, which asks for a full chain, is
    // accepted just like 1. The size limits come from the caps given to the device.
    bool formatKnown = format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
    bool poolKnown = pool == D3DPOOL_DEFAULT || pool == D3DPOOL_MANAGED ||
                     pool == D3DPOOL_SYSTEMMEM || pool == D3DPOOL_SCRATCH;
    if (!formatKnown || !poolKnown || levels > 1 || width == 0 || height == 0 ||
        width > m_caps.MaxTextureWidth || height > m_caps.MaxTextureHeight)
        return D3DERR_INVALIDCALL;
    // Direct3D 9 does not allow dynamic textures in the managed pool.
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED)
        return D3DERR_INVALIDCALL;
    // The caps decide which shapes are allowed: with the power-of-two bit set, 100 x 64 is refused
    // because of its width, and with the square bit set 128 x 64 is refused as well.
    if ((m_caps.TextureCaps & D3DPTEXTURECAPS_POW2) && (!powerOfTwo(width) || !powerOfTwo(height)))
        return D3DERR_INVALIDCALL;
    if ((m_caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) && width != height)
        return D3DERR_INVALIDCALL;
    // Asked only once the arguments have passed, so an invalid call gets its own error and does
    // not reach the injected one.
    HRESULT injected = Injection::instance().takeTextureFailure(usage);
    if (FAILED(injected))
        return injected;
    *texture = new Texture(this, width, height, usage, format, pool);
    return D3D_OK;
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                   IDirect3DVertexBuffer9** buffer, HANDLE*) {
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    // The largest length is 64 << 20 = 67108864 bytes, and that value itself is still accepted.
    if (length == 0 || length > (64u << 20))
        return D3DERR_INVALIDCALL;
    *buffer = new VertexBuffer(this, length, usage, fvf, pool);
    return D3D_OK;
}

HRESULT Device::SetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
    auto* ours = dynamic_cast<Surface*>(surface);
    // The cast gives null for a null surface as well as for one of another implementation. A
    // surface without a target, such as a depth surface, is refused too, so a bound target is
    // never replaced by none.
    if (index != 0 || !ours || !ours->target())
        return D3DERR_INVALIDCALL;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_states.target = ours->target();
    // Runs even when the same target is set again, so a viewport or scissor set earlier has to be
    // set anew after each call.
    targetChanged();
    return D3D_OK;
}

HRESULT Device::GetRenderTarget(DWORD index, IDirect3DSurface9** surface) {
    if (!surface || index != 0)
        return D3DERR_INVALIDCALL;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    *surface = m_states.target ? Surface::ofTarget(this, m_states.target) : nullptr;
    return *surface ? D3D_OK : D3DERR_NOTFOUND;
}

HRESULT Device::SetDepthStencilSurface(IDirect3DSurface9* surface) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Null is a valid argument and takes the depth buffer away; clears of depth or stencil are
    // then refused.
    if (!surface) {
        m_states.depth.reset();
        return D3D_OK;
    }
    auto* ours = dynamic_cast<Surface*>(surface);
    if (!ours || !ours->depth())
        return D3DERR_INVALIDCALL;
    m_states.depth = ours->depth();
    return D3D_OK;
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface9** surface) {
    if (!surface)
        return D3DERR_INVALIDCALL;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    *surface = nullptr;
    if (!m_states.depth)
        return D3DERR_NOTFOUND;
    *surface = Surface::ofDepth(this, m_states.depth,
                                m_states.depth->hasStencil() ? D3DFMT_D24S8 : D3DFMT_D16);
    return D3D_OK;
}

HRESULT Device::BeginScene() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Scenes do not nest: a second BeginScene without an EndScene between them fails and leaves
    // the open one as it is.
    if (m_inScene)
        return D3DERR_INVALIDCALL;
    m_inScene = true;
    GlRuntime::instance().drainReleases();
    return D3D_OK;
}

HRESULT Device::EndScene() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_inScene)
        return D3DERR_INVALIDCALL;
    m_inScene = false;
    return D3D_OK;
}

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                      DWORD stencil) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // A count without rectangles is an error, while a count of 0 is fine and gives no rectangles
    // at all. At least one of the three clear flags must be set.
    if ((count && !rects) || !(flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
        return D3DERR_INVALIDCALL;
    if ((flags & D3DCLEAR_ZBUFFER) && !m_states.depth)
        return D3DERR_INVALIDCALL;
    if ((flags & D3DCLEAR_STENCIL) && (!m_states.depth || !m_states.depth->hasStencil()))
        return D3DERR_INVALIDCALL;
    // Arguments are checked first, so a wrong call fails even on a lost device. A correct one then
    // reports success without clearing anything.
    if (lost())
        return D3D_OK;
    return clearTarget(count, rects, flags, color, z, stencil);
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    if (!matrix)
        return D3DERR_INVALIDCALL;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_states.transforms[state] = *matrix;
    return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    if (!matrix)
        return D3DERR_INVALIDCALL;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Looked up with find rather than operator[], so reading a transform that was never set does
    // not add an entry.
    auto it = m_states.transforms.find(state);
    *matrix = it == m_states.transforms.end() ? identity : it->second;
    return D3D_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT9* viewport) {
    if (!viewport)
        return D3DERR_INVALIDCALL;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    DWORD w = m_states.target ? m_states.target->width() : 0;
    DWORD h = m_states.target ? m_states.target->height() : 0;
    // The origin is compared with the target before it is subtracted, because the values are
    // unsigned: with w 640 and X 700, w - X would wrap to a huge number and let any width pass.
    // With X 600 and Width 50, 50 is more than the 40 left and the call is refused.
    if (viewport->Width == 0 || viewport->Height == 0 || viewport->X > w || viewport->Y > h ||
        viewport->Width > w - viewport->X || viewport->Height > h - viewport->Y)
        return D3DERR_INVALIDCALL;
    m_states.viewport = *viewport;
    return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT9* viewport) {
    if (!viewport)
        return D3DERR_INVALIDCALL;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    *viewport = m_states.viewport;
    return D3D_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    // The check bounds the index into the table; the value itself is stored as given, without
    // looking at what it means.
    if (state < 0 || state >= 256)
        return D3DERR_INVALIDCALL;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_states.render[state] = value;
    return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    if (state < 0 || state >= 256 || !value)
        return D3DERR_INVALIDCALL;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    *value = m_states.render[state];
    return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) {
    if (stage >= 8 || !texture)
        return D3DERR_INVALIDCALL;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    *texture = m_states.textures[stage];
    // The caller gets a reference of its own. An empty stage gives null together with D3D_OK, so
    // callers must test the pointer and not the result.
    if (*texture)
        (*texture)->AddRef();
    return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
    // Null empties the stage. Any other pointer must be one of this library's textures, so code
    // that uses the binding may rely on its type.
    if (stage >= 8 || (texture && !dynamic_cast<Texture*>(texture)))
        return D3DERR_INVALIDCALL;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_states.textures[stage] = texture;
    return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
    // Stage and type are both checked, as the type is the second index into the table and a wrong
    // one would reach into another stage's states.
    if (stage >= 8 || type < 0 || type >= 33 || !value)
        return D3DERR_INVALIDCALL;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    *value = m_states.stage[stage][type];
    return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    if (stage >= 8 || type < 0 || type >= 33)
        return D3DERR_INVALIDCALL;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_states.stage[stage][type] = value;
    return D3D_OK;
}

HRESULT Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
    // There are 16 samplers here against 8 texture stages, so the two limits must not be mixed up.
    if (sampler >= 16 || type < 0 || type >= 14 || !value)
        return D3DERR_INVALIDCALL;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    *value = m_states.sampler[sampler][type];
    return D3D_OK;
}

HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    if (sampler >= 16 || type < 0 || type >= 14)
        return D3DERR_INVALIDCALL;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_states.sampler[sampler][type] = value;
    return D3D_OK;
}

HRESULT Device::SetScissorRect(const RECT* rect) {
    // An empty rectangle, with left equal to right, is accepted. Unlike the viewport, the
    // rectangle is not compared with the size of the target.
    if (!rect || rect->left > rect->right || rect->top > rect->bottom)
        return D3DERR_INVALIDCALL;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_states.scissor = *rect;
    return D3D_OK;
}

HRESULT Device::GetScissorRect(RECT* rect) {
    if (!rect)
        return D3DERR_INVALIDCALL;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    *rect = m_states.scissor;
    return D3D_OK;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // A lost device takes draws and reports success without drawing; the loss shows in Present and
    // TestCooperativeLevel.
    if (lost())
        return D3D_OK;
    return draw(type, startVertex, primitiveCount);
}

HRESULT Device::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                        IDirect3DVertexDeclaration9** declaration) {
    if (!declaration)
        return D3DERR_INVALIDCALL;
    *declaration = VertexDeclaration::create(this, elements);
    // create returns null for elements it does not accept, and that becomes the error here.
    return *declaration ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT Device::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) {
    // Null removes the declaration; one that this library did not make is refused.
    if (declaration && !dynamic_cast<VertexDeclaration*>(declaration))
        return D3DERR_INVALIDCALL;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_states.declaration = declaration;
    return D3D_OK;
}

HRESULT Device::GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) {
    if (!declaration)
        return D3DERR_INVALIDCALL;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    *declaration = m_states.declaration;
    // As with textures, the caller receives its own reference, or null with D3D_OK when no
    // declaration is set.
    if (*declaration)
        (*declaration)->AddRef();
    return D3D_OK;
}

HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                                UINT stride) {
    // Only stream 0 exists. A null buffer unbinds the stream, but the offset and stride given with
    // it are still stored.
    if (stream != 0 || (buffer && !dynamic_cast<VertexBuffer*>(buffer)))
        return D3DERR_INVALIDCALL;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_states.stream = buffer;
    m_states.streamOffset = offset;
    m_states.streamStride = stride;
    return D3D_OK;
}

HRESULT Device::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset,
                                UINT* stride) {
    // All three results are required, so none is written when one pointer is missing.
    if (stream != 0 || !buffer || !offset || !stride)
        return D3DERR_INVALIDCALL;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    *buffer = m_states.stream;
    if (*buffer)
        (*buffer)->AddRef();
    *offset = m_states.streamOffset;
    *stride = m_states.streamStride;
    return D3D_OK;
}

} // namespace d3d9gl
