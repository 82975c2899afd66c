// A vertex buffer: locks write into a CPU copy, and the changed bytes reach GL when the buffer is
// next drawn from (a discarding lock renews the whole GL buffer, as orphaning does).
#pragma once

#include "platform/d3d9/ComObject.h"
#include "platform/d3d9/GlApi.h"

#include <mutex>
#include <vector>

namespace d3d9gl {

class Device;

class VertexBuffer : public ComObject<IDirect3DVertexBuffer9> {
public:
    VertexBuffer(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);

    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

    // Uploads what changed and binds it as GL_ARRAY_BUFFER (owning thread).
    bool bind();
    UINT length() const { return m_length; }
    // The CPU copy the draws read from, under dataLock().
    const unsigned char* data() const { return m_bytes.data(); }
    std::mutex& dataLock() { return m_lock; }

private:
    ~VertexBuffer() override;

    Device* m_device;
    UINT m_length;
    DWORD m_usage;
    DWORD m_fvf;
    D3DPOOL m_pool;
    std::mutex m_lock;
    std::vector<unsigned char> m_bytes;
    bool m_locked = false;
    bool m_renew = true;
    UINT m_dirtyBegin = 0;
    UINT m_dirtyEnd = 0;
    GLuint m_name = 0;
};

} // namespace d3d9gl
