// A one-level A8R8G8B8 (or X8R8G8B8) texture: the pixels live in a CPU copy that locks hand out,
// and reach GL when the texture is next drawn, on the owning thread. Once a managed texture's
// pixels are in GL the copy is let go (a picture would otherwise be held twice), and read back
// from GL when a lock or another place in GL needs it again. Released from any thread.
#pragma once

#include "platform/d3d9/ComObject.h"
#include "platform/d3d9/GlApi.h"
#include "platform/d3d9/TextureArrays.h"
#include "platform/d3d9/TextureAtlas.h"

#include <mutex>
#include <vector>

namespace d3d9gl {

class Device;

class Texture : public ComObject<IDirect3DTexture9> {
public:
    Texture(Device* device, UINT width, UINT height, DWORD usage, D3DFORMAT format, D3DPOOL pool);

    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return 1; }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    // Uploads what changed and binds the texture to unit 0 (owning thread); false when GL has none.
    bool bind();
    // The same for batched drawing: uploads what changed into the texture's layer of the array
    // texture of its size (after the pending draws), and gives the array and the layer; false
    // when GL has none.
    bool arrayLayer(GLuint* array, int* layer);
    // The same in the shared atlas, for draws that sample only texel centres inside the texture:
    // the 2D texture of its atlas page and the texture's rectangle there; false when it has no
    // place in the atlas or GL refuses.
    bool atlasRect(GLuint* page, AtlasSlot* slot);
    UINT width() const { return m_width; }
    UINT height() const { return m_height; }
    bool opaque() const { return m_format == D3DFMT_X8R8G8B8; }
    // Every texel reads with alpha 0xFF (as of the last upload to the texture's layer).
    bool everyTexelOpaque() const { return m_everyTexelOpaque; }

private:
    ~Texture() override;
    // Where in GL the texels were last uploaded whole.
    enum class Home { None, Own, Layer, Atlas };
    // Notes whether every texel of the CPU copy is opaque, and lets the copy go when GL holds
    // the texels (after an upload to `home`, under m_lock).
    void uploaded(Home home);
    // The CPU copy back from GL when it was let go (owning thread, under m_lock); false when it
    // cannot be.
    bool restorePixels();

    Device* m_device;
    UINT m_width;
    UINT m_height;
    DWORD m_usage;
    D3DFORMAT m_format;
    D3DPOOL m_pool;
    std::mutex m_lock;
    std::vector<DWORD> m_pixels;
    bool m_locked = false;
    bool m_dirty = true;
    GLuint m_name = 0;
    ArraySlot m_slot;
    bool m_layerDirty = true;
    AtlasSlot m_atlasSlot;
    bool m_atlasTried = false; // a place in the atlas was asked for
    bool m_atlasDirty = true;
    bool m_everyTexelOpaque = false;
    Home m_home = Home::None;
    bool m_copyDropped = false; // m_pixels let go: the texels are in GL only, at m_home
};

} // namespace d3d9gl
