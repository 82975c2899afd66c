// Vertex buffers with CPU copies and lazy uploads on the owning thread.
#include "platform/d3d9/VertexBuffer.h"

#include "platform/d3d9/Device.h"
#include "platform/d3d9/GlRuntime.h"

#include <algorithm>

namespace d3d9gl {

// Keeps the vertex bytes in system memory and sends them to a GL buffer when a draw binds it. Lock
// hands out a pointer into that copy and widens one dirty range, Unlock just ends the lock, and
// bind turns the range, or the whole copy after a discard, into an upload. One mutex guards the
// lock flag, the range and the GL name.
VertexBuffer::VertexBuffer(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : m_device(device), m_length(length), m_usage(usage), m_fvf(fvf), m_pool(pool),
      m_bytes(length, 0) {
    m_device->AddRef();
    if (m_pool == D3DPOOL_DEFAULT)
        m_device->defaultResourceMade();
}

VertexBuffer::~VertexBuffer() {
    m_device->unbind(this);
    GlRuntime::instance().release(GlName::Buffer, m_name);
    if (m_pool == D3DPOOL_DEFAULT)
        m_device->defaultResourceGone();
    // Comes last, as the calls above still use the device and this may drop its last reference.
    m_device->Release();
}

HRESULT VertexBuffer::GetDevice(IDirect3DDevice9** device) {
    if (!device)
        return D3DERR_INVALIDCALL;
    m_device->AddRef();
    *device = m_device;
    return D3D_OK;
}

HRESULT VertexBuffer::Lock(UINT offset, UINT size, void** data, DWORD flags) {
    if (!data)
        return D3DERR_INVALIDCALL;
    std::lock_guard<std::mutex> guard(m_lock);
    if (size == 0 && offset == 0)
        size = m_length;
    // Compared with what is left after offset, so a huge size cannot wrap round: of 100 bytes,
    // offset 60 with size 50 fails since 50 > 40.
    if (m_locked || offset > m_length || size > m_length - offset) {
        *data = nullptr;
        return D3DERR_INVALIDCALL;
    }
    m_locked = true;
    if (flags & D3DLOCK_DISCARD)
        m_renew = true;
    if (!(flags & D3DLOCK_READONLY)) {
        // Equal ends mean nothing is dirty. Otherwise a single range covers both locks: 0 to 16
        // and then 64 to 80 become 0 to 80, with the bytes between sent too.
        if (m_dirtyBegin == m_dirtyEnd) {
            m_dirtyBegin = offset;
            m_dirtyEnd = offset + size;
        } else {
            m_dirtyBegin = std::min(m_dirtyBegin, offset);
            m_dirtyEnd = std::max(m_dirtyEnd, offset + size);
        }
    }
    *data = m_bytes.data() + offset;
    return D3D_OK;
}

HRESULT VertexBuffer::Unlock() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_locked)
        return D3DERR_INVALIDCALL;
    m_locked = false;
    return D3D_OK;
}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
    if (!desc)
        return D3DERR_INVALIDCALL;
    desc->Format = D3DFMT_VERTEXDATA;
    desc->Type = D3DRTYPE_VERTEXBUFFER;
    desc->Usage = m_usage;
    desc->Pool = m_pool;
    desc->Size = m_length;
    desc->FVF = m_fvf;
    return D3D_OK;
}

bool VertexBuffer::bind() {
    if (!GlRuntime::instance().onOwnerThread())
        return false;
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_name) {
        gl.GenBuffers(1, &m_name);
        m_renew = true;
    }
    gl.BindBuffer(GL_ARRAY_BUFFER, m_name);
    // A new GL name has no storage yet, so it takes this path as well.
    if (m_renew) {
        gl.BufferData(GL_ARRAY_BUFFER, m_length, m_bytes.data(), GL_STREAM_DRAW);
        m_renew = false;
    } else if (m_dirtyBegin < m_dirtyEnd) {
        gl.BufferSubData(GL_ARRAY_BUFFER, m_dirtyBegin, m_dirtyEnd - m_dirtyBegin,
                         m_bytes.data() + m_dirtyBegin);
    }
    m_dirtyBegin = m_dirtyEnd = 0;
    return true;
}

} // namespace d3d9gl
