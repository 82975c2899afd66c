// The device side of the Direct3D graphics: loading and creating the device, its fixed states,
// vertex buffers, swap chains, painting scopes with scene and present, loss and restore, and
// reading the back buffer.
#include "window/GraphicsWWinDX.h"

#include "lang/ObjectLock.h"
#include "lang/loadText.h"
#include "platform/d3d9/DirtyRegion.h"
#include "platform/gdi/gdi.h"
#include "platform/modules/modules.h"
#include "platform/user/user.h"
#include "window/GraphicsParticleDX.h"
#include "window/ImageWinDX.h"
#include "window/SleepMode.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace window {

namespace {

// Runs the life of a Direct3D 9 device and of the frames drawn with it. InitD3D creates or resets
// the device and setUpDevice gives it its fixed states. createDXDevice without arguments opens a
// painting scope, beginScene starts the scene once within it, and the outermost endDrawing ends
// the scene and presents, in windowed mode through the selected swap chain. Repaint rectangles and
// the swap chain have to be chosen between scopes. A loss sets a shared flag and posts a message;
// RestoreDevice or recreateDevice then frees what hangs on the device and builds it up again.
const D3DVERTEXELEMENT9 texturedElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
    {0, 16, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    {0, 20, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END()};

// A vertex here takes 16 + 4 = 20 bytes, while the textured one takes 16 + 4 + 8 = 28.
// getVertexBuffer uses these strides, so a change of layout must be made in both places. POSITIONT
// marks positions as already in screen coordinates.
const D3DVERTEXELEMENT9 plainElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
    {0, 16, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    D3DDECL_END()};

// Consecutive NOTAVAILABLE answers waited out before giving up, and consecutive failed resets.
const int capsWaits = 10;
const int restartLimit = 10;

} // namespace

// No device is made here; that waits for the first painting scope or for createDXDevice with
// arguments. The client size taken here becomes the back buffer size in InitD3D.
GraphicsWWinDX::GraphicsWWinDX(HWND window)
    : m_window(window), m_width(0), m_height(0), m_lostFlag(nullptr), m_library(nullptr),
      m_libraryLoaded(false), m_device(nullptr), m_direct3d(nullptr), m_presentParameters(),
      m_texturedDeclaration(nullptr), m_plainDeclaration(nullptr), m_vertexBuffers(),
      m_clipViewport(), m_savedViewport(), m_swapChains(nullptr), m_currentSwapChain(nullptr),
      m_presentChain(nullptr), m_projection(), m_maskState(0), m_maskInverted(false),
      m_maxTextureWidth(0), m_maxTextureHeight(0), m_squareOnly(false), m_pow2(false),
      m_scissorSupported(false), m_alphaCompareSupported(false), m_displayMode(),
      m_sceneBegun(false), m_bWindowed(true), m_restartFailures(0), m_lostTries(0),
      m_behaviourFlags(0), m_drawingDepth(0) {
    RECT client = {0, 0, 0, 0};
    GetClientRect(window, &client);
    m_width = client.right - client.left;
    m_height = client.bottom - client.top;
    m_clip = util::Rectangle(0, 0, m_width, m_height);
}

GraphicsWWinDX::~GraphicsWWinDX() {
    // Textures, swap chains and particle resources go before the device, and the device before the
    // Direct3D object that made it.
    ImageWinDX::releaseAllTextures(true);
    ImageWinDX::dropTexturedImages();
    ImageWinDX::releaseDeferredTextures();
    releaseSwapChains();
    // Removing from the end moves no other element. A batch may outlive this object, so it first
    // gives up its device objects, while its owner pointer is still set, and then loses that
    // pointer.
    while (m_particles.size() > 0) {
        auto* batch =
            static_cast<GraphicsParticleDX*>(m_particles.elementAt(m_particles.size() - 1));
        m_particles.removeElementAt(m_particles.size() - 1);
        batch->releaseResources();
        batch->detach();
    }
    releaseDevice();
    if (m_direct3d)
        m_direct3d->Release();
    m_direct3d = nullptr;
    m_matrixStack.clear();
    lang::safeRelease(m_lostFlag);
}

bool GraphicsWWinDX::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "GraphicsWWinDX") == 0 || Graphics::isInstanceOf(className);
}

GraphicsWWinDX* GraphicsWWinDX::of(Graphics* graphics) {
    // The cast is made only after the name test, so null or another kind of graphics gives null.
    return graphics && graphics->isInstanceOf("GraphicsWWinDX")
               ? static_cast<GraphicsWWinDX*>(graphics)
               : nullptr;
}

void GraphicsWWinDX::setLostFlag(LostDeviceFlag* flag) {
    // The new flag gains its reference before the old one loses it, so passing the same flag again
    // cannot destroy it. Without a flag, signalDeviceLost and selectSwapChain do nothing.
    if (flag)
        flag->addRef();
    lang::safeRelease(m_lostFlag);
    m_lostFlag = flag;
}

void GraphicsWWinDX::print(const char* text) {
    OutputDebugStringA(text);
}

// Never returns. Callers rely on this and go on as if the failed step had succeeded, as
// createSwapChain does after its call.
void GraphicsWWinDX::fatal(const char* textKey) {
    lang::String text = loadText(textKey);
    lang::String caption = loadText("IDS_DXERR_TITLE");
    MessageBoxA(nullptr, text.getBytes(), caption.getBytes(), MB_OK);
    // The program cannot draw: end it as a failure, so whoever started it can tell.
    std::exit(1);
}

HRESULT GraphicsWWinDX::InitD3D(bool windowed, IDirect3DDevice9** device, bool reset) {
    // The library stays loaded between calls, so later creations and resets skip this step.
    // Loading it at run time lets the program start on a system without it and report the failure
    // itself.
    if (!m_libraryLoaded) {
        m_library = LoadLibraryA("d3d9.dll");
        m_libraryLoaded = m_library != nullptr;
        if (!m_libraryLoaded)
            return E_FAIL;
    }
    if (!m_direct3d) {
        auto create = reinterpret_cast<LPDIRECT3DCREATE9>(
            reinterpret_cast<void (*)()>(GetProcAddress(m_library, "Direct3DCreate9")));
        if (!create)
            return E_FAIL;
        m_direct3d = create(D3D_SDK_VERSION);
        if (!m_direct3d)
            return E_FAIL;
    }

    D3DCAPS9 caps;
    std::memset(&caps, 0, sizeof caps);
    HRESULT hr = m_direct3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps);
    // Waits at most 10 * 100 ms, about one second, for the adapter to become available. Any other
    // error is returned to the caller below.
    for (int waits = 0; hr == D3DERR_NOTAVAILABLE; ++waits) {
        if (waits == capsWaits)
            fatal("IDS_DXERR_NODLL");
        Sleep(100);
        hr = m_direct3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps);
    }
    if (FAILED(hr))
        return hr;

    m_behaviourFlags = (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT)
                           ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                           : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    // Lets more than one thread call the device; the runtime then serializes the calls.
    m_behaviourFlags |= D3DCREATE_MULTITHREADED;
    m_scissorSupported = (caps.RasterCaps & D3DPRASTERCAPS_SCISSORTEST) != 0;

    // Filled afresh for each creation or reset. It is a member because createSwapChain uses the
    // same settings for further windows.
    std::memset(&m_presentParameters, 0, sizeof m_presentParameters);
    D3DPRESENT_PARAMETERS& pp = m_presentParameters;
    pp.BackBufferWidth = m_width;
    pp.BackBufferHeight = m_height;
    pp.BackBufferFormat = D3DFMT_A8R8G8B8;
    pp.BackBufferCount = 1;
    pp.MultiSampleType = D3DMULTISAMPLE_NONE;
    // In a window the back buffer must keep the last frame: a frame may repaint only a part of it.
    pp.SwapEffect = !windowed && (caps.Caps3 & D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD)
                        ? D3DSWAPEFFECT_DISCARD
                        : D3DSWAPEFFECT_COPY;
    pp.hDeviceWindow = m_window;
    pp.Windowed = windowed ? TRUE : FALSE;
    // The runtime makes the depth buffer that beginScene clears and switches on.
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    // getBackBuffer locks the back buffer, which Direct3D allows only with this flag.
    pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    pp.FullScreen_RefreshRateInHz = 0;
    // Present does not wait for the vertical retrace.
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;

    m_direct3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &m_displayMode);
    if (FAILED(m_direct3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL,
                                             m_displayMode.Format, D3DUSAGE_DEPTHSTENCIL,
                                             D3DRTYPE_SURFACE, D3DFMT_D24S8)))
        return E_FAIL;

    char line[80];
    if (reset && *device) {
        // Reset fails while default-pool resources or additional swap chains exist, so
        // RestoreDevice calls clearVertexBuffers first. The texture limits read at creation are
        // kept, since this path returns before they are read again.
        hr = (*device)->Reset(&pp);
        if (FAILED(hr)) {
            std::snprintf(line, sizeof line, "InitD3D: Reset() failed.  hr = %ld\n", (long)hr);
            print(line);
        } else {
            print("InitD3D: Reset() succeeded\n");
        }
        return hr;
    }

    hr = m_direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_window, m_behaviourFlags,
                                  &pp, device);
    if (FAILED(hr)) {
        // The second attempt differs only in its 16-bit depth buffer.
        pp.AutoDepthStencilFormat = D3DFMT_D16;
        hr = m_direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_window,
                                      m_behaviourFlags, &pp, device);
        if (FAILED(hr)) {
            // Dropping the object makes the next call create a new one and ask for the
            // capabilities again.
            m_direct3d->Release();
            m_direct3d = nullptr;
            return hr;
        }
    }

    D3DCAPS9 deviceCaps;
    std::memset(&deviceCaps, 0, sizeof deviceCaps);
    (*device)->GetDeviceCaps(&deviceCaps);
    m_squareOnly = (deviceCaps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) != 0;
    m_pow2 = (deviceCaps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0;
    // Texture sides are capped below what the device may offer: a reported 8192 becomes 1024, or
    // 512 if textures must be square, while a reported 256 stays 256.
    DWORD cap = m_squareOnly ? 512 : 1024;
    m_maxTextureWidth = static_cast<int>(std::min<DWORD>(deviceCaps.MaxTextureWidth, cap));
    m_maxTextureHeight = static_cast<int>(std::min<DWORD>(deviceCaps.MaxTextureHeight, cap));
    m_alphaCompareSupported = (deviceCaps.AlphaCmpCaps & D3DPCMPCAPS_GREATEREQUAL) != 0;
    return hr;
}

void GraphicsWWinDX::setUpDevice(bool reset) {
    // The device works again, so both series of failed attempts start over.
    m_restartFailures = 0;
    m_lostTries = 0;
    // Vertex declarations survive a reset. Only missing ones are made, which means both after
    // releaseDevice has cleared them.
    if (!reset || !m_texturedDeclaration || !m_plainDeclaration) {
        if (!m_texturedDeclaration)
            m_device->CreateVertexDeclaration(texturedElements, &m_texturedDeclaration);
        if (!m_plainDeclaration)
            m_device->CreateVertexDeclaration(plainElements, &m_plainDeclaration);
    }
    // Geometry is pretransformed, so the projection never moves a vertex; it maps the back buffer
    // onto the unit square for whoever reads it.
    std::memset(&m_projection, 0, sizeof m_projection);
    // At a width of 800 the factor is 0.0025, so x = 0 maps to -1 and x = 800 to 1. The y axis is
    // turned over, with 0 at the top mapping to 1. A size of zero falls back to 1 to avoid
    // dividing by it.
    m_projection.m[0][0] = m_width > 0 ? 2.0f / m_width : 1.0f;
    m_projection.m[1][1] = m_height > 0 ? -2.0f / m_height : 1.0f;
    m_projection.m[2][2] = 1.0f;
    m_projection.m[3][0] = -1.0f;
    m_projection.m[3][1] = 1.0f;
    m_projection.m[3][3] = 1.0f;
    m_device->SetTransform(D3DTS_PROJECTION, &m_projection);
    // A reset returns render states to their defaults, so they are set after a reset as well as
    // after a creation.
    m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
}

// Opens a painting scope, making the device if there is none yet. Scopes nest by counting, and
// each call needs its own endDrawing; only the outermost pair begins and ends a frame.
bool GraphicsWWinDX::createDXDevice() {
    int depth = m_drawingDepth++;
    if (depth == 0) {
        if (!m_device) {
            m_bWindowed = m_bWindowed != 0;
            char line[64];
            std::snprintf(line, sizeof line, "createDXDevice: m_bWindowed = %d\n",
                          m_bWindowed ? 1 : 0);
            print(line);
            // Unlike a failed reset, a failed creation is not tried again and ends the program.
            if (FAILED(InitD3D(m_bWindowed, &m_device, false)))
                fatal("IDS_DXERR_NODLL");
            setUpDevice(false);
        }
        // Lets the first draw of this scope begin a new scene. Inner scopes leave the flag alone
        // and so share that scene.
        m_sceneBegun = false;
    }
    return true;
}

HRESULT GraphicsWWinDX::createDXDevice(bool windowed, bool reset) {
    // Without reset an existing device counts as success, and the mode asked for is not applied.
    if (m_device && !reset)
        return 0;
    m_bWindowed = windowed;
    char line[64];
    std::snprintf(line, sizeof line, "createDXDevice: m_bWindowed = %d\n", m_bWindowed ? 1 : 0);
    print(line);
    m_keptChain = nullptr; // a reset or a new device keeps no frame
    HRESULT hr = InitD3D(windowed, &m_device, reset);
    if (FAILED(hr)) {
        if (!reset)
            fatal("IDS_DXERR_NODLL");
        // setUpDevice clears the count, so only ten failures in a row end the program.
        if (++m_restartFailures >= restartLimit)
            fatal("IDS_DXERR_RESTART");
        if (m_lostFlag) {
            ObjectLock guard(m_lostFlag);
            // With the flag down, signalDeviceLost can post its message again, which leads to
            // another attempt. A successful reset leaves the flag as it is.
            m_lostFlag->lost = false;
        }
        return hr;
    }
    setUpDevice(reset);
    return hr;
}

IDirect3DVertexBuffer9* GraphicsWWinDX::getVertexBuffer(int kind, int count) {
    if (kind < 0 || kind > 2 || !m_device)
        return nullptr;
    // Only the call that creates a buffer uses count; later calls get the same buffer whatever
    // they ask for, so the first count must be large enough. The buffer still belongs to this
    // object, and callers must not release it.
    if (m_vertexBuffers[kind])
        return m_vertexBuffers[kind];
    // Kind 0 holds textured vertices, so 6 of them need 168 bytes, and kind 1 holds plain ones.
    // Kind 2 has a fixed size, 1000 points of 20 bytes, matching bufferPoints of the particle
    // batches.
    UINT size = kind == 0 ? UINT(count) * 28 : kind == 1 ? UINT(count) * 20 : 20000;
    // Dynamic buffers have to live in the default pool, which is why they must be released before
    // a reset.
    DWORD usage = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;
    if (m_behaviourFlags & D3DCREATE_SOFTWARE_VERTEXPROCESSING)
        usage |= D3DUSAGE_SOFTWAREPROCESSING;
    if (kind == 2)
        usage |= D3DUSAGE_POINTS;
    // A count of zero or less never reaches the device and is treated as a failed creation.
    HRESULT hr = count > 0 || kind == 2
                     ? m_device->CreateVertexBuffer(size, usage, 0, D3DPOOL_DEFAULT,
                                                    &m_vertexBuffers[kind], nullptr)
                     : D3DERR_INVALIDCALL;
    if (FAILED(hr)) {
        m_vertexBuffers[kind] = nullptr;
        print("Failed to create vertex buffer...\n");
        return nullptr;
    }
    char line[64];
    std::snprintf(line, sizeof line, "Created Vertex Buffer %u...\n", size);
    print(line);
    return m_vertexBuffers[kind];
}

// Releases the textures, vertex buffers and swap chains that would block a reset. The vertex
// declarations stay, as they survive one.
void GraphicsWWinDX::clearVertexBuffers(bool all) {
    ImageWinDX::releaseAllTextures(all);
    for (int i = 0; i < 3; ++i) {
        if (m_vertexBuffers[i]) {
            char line[40];
            std::snprintf(line, sizeof line, "Clearing Vertex Buffer %d\n", i);
            print(line);
            m_vertexBuffers[i]->Release();
            m_vertexBuffers[i] = nullptr;
        }
    }
    releaseSwapChains();
}

// Swap chains and textures are not touched here, so callers release them first. The Direct3D
// object stays, ready for InitD3D to make another device.
void GraphicsWWinDX::releaseDevice() {
    m_keptChain = nullptr;
    if (m_texturedDeclaration)
        m_texturedDeclaration->Release();
    m_texturedDeclaration = nullptr;
    if (m_plainDeclaration)
        m_plainDeclaration->Release();
    m_plainDeclaration = nullptr;
    for (auto& buffer : m_vertexBuffers) {
        if (buffer)
            buffer->Release();
        buffer = nullptr;
    }
    if (m_device) {
        print("Releasing device...\n");
        m_device->Release();
        m_device = nullptr;
    }
}

// ---- Swap chains ------------------------------------------------------------------------------

SwapChain* GraphicsWWinDX::findSwapChain(HWND window) {
    if (!m_swapChains)
        return nullptr;
    ObjectLock guard(m_swapChains, true);
    for (int i = 0; i < m_swapChains->size(); ++i) {
        auto* chain = static_cast<SwapChain*>(m_swapChains->elementAtUnchecked(i));
        // The pointer is returned without a reference of its own; a caller that keeps it must add
        // one, as selectSwapChain does.
        if (chain && chain->getWindow() == window)
            return chain;
    }
    return nullptr;
}

bool GraphicsWWinDX::createSwapChain(HWND window) {
    // Asking again for the same window is harmless and makes no second chain.
    if (findSwapChain(window))
        return true;
    if (!m_device)
        return false;
    auto* record = new SwapChain(window);
    // The shared settings keep this window handle until InitD3D fills them in again.
    m_presentParameters.hDeviceWindow = window;
    IDirect3DSwapChain9* chain = nullptr;
    HRESULT hr = m_device->CreateAdditionalSwapChain(&m_presentParameters, &chain);
    // A lost device can come back, so this is signalled and the caller gets false. Other errors
    // end the program.
    if (hr == D3DERR_DEVICELOST) {
        record->release();
        print("*** Warning: DirectX return D3DERR_DEVICELOST in createSwapChain\n");
        signalDeviceLost();
        return false;
    }
    if (FAILED(hr)) {
        record->release();
        fatal("IDS_DXERR_SWAP");
    }
    record->setSwapChain(chain);
    if (!m_swapChains)
        m_swapChains = new util::Vector();
    {
        ObjectLock guard(m_swapChains, true);
        m_swapChains->addElement(record);
    }
    record->release(); // the vector holds it now
    return true;
}

void GraphicsWWinDX::selectSwapChain(HWND window) {
    // The chain must not change within a painting scope, because beginScene draws into it and
    // endDrawing presents it. Full-screen mode presents through the device and needs no chain.
    if (m_drawingDepth != 0 || !m_bWindowed || !m_lostFlag || m_lostFlag->lost)
        return;
    if (m_currentSwapChain && m_currentSwapChain->getWindow() == window)
        return;
    // The old chain is let go before the new one is made. If that fails there is no current chain,
    // and endDrawing presents through the device.
    lang::safeRelease(m_currentSwapChain);
    m_currentSwapChain = nullptr;
    if (!createSwapChain(window))
        return;
    m_currentSwapChain = findSwapChain(window);
    // This reference is separate from the one in the vector, so the record stays alive if the
    // vector is emptied.
    if (m_currentSwapChain)
        m_currentSwapChain->addRef();
}

void GraphicsWWinDX::releaseSwapChains() {
    if (m_swapChains) {
        {
            // The inner block ends the lock before the vector is released; otherwise the guard
            // would unlock an object that may be gone.
            ObjectLock guard(m_swapChains, true);
            m_swapChains->removeAllElements();
        }
        m_swapChains->release();
        m_swapChains = nullptr;
    }
    lang::safeRelease(m_currentSwapChain);
    m_currentSwapChain = nullptr;
    // These two are plain pointers without a reference, so they must be cleared together with the
    // records.
    m_presentChain = nullptr;
    m_keptChain = nullptr;
}

void GraphicsWWinDX::releaseSwapChain(HWND window) {
    SwapChain* record = findSwapChain(window);
    // Within a painting scope the chain may still be drawn into, so the request is ignored.
    if (!record || m_drawingDepth != 0)
        return;
    IDirect3DSwapChain9* chain = record->getSwapChain();
    // Clearing the plain pointers also prevents a later chain at the same address from being taken
    // for this one.
    if (m_presentChain == chain)
        m_presentChain = nullptr;
    if (m_keptChain == chain)
        m_keptChain = nullptr;
    if (m_currentSwapChain == record) {
        m_currentSwapChain->release();
        m_currentSwapChain = nullptr;
    }
    // The vector's reference has kept the record alive up to this point.
    ObjectLock guard(m_swapChains, true);
    m_swapChains->removeElement(record);
}

// ---- Painting scope, scene and present --------------------------------------------------------

void GraphicsWWinDX::beginScene() {
    // Once per painting scope: every draw asks, the first one begins.
    if (!m_device || m_sceneBegun)
        return;
    // Only the outermost createDXDevice lowers this flag again.
    m_sceneBegun = true;
    // A scissor left from the last scene must not narrow the clear.
    if (m_scissorSupported) {
        RECT whole = {0, 0, m_width, m_height};
        m_device->SetScissorRect(&whole);
    }
    // The window's own back buffer is drawn into, and so cleared: the clear goes to the target
    // set, and the device's own back buffer, never shown in windowed mode, is then never made.
    if (m_bWindowed && m_currentSwapChain && m_currentSwapChain->getSwapChain()) {
        IDirect3DSwapChain9* chain = m_currentSwapChain->getSwapChain();
        IDirect3DSurface9* backBuffer = nullptr;
        IDirect3DSurface9* depthStencil = nullptr;
        if (SUCCEEDED(chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))) {
            // SetRenderTarget also sets the viewport to the whole target. It holds its own
            // reference, so the one from GetBackBuffer is given back.
            m_device->SetRenderTarget(0, backBuffer);
            backBuffer->Release();
        }
        if (SUCCEEDED(m_device->GetDepthStencilSurface(&depthStencil))) {
            m_device->SetDepthStencilSurface(depthStencil);
            depthStencil->Release();
        }
        // Remembered so that endDrawing presents, and getBackBuffer reads, the chain that was
        // drawn into.
        m_presentChain = chain;
    }
    if (m_repaintCount > 0) {
        D3DRECT parts[MaxRepaintRects];
        for (int i = 0; i < m_repaintCount; ++i)
            parts[i] = D3DRECT{m_repaintRects[i].left, m_repaintRects[i].top,
                               m_repaintRects[i].right, m_repaintRects[i].bottom};
        // The copy swap effect keeps the last frame, so only the parts to be repainted are
        // cleared. If the caller promises to cover them fully, their old colours may stay and just
        // the depth is reset.
        const DWORD cleared = m_repaintCovered ? DWORD(D3DCLEAR_ZBUFFER)
                                               : DWORD(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
        m_device->Clear(DWORD(m_repaintCount), parts, cleared, 0, 1.0f, 0);
    } else {
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    }
    m_device->BeginScene();
    // These states are set anew for each scene, so whatever the previous scene changed does not
    // carry over.
    m_device->SetRenderState(D3DRS_ZENABLE, TRUE);
    m_device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    applyBlendMode(m_blendMode);
    if (m_scissorSupported)
        m_device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    // Colour is texture * diffuse * 2, limited to full brightness: a diffuse value of 0x80 leaves
    // the texture nearly unchanged, and 0xFF doubles it. Alpha is multiplied without doubling.
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    m_device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    m_device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    // Clamping keeps the linear filter from mixing in texels of the opposite edge at the border of
    // an image.
    m_device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    m_device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    m_device->SetVertexDeclaration(m_texturedDeclaration);
    ImageWinDX::releaseDeferredTextures();
}

void GraphicsWWinDX::endDrawing() {
    // A call without an open scope only checks the device and leaves the counter at zero.
    if (m_drawingDepth == 0) {
        testCooperativeLevel(false);
        return;
    }
    if (--m_drawingDepth != 0)
        return;
    // Nothing was drawn in this scope, so there is no scene to end and nothing is presented.
    if (!m_sceneBegun || !m_device) {
        testCooperativeLevel(false);
        return;
    }
    m_device->EndScene();
    // Only the repainted rectangles go to the window.
    struct {
        // Same layout as RGNDATA, whose rectangles directly follow the header, but with room for
        // the greatest number; this allows the cast below without a heap allocation.
        RGNDATAHEADER header;
        RECT rects[MaxRepaintRects];
    } region;
    const RGNDATA* dirty = nullptr;
    if (m_repaintCount > 0) {
        std::memset(&region, 0, sizeof region);
        region.header.dwSize = sizeof(RGNDATAHEADER);
        region.header.iType = RDH_RECTANGLES;
        region.header.nCount = DWORD(m_repaintCount);
        // The size counts the rectangles without the header: three of them at 16 bytes make 48.
        region.header.nRgnSize = DWORD(m_repaintCount * sizeof(RECT));
        // The header needs the box around all parts: 0..10 and 50..60 give 0..60.
        RECT bound = m_repaintRects[0];
        for (int i = 0; i < m_repaintCount; ++i) {
            region.rects[i] = m_repaintRects[i];
            bound.left = std::min(bound.left, m_repaintRects[i].left);
            bound.top = std::min(bound.top, m_repaintRects[i].top);
            bound.right = std::max(bound.right, m_repaintRects[i].right);
            bound.bottom = std::max(bound.bottom, m_repaintRects[i].bottom);
        }
        region.header.rcBound = bound;
        dirty = reinterpret_cast<const RGNDATA*>(&region);
        // The rectangles hold for one frame. Unless setRepaintRegion is called again, the next
        // frame clears and presents everything.
        m_repaintCount = 0;
        m_repaintCovered = false;
    }
    HRESULT hr;
    IDirect3DSwapChain9* shown = nullptr;
    if (m_bWindowed && m_currentSwapChain && m_presentChain) {
        // With a null region the whole back buffer is shown.
        hr = m_presentChain->Present(nullptr, nullptr, nullptr, dirty, 0);
        shown = m_presentChain;
    } else {
        hr = m_device->Present(nullptr, nullptr, nullptr, dirty);
    }
    // Remembers whose window shows a complete last frame. A failed present, or one through the
    // device, leaves none, and keepsFrameOf then answers false.
    m_keptChain = SUCCEEDED(hr) ? shown : nullptr;
    if (hr == D3DERR_DEVICELOST) {
        print("endDrawing(): device is lost");
        signalDeviceLost();
    }
}

void GraphicsWWinDX::setRepaintRegion(const util::Rectangle* rects, int count, bool covered) {
    // The clear in beginScene and the present in endDrawing must use the same rectangles, so they
    // cannot change within a scope.
    if (m_drawingDepth != 0)
        return;
    m_repaintCount = 0;
    m_repaintCovered = covered;
    // Rectangles beyond the limit are left out, so longer lists should go through
    // mergeRepaintRects first. If none remains, the next frame is a full one and covered has no
    // effect.
    for (int i = 0; i < count && m_repaintCount < MaxRepaintRects; ++i) {
        const util::Rectangle& r = rects[i];
        // Cut to the back buffer: x = -5 with width 20 becomes 0..15. Parts that end up empty are
        // dropped.
        RECT part = {std::max(0, r.x), std::max(0, r.y), std::min(m_width, r.x + r.width),
                     std::min(m_height, r.y + r.height)};
        if (part.right > part.left && part.bottom > part.top)
            m_repaintRects[m_repaintCount++] = part;
    }
}

void GraphicsWWinDX::mergeRepaintRects(std::vector<util::Rectangle>* rects) {
    static_assert(MaxRepaintRects == int(d3d9gl::dirtyRectangleLimit),
                  "the present merges to as many rectangles as a repaint clears");
    // Merging works on edges instead of sizes, so (10, 10, 20, 5) becomes 10, 10, 30, 15 and is
    // turned back afterwards. Empty rectangles are dropped on the way, and the caller's list is
    // replaced by the result.
    std::vector<RECT> merged;
    merged.reserve(rects->size());
    for (const util::Rectangle& r : *rects)
        if (r.width > 0 && r.height > 0)
            merged.push_back(RECT{r.x, r.y, r.x + r.width, r.y + r.height});
    d3d9gl::mergeRectangles(&merged);
    rects->clear();
    for (const RECT& r : merged)
        rects->push_back(util::Rectangle(r.left, r.top, r.right - r.left, r.bottom - r.top));
}

bool GraphicsWWinDX::keepsFrameOf(HWND window) {
    // A partial repaint builds on the last frame, so the answer is true only if the latest present
    // succeeded through this window's chain and nothing has been lost since.
    if (!m_device || !m_bWindowed || !m_keptChain || (m_lostFlag && m_lostFlag->lost))
        return false;
    SwapChain* record = findSwapChain(window);
    return record && record->getSwapChain() == m_keptChain;
}

void GraphicsWWinDX::clear() {
    // Clears the whole target at once, whatever repaint rectangles are set.
    if (m_device)
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
}

// ---- Loss and restore -------------------------------------------------------------------------

HRESULT GraphicsWWinDX::testCooperativeLevel(bool quiet) {
    // Before the first device there is nothing to lose: the next painting scope makes one.
    HRESULT hr = m_device ? m_device->TestCooperativeLevel() : D3D_OK;
    // The quiet form only reports the state; it neither logs nor signals.
    if (quiet)
        return hr;
    print("testCooperativeLevel\n");
    // While the device is still lost a reset cannot succeed, so this is just logged. The signal is
    // given once the device can be reset.
    if (hr == D3DERR_DEVICELOST)
        print("testCooperativeLevel: Device lost\n");
    else if (hr == D3DERR_DEVICENOTRESET)
        signalDeviceLost();
    return hr;
}

void GraphicsWWinDX::signalDeviceLost() {
    if (SleepMode::isSet() || !m_lostFlag)
        return;
    ObjectLock guard(m_lostFlag);
    print("signalDeviceLost\n");
    // The flag limits each loss to one message, however many calls notice it. It is tested and set
    // under the lock, so two threads cannot both post.
    if (m_lostFlag->lost)
        return;
    m_lostFlag->lost = true;
    print("Warning: Device has been lost!!\n");
    // Posting returns at once, so the restore runs later from the message loop and not in the
    // middle of a painting call.
    PostMessageA(m_window, WMP_LOST_DEVICE, 0, 0);
}

void GraphicsWWinDX::markParticlesForRebuild() {
    // Only marks the batches; each makes its declaration again at its next begin.
    for (int i = 0; i < m_particles.size(); ++i)
        static_cast<GraphicsParticleDX*>(m_particles.elementAt(i))->markForRebuild();
}

HRESULT GraphicsWWinDX::RestoreDevice(bool windowed) {
    HRESULT hr = testCooperativeLevel(false);
    char line[80];
    if (hr == D3DERR_DEVICELOST) {
        // Nothing can be done yet, and the caller has to try again later. The count is written to
        // the log, and setUpDevice clears it.
        ++m_lostTries;
        print("RestoreDevice: testCooperativeLevel = D3DERR_LOSTDEVICE\n");
        std::snprintf(line, sizeof line, "    CoopTries = %d\n", m_lostTries);
        print(line);
        return D3DERR_DEVICELOST;
    }
    if (hr == D3DERR_DEVICENOTRESET) {
        print("RestoreDevice: testCooperativeLevel = D3DERR_DEVICENOTRESET\n");
        // Must come before the reset, which fails as long as these resources exist.
        clearVertexBuffers(true);
        hr = createDXDevice(windowed, true);
        if (SUCCEEDED(hr))
            markParticlesForRebuild();
        return hr;
    }
    std::snprintf(line, sizeof line, "RestoreDevice: testCooperativeLevel = %ld\n", (long)hr);
    print(line);
    return hr;
}

HRESULT GraphicsWWinDX::recreateDevice(bool windowed) {
    HRESULT hr = testCooperativeLevel(false);
    // A device that is ready for a reset is repaired that way, which is cheaper than making a new
    // one.
    if (hr == D3DERR_DEVICENOTRESET)
        return RestoreDevice(windowed);
    if (hr != D3DERR_DEVICELOST)
        return hr;
    print("recreateDevice: testCooperativeLevel = D3DERR_LOSTDEVICE\n");
    // Swap chains, buffers and textures go before the device they belong to. InitD3D then finds no
    // device and creates one.
    clearVertexBuffers(false);
    releaseDevice();
    m_bWindowed = windowed;
    char line[64];
    std::snprintf(line, sizeof line, "createDXDevice: m_bWindowed = %d\n", m_bWindowed ? 1 : 0);
    print(line);
    if (FAILED(InitD3D(windowed, &m_device, false)))
        fatal("IDS_DXERR_NODLL");
    // Both declarations were released with the old device, so this makes them again along with the
    // fixed states.
    setUpDevice(false);
    markParticlesForRebuild();
    return hr;
}

// ---- Back buffer ------------------------------------------------------------------------------

void GraphicsWWinDX::getBackBuffer(int, int, int w, int h, uint32_t* pixels) {
    if (!m_device || !pixels || w <= 0 || h <= 0)
        return;
    IDirect3DSurface9* surface = nullptr;
    // The same choice as in endDrawing, so the pixels come from the buffer that was drawn into.
    HRESULT hr = (m_bWindowed && m_currentSwapChain && m_presentChain)
                     ? m_presentChain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface)
                     : m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface);
    char line[80];
    if (FAILED(hr) || !surface) {
        std::snprintf(line, sizeof line, "Failed to get back buffer, hr = %ld\n", (long)hr);
        print(line);
        return;
    }
    D3DLOCKED_RECT locked;
    hr = surface->LockRect(&locked, nullptr,
                           D3DLOCK_READONLY | D3DLOCK_NOSYSLOCK | D3DLOCK_NO_DIRTY_UPDATE);
    if (FAILED(hr)) {
        std::snprintf(line, sizeof line, "Failed to lock rect, Graphics::getBackBuffer, hr = %ld\n",
                      (long)hr);
        print(line);
        surface->Release();
        return;
    }
    // Only what the surface holds is copied; the rest of the caller's block is zeroed.
    D3DSURFACE_DESC desc;
    // If GetDesc fails, the zeroed size makes the caller's block come out all zero.
    std::memset(&desc, 0, sizeof desc);
    surface->GetDesc(&desc);
    // With h = 100 and a surface 80 high, rows 0 to 79 are copied and 80 to 99 are zeroed. Columns
    // are limited in the same way.
    int rows = std::min(h, static_cast<int>(desc.Height));
    int columns = std::min(w, static_cast<int>(desc.Width));
    const char* source = static_cast<const char*>(locked.pBits);
    for (int row = 0; row < h; ++row) {
        uint32_t* target = pixels + static_cast<size_t>(row) * w;
        if (row < rows) {
            // Pitch is in bytes and may be larger than the row itself, so source rows step by
            // Pitch while target rows step by w pixels. The 4 bytes per pixel match the A8R8G8B8
            // back buffer.
            std::memcpy(target, source + static_cast<size_t>(row) * locked.Pitch,
                        static_cast<size_t>(columns) * 4);
            std::memset(target + columns, 0, static_cast<size_t>(w - columns) * 4);
        } else {
            std::memset(target, 0, static_cast<size_t>(w) * 4);
        }
    }
    // Unlock before giving back the reference that GetBackBuffer added.
    surface->UnlockRect();
    surface->Release();
}

} // namespace window
