// The Direct3D device on the shared GL context: its states, its implicit back buffer and
// depth-stencil, the resources it makes, scene, clear, drawing, present, reset and loss.
#pragma once

#include "platform/d3d9/ComObject.h"
#include "platform/d3d9/DrawBatch.h"
#include "platform/d3d9/RenderTarget.h"

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

namespace d3d9gl {

class Direct3D9;
class Texture;
class VertexBuffer;
class VertexDeclaration;

class Device : public ComObject<IDirect3DDevice9> {
public:
    // parameters: already completed (sizes filled in from the window).
    Device(Direct3D9* direct3d, HWND focusWindow, DWORD behaviour,
           const D3DPRESENT_PARAMETERS& parameters, const D3DCAPS9& caps);

    HRESULT TestCooperativeLevel() override;
    UINT GetAvailableTextureMem() override;
    HRESULT GetDirect3D(IDirect3D9** direct3d) override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* parameters,
                                      IDirect3DSwapChain9** swapChain) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    // dirtyRegion (null: all of it): the back buffer's rectangles, in its own pixels, that
    // changed since the last present; the rest is taken as shown already. A window shown full
    // screen maps them through its scaling.
    HRESULT Present(const RECT* source, const RECT* dest, HWND destWindow,
                    const struct _RGNDATA* dirtyRegion) override;
    HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                          IDirect3DSurface9** surface) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                          D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* sharedHandle) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer9** buffer, HANDLE* sharedHandle) override;
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT SetScissorRect(const RECT* rect) override;
    HRESULT GetScissorRect(RECT* rect) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    IDirect3DVertexDeclaration9** declaration) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                            UINT stride) override;
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset,
                            UINT* stride) override;

    // Bookkeeping of the resources that keep Reset from succeeding (default pool).
    void defaultResourceMade() { ++m_defaultResources; }
    void defaultResourceGone() { --m_defaultResources; }
    // Shows a chain's image in its window (the implicit chain or an additional one); with a
    // dirty region, only its rectangles changed since the chain's last present.
    HRESULT presentImage(RenderTarget& image, HWND window, bool windowed,
                         const struct _RGNDATA* dirtyRegion);
    std::recursive_mutex& lock() { return m_lock; }
    // Called by a texture, buffer or declaration as it is destroyed.
    void unbind(IUnknown* resource);

private:
    struct States {
        DWORD render[256];
        DWORD stage[8][33];
        DWORD sampler[16][14];
        D3DVIEWPORT9 viewport;
        RECT scissor;
        std::map<int, D3DMATRIX> transforms;
        // Bindings hold no reference (as a device's own bindings do not keep a resource
        // alive); a resource unbinds itself when it goes.
        IDirect3DBaseTexture9* textures[8] = {};
        IDirect3DVertexDeclaration9* declaration = nullptr;
        IDirect3DVertexBuffer9* stream = nullptr;
        UINT streamOffset = 0;
        UINT streamStride = 0;
        RenderTargetPtr target;
        DepthStencilPtr depth;
    };

    ~Device() override;
    void makeBuffers();
    void resetStates();
    void targetChanged();
    bool lost();
    // The GL side of drawing, on the owning thread (DeviceRendering.cpp).
    bool ensureTarget();
    DepthStencilBuffer* usableDepth();
    // The GL states of a draw of this mode; texture is null for an untextured draw.
    DrawState describe(GLenum mode, Texture* texture);
    bool bindStream();
    bool readVertices(UINT startVertex, size_t count, float layer, std::vector<BatchVertex>* out);
    HRESULT clearTarget(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                        DWORD stencil);
    HRESULT draw(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount);
    HRESULT drawDirect(GLenum mode, UINT startVertex, GLsizei vertices);
    HRESULT drawBatched(GLenum mode, UINT startVertex, GLsizei vertices);

    std::recursive_mutex m_lock;
    Direct3D9* m_direct3d;
    HWND m_focusWindow;
    DWORD m_behaviour;
    D3DPRESENT_PARAMETERS m_parameters;
    D3DCAPS9 m_caps;
    RenderTargetPtr m_backBuffer;
    DepthStencilPtr m_autoDepth;
    States m_states;
    bool m_inScene = false;
    std::vector<BatchVertex> m_batchVertices; // scratch of drawBatched
    std::atomic<int> m_defaultResources{0};
};

} // namespace d3d9gl
