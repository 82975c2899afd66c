// A surface: a render target (a back buffer), the depth-stencil buffer, or level 0 of a texture.
// Render targets lock by reading back from GL; texture levels lock their texture's CPU copy.
#pragma once

#include "platform/d3d9/ComObject.h"
#include "platform/d3d9/RenderTarget.h"

#include <vector>

namespace d3d9gl {

class Device;
class Texture;

class Surface : public ComObject<IDirect3DSurface9> {
public:
    static Surface* ofTarget(Device* device, RenderTargetPtr target);
    static Surface* ofDepth(Device* device, DepthStencilPtr depth, D3DFORMAT format);
    static Surface* ofTexture(Texture* texture);

    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    const RenderTargetPtr& target() const { return m_target; }
    const DepthStencilPtr& depth() const { return m_depth; }

private:
    explicit Surface(Device* device);
    ~Surface() override;

    Device* m_device;
    Texture* m_texture = nullptr;
    RenderTargetPtr m_target;
    DepthStencilPtr m_depth;
    D3DFORMAT m_depthFormat = D3DFMT_UNKNOWN;
    std::vector<DWORD> m_lockCopy;
    RECT m_lockArea = {0, 0, 0, 0};
    DWORD m_lockFlags = 0;
    bool m_locked = false;
};

} // namespace d3d9gl
