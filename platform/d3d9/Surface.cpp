// Surfaces of back buffers, of the depth-stencil buffer and of texture levels.
#include "platform/d3d9/Surface.h"

#include "platform/d3d9/Device.h"
#include "platform/d3d9/GlRuntime.h"
#include "platform/d3d9/Texture.h"

namespace d3d9gl {

// Presents three kinds of storage as one surface type: a render target, a depth-stencil buffer or
// level 0 of a texture. Each surface holds a reference on its device, and the factory functions
// fill in the one kind of storage it stands for. Texture surfaces pass description and locking on
// to the texture. A render target is locked through a copy, read in LockRect() and written back in
// UnlockRect(), while a depth buffer cannot be locked.
Surface::Surface(Device* device) : m_device(device) {
    m_device->AddRef();
}

Surface* Surface::ofTarget(Device* device, RenderTargetPtr target) {
    auto* surface = new Surface(device);
    surface->m_target = std::move(target);
    // Counted with the device until the destructor reports it gone; texture surfaces take no part
    // in this count.
    device->defaultResourceMade();
    return surface;
}

Surface* Surface::ofDepth(Device* device, DepthStencilPtr depth, D3DFORMAT format) {
    auto* surface = new Surface(device);
    surface->m_depth = std::move(depth);
    surface->m_depthFormat = format;
    device->defaultResourceMade();
    return surface;
}

Surface* Surface::ofTexture(Texture* texture) {
    IDirect3DDevice9* device = nullptr;
    texture->GetDevice(&device);
    auto* surface = new Surface(static_cast<Device*>(device));
    // GetDevice() added a reference of its own. The constructor has taken the one the surface
    // keeps, so this one is given back.
    device->Release();
    texture->AddRef();
    surface->m_texture = texture;
    return surface;
}

Surface::~Surface() {
    // The device is released last because the calls before it may still need it.
    if (m_texture)
        m_texture->Release();
    else
        m_device->defaultResourceGone();
    m_device->Release();
}

HRESULT Surface::GetDevice(IDirect3DDevice9** device) {
    if (!device)
        return D3DERR_INVALIDCALL;
    m_device->AddRef();
    *device = m_device;
    return D3D_OK;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) {
    if (!desc)
        return D3DERR_INVALIDCALL;
    if (m_texture)
        return m_texture->GetLevelDesc(0, desc);
    *desc = D3DSURFACE_DESC{};
    desc->Type = D3DRTYPE_SURFACE;
    desc->Pool = D3DPOOL_DEFAULT;
    if (m_target) {
        desc->Format = D3DFMT_A8R8G8B8;
        desc->Usage = D3DUSAGE_RENDERTARGET;
        desc->Width = m_target->width();
        desc->Height = m_target->height();
    } else {
        desc->Format = m_depthFormat;
        desc->Usage = D3DUSAGE_DEPTHSTENCIL;
        desc->Width = m_depth->width();
        desc->Height = m_depth->height();
    }
    return D3D_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    if (m_texture)
        return m_texture->LockRect(0, locked, rect, flags);
    // Depth buffers have no m_target and fail here, as does a second lock while the first is open,
    // which would replace the copy the caller is writing to.
    if (!locked || !m_target || m_locked)
        return D3DERR_INVALIDCALL;
    std::lock_guard<std::recursive_mutex> guard(m_device->lock());
    RECT area = rect ? *rect : RECT{0, 0, m_target->width(), m_target->height()};
    // Empty, inverted or overhanging rectangles are refused, not clipped, so read() gets an area
    // that lies within the target.
    if (area.left < 0 || area.top < 0 || area.left >= area.right || area.top >= area.bottom ||
        area.right > m_target->width() || area.bottom > m_target->height())
        return D3DERR_INVALIDCALL;
    if (!GlRuntime::instance().onOwnerThread())
        return D3DERR_INVALIDCALL;
    m_target->read(area, &m_lockCopy);
    // Kept for UnlockRect(), which is told neither the area nor the flags.
    m_lockArea = area;
    m_lockFlags = flags;
    m_locked = true;
    // The copy holds only the locked area, so the pitch follows its width: columns 10 to 74 give
    // 64 pixels and 256 bytes.
    locked->Pitch = static_cast<INT>((area.right - area.left) * 4);
    locked->pBits = m_lockCopy.data();
    return D3D_OK;
}

HRESULT Surface::UnlockRect() {
    if (m_texture)
        return m_texture->UnlockRect(0);
    if (!m_locked)
        return D3DERR_INVALIDCALL;
    std::lock_guard<std::recursive_mutex> guard(m_device->lock());
    // A read-only lock skips the write, so changes made to the copy are dropped.
    if (!(m_lockFlags & D3DLOCK_READONLY))
        m_target->write(m_lockArea, m_lockCopy.data(), m_lockArea.right - m_lockArea.left);
    m_locked = false;
    // The pointer handed out by LockRect() must not be used from here on.
    m_lockCopy.clear();
    return D3D_OK;
}

} // namespace d3d9gl
