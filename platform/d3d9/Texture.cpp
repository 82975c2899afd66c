// Textures with CPU copies, uploaded lazily so that only the owning thread touches GL.
#include "platform/d3d9/Texture.h"

#include "platform/d3d9/Device.h"
#include "platform/d3d9/DrawBatch.h"
#include "platform/d3d9/GlRuntime.h"
#include "platform/d3d9/Surface.h"

namespace d3d9gl {

// Carries texels from the CPU copy to up to three places in GL: a texture of its own, a layer of a
// shared array, or a rectangle in the atlas. LockRect hands out a pointer into the copy,
// UnlockRect marks all three places stale, and the next bind, arrayLayer or atlasRect uploads to
// the one it serves. Each upload ends in uploaded, which may drop the copy; restorePixels then
// reads it back from the place last written. m_lock guards this state, and GL work happens on the
// owning thread only.
Texture::Texture(Device* device, UINT width, UINT height, DWORD usage, D3DFORMAT format,
                 D3DPOOL pool)
    : m_device(device), m_width(width), m_height(height), m_usage(usage), m_format(format),
      m_pool(pool), m_pixels(static_cast<size_t>(width) * height, 0) {
    m_device->AddRef();
    if (m_pool == D3DPOOL_DEFAULT)
        m_device->defaultResourceMade();
}

Texture::~Texture() {
    m_device->unbind(this);
    GlRuntime::instance().release(GlName::Texture, m_name);
    // Both give calls ignore an invalid slot, so a texture that never got a layer or an atlas
    // place needs no check here.
    TextureArrays::instance().give(m_width, m_height, m_slot);
    TextureAtlas::instance().give(m_atlasSlot);
    if (m_pool == D3DPOOL_DEFAULT)
        m_device->defaultResourceGone();
    m_device->Release();
}

HRESULT Texture::GetDevice(IDirect3DDevice9** device) {
    if (!device)
        return D3DERR_INVALIDCALL;
    m_device->AddRef();
    *device = m_device;
    return D3D_OK;
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    if (level != 0 || !desc)
        return D3DERR_INVALIDCALL;
    desc->Format = m_format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = m_usage;
    desc->Pool = m_pool;
    desc->MultiSampleType = D3DMULTISAMPLE_NONE;
    desc->MultiSampleQuality = 0;
    desc->Width = m_width;
    desc->Height = m_height;
    return D3D_OK;
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) {
    if (level != 0 || !surface)
        return D3DERR_INVALIDCALL;
    *surface = Surface::ofTexture(this);
    return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
    if (level != 0 || !locked)
        return D3DERR_INVALIDCALL;
    std::lock_guard<std::mutex> guard(m_lock);
    RECT area = rect ? *rect : RECT{0, 0, LONG(m_width), LONG(m_height)};
    if (m_locked || area.left < 0 || area.top < 0 || area.left > area.right ||
        area.top > area.bottom || area.right > LONG(m_width) || area.bottom > LONG(m_height))
        return D3DERR_INVALIDCALL;
    // A dropped copy can be read back on the owning thread only, so a lock from another thread
    // fails in that case. Restoring before m_locked is set leaves the texture unlocked after such
    // a failure.
    if (!restorePixels())
        return D3DERR_INVALIDCALL;
    m_locked = true;
    locked->Pitch = static_cast<INT>(m_width * 4);
    // The offset counts DWORD texels while Pitch counts bytes: at width 64, left 3 and top 2 give
    // texel 2 * 64 + 3 = 131, and Pitch is 256.
    locked->pBits = m_pixels.data() + static_cast<size_t>(area.top) * m_width + area.left;
    return D3D_OK;
}

HRESULT Texture::UnlockRect(UINT level) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (level != 0 || !m_locked)
        return D3DERR_INVALIDCALL;
    m_locked = false;
    // Each place has its own flag because an upload refreshes just one of them; the others stay
    // stale until they are used.
    m_dirty = true;
    m_layerDirty = true;
    m_atlasDirty = true;
    return D3D_OK;
}

bool Texture::bind() {
    if (!GlRuntime::instance().onOwnerThread())
        return false;
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_name) {
        gl.GenTextures(1, &m_name);
        gl.BindTexture(GL_TEXTURE_2D, m_name);
        // Only level 0 exists. Without this limit GL's default mipmapped minifying filter would
        // treat the texture as incomplete.
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_width, m_height, 0, GL_BGRA,
                      GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        m_dirty = true;
    }
    // Restoring goes before the bind below, since it can flush the batch or remake an atlas page
    // or array, which changes texture bindings.
    if (m_dirty && !restorePixels())
        return false;
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, m_name);
    if (m_dirty) {
        // Row 0 of the copy is texture row 0, so v = 0 samples the top of the picture.
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
        gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m_width, m_height, GL_BGRA,
                         GL_UNSIGNED_INT_8_8_8_8_REV, m_pixels.data());
        m_dirty = false;
        uploaded(Home::Own);
    }
    return true;
}

bool Texture::arrayLayer(GLuint* array, int* layer) {
    if (!GlRuntime::instance().onOwnerThread())
        return false;
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_slot.valid()) {
        m_slot = TextureArrays::instance().take(m_width, m_height);
        // A layer that was given back still holds its former texture's texels, so a new slot needs
        // a full upload.
        m_layerDirty = true;
    }
    // Asked for on every call, not cached: when the array has grown, its layers move to a new GL
    // name.
    GLuint name = TextureArrays::instance().arrayOf(m_width, m_height, m_slot);
    if (!name)
        return false;
    if (m_layerDirty) {
        if (!restorePixels())
            return false;
        // Draws waiting in the batch may sample this layer as it was.
        if (DrawBatch::instance().samples(name, m_slot.layer))
            DrawBatch::instance().flush();
        gl.ActiveTexture(GL_TEXTURE0);
        gl.BindTexture(GL_TEXTURE_2D_ARRAY, name);
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
        gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        gl.TexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, m_slot.layer, m_width, m_height, 1, GL_BGRA,
                         GL_UNSIGNED_INT_8_8_8_8_REV, m_pixels.data());
        m_layerDirty = false;
        uploaded(Home::Layer);
    }
    *array = name;
    *layer = m_slot.layer;
    return true;
}

bool Texture::atlasRect(GLuint* page, AtlasSlot* slot) {
    if (!GlRuntime::instance().onOwnerThread())
        return false;
    std::lock_guard<std::mutex> guard(m_lock);
    // The atlas is asked once per texture. If it refuses, m_atlasSlot stays invalid and every
    // later call returns false.
    if (!m_atlasTried) {
        m_atlasTried = true;
        m_atlasSlot = TextureAtlas::instance().take(int(m_width), int(m_height));
        m_atlasDirty = true;
    }
    if (!m_atlasSlot.valid())
        return false;
    TextureAtlas& atlas = TextureAtlas::instance();
    // A page made taller is a new texture: draws waiting on the old one go first.
    if (atlas.pageWillChange(m_atlasSlot.page))
        DrawBatch::instance().flush();
    GLuint name = atlas.page(m_atlasSlot.page);
    if (!name)
        return false;
    if (m_atlasDirty) {
        if (!restorePixels())
            return false;
        // Draws waiting in the batch may sample this page as it was.
        if (DrawBatch::instance().samples(name, 0))
            DrawBatch::instance().flush();
        gl.ActiveTexture(GL_TEXTURE0);
        gl.BindTexture(GL_TEXTURE_2D, name);
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
        gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        // The slot can be larger than the texture: a 60x30 picture may get a returned 64x40
        // rectangle. Only m_width by m_height texels from its corner are written.
        gl.TexSubImage2D(GL_TEXTURE_2D, 0, m_atlasSlot.x, m_atlasSlot.y, m_width, m_height, GL_BGRA,
                         GL_UNSIGNED_INT_8_8_8_8_REV, m_pixels.data());
        m_atlasDirty = false;
        uploaded(Home::Atlas);
    }
    *page = name;
    *slot = m_atlasSlot;
    return true;
}

void Texture::uploaded(Home home) {
    // This must be worked out before the copy is dropped below, as it reads m_pixels.
    m_everyTexelOpaque = opaque();
    if (!m_everyTexelOpaque) {
        // The AND keeps only alpha bits set in every texel: 0xFF102030 and 0x80FFFFFF leave
        // 0x80000000, so the texture is not opaque.
        DWORD all = 0xFF000000u;
        for (DWORD texel : m_pixels)
            all &= texel;
        m_everyTexelOpaque = all == 0xFF000000u;
    }
    m_home = home;
    // Pictures are written once and drawn often: a managed texture keeps its texels in GL only.
    // A dynamic one is locked again and again, and keeps its copy.
    if (m_pool == D3DPOOL_MANAGED && !(m_usage & D3DUSAGE_DYNAMIC) && !m_locked) {
        // Swapping with an empty vector frees the memory, which clear() would not promise. A
        // locked texture is left alone because the caller still holds a pointer into m_pixels.
        std::vector<DWORD>().swap(m_pixels);
        m_copyDropped = true;
    }
}

bool Texture::restorePixels() {
    if (!m_copyDropped)
        return true;
    if (!GlRuntime::instance().onOwnerThread())
        return false;
    GLuint name = 0;
    // A layer of -1 means that name is a plain 2D texture; x and y stay 0 except for an atlas
    // rectangle.
    int layer = -1, x = 0, y = 0;
    switch (m_home) {
    case Home::Own:
        name = m_name;
        break;
    case Home::Layer:
        name = TextureArrays::instance().arrayOf(m_width, m_height, m_slot);
        layer = m_slot.layer;
        break;
    case Home::Atlas: {
        TextureAtlas& atlas = TextureAtlas::instance();
        // Fetching the page can replace its texture with a taller one and delete the old, so
        // waiting draws are flushed first.
        if (atlas.pageWillChange(m_atlasSlot.page))
            DrawBatch::instance().flush();
        name = atlas.page(m_atlasSlot.page);
        x = m_atlasSlot.x;
        y = m_atlasSlot.y;
        break;
    }
    case Home::None:
        break;
    }
    if (!name)
        return false;
    std::vector<DWORD> pixels(static_cast<size_t>(m_width) * m_height);
    GLint readBinding = 0;
    // A lock can trigger this read between draws, so the caller's read framebuffer is saved here
    // and bound again afterwards.
    gl.GetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBinding);
    GLuint framebuffer = 0;
    gl.GenFramebuffers(1, &framebuffer);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    if (layer >= 0)
        gl.FramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, name, 0, layer);
    else
        gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    // Texture row 0 is row 0 of the copy, as it was uploaded.
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
    gl.ReadPixels(x, y, GLsizei(m_width), GLsizei(m_height), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                  pixels.data());
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readBinding));
    gl.DeleteFramebuffers(1, &framebuffer);
    // The copy is whole again, but the dirty flags stay as they were: restoring alone does not
    // make any place in GL stale.
    m_pixels.swap(pixels);
    m_copyDropped = false;
    return true;
}

} // namespace d3d9gl
