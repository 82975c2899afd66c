// Point-sprite batches on the Direct3D graphics' shared point buffer.
#include "window/GraphicsParticleDX.h"

#include "util/Vector3D.h"
#include "window/ColorBase.h"
#include "window/GraphicsWWinDX.h"
#include "window/ImageWinDX.h"

#include <algorithm>
#include <cstring>

namespace window {

namespace {

// Streams screen-space points through a vertex buffer shared with the owning graphics and draws
// them as Direct3D point lists. A batch runs begin, addParticle for its points, then draw: begin
// sets the device state and locks a first segment, addParticle writes into it, and a full segment
// is flushed and the next one locked. The start index m_next ties these steps together, as it
// places both the lock and the draw call. draw submits the partly filled segment and puts the
// vertex declaration back.
const D3DVERTEXELEMENT9 pointElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
    {0, 16, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    D3DDECL_END()};

// Four floats of position (16 bytes) and one 32-bit colour, matching the offsets 0 and 16 in the
// declaration.
const int pointBytes = 20;

// Render states take a DWORD, so a float is passed by its bit pattern, not converted: 1.0f becomes
// 0x3F800000.
DWORD floatBits(float value) {
    DWORD bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

GraphicsParticleDX::GraphicsParticleDX(GraphicsWWinDX* owner)
    : m_owner(owner), m_next(0), m_batchSize(0), m_capacity(0), m_segmentLength(0), m_added(0),
      m_writePosition(nullptr), m_declaration(nullptr), m_savedDeclaration(nullptr),
      m_needsRebuild(false), m_particleImage(nullptr), m_lockedBuffer(nullptr) {}

GraphicsParticleDX::~GraphicsParticleDX() {
    // A batch destroyed between begin and draw still holds the lock and the saved declaration.
    if (m_lockedBuffer)
        m_lockedBuffer->Unlock();
    if (m_savedDeclaration)
        m_savedDeclaration->Release();
    releaseResources();
    if (m_owner)
        m_owner->removeParticle(this);
    lang::safeRelease(m_particleImage);
}

bool GraphicsParticleDX::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "GraphicsParticleDX") == 0 ||
           GraphicsParticle::isInstanceOf(className);
}

void GraphicsParticleDX::releaseResources() {
    if (m_declaration)
        m_declaration->Release();
    m_declaration = nullptr;
}

void GraphicsParticleDX::begin(int count, float pointSize, ImageBase* image) {
    if (!m_owner || !m_owner->getDevice())
        return;
    IDirect3DDevice9* device = m_owner->getDevice();
    // The shared buffer holds 1000 points: a larger batch would write past it.
    int wanted = std::max(1, std::min(count, bufferPoints));
    // The capacity grows but does not shrink without a rebuild: after 200 points, a request for
    // 100 keeps 200. Releasing the declaration alone does not lead to a new one here;
    // m_needsRebuild does.
    if (m_capacity == 0 || m_capacity < wanted || m_needsRebuild) {
        m_capacity = wanted;
        m_batchSize = std::min(wanted, maxBatch);
        releaseResources();
        device->CreateVertexDeclaration(pointElements, &m_declaration);
        m_needsRebuild = false;
    }
    // The new reference is taken before the old one is dropped, since both may be the same image
    // and the old reference its last.
    if (image)
        image->addRef();
    lang::safeRelease(m_particleImage);
    m_particleImage = image;

    m_owner->beginScene();
    // GetVertexDeclaration hands out a reference, so one left from a begin without a draw has to
    // go first.
    if (m_savedDeclaration)
        m_savedDeclaration->Release();
    m_savedDeclaration = nullptr;
    device->GetVertexDeclaration(&m_savedDeclaration);
    device->SetVertexDeclaration(m_declaration);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_POINTSCALEENABLE, TRUE);
    device->SetRenderState(D3DRS_POINTSIZE, floatBits(pointSize));
    device->SetRenderState(D3DRS_POINTSCALE_A, floatBits(0.0f));
    device->SetRenderState(D3DRS_POINTSCALE_B, floatBits(0.0f));
    device->SetRenderState(D3DRS_POINTSCALE_C, floatBits(1.0f));
    // MODULATE2X doubles the product of texture and colour, so a channel of 128 leaves the texel
    // nearly as it is: 200 * 128 * 2 / 255 is about 200.
    device->SetTextureStageState(0, D3DTSS_COLOROP, image ? D3DTOP_MODULATE2X : D3DTOP_MODULATE);
    IDirect3DTexture9* texture = nullptr;
    if (image && image->isInstanceOf("ImageWinDX")) {
        auto* textured = static_cast<ImageWinDX*>(image);
        if (textured->makeTextures(device, m_owner, false))
            texture = textured->getTexture(0);
    }
    device->SetTexture(0, texture);
    IDirect3DVertexBuffer9* buffer = m_owner->getVertexBuffer(2, bufferPoints);
    device->SetStreamSource(0, buffer, 0, pointBytes);
    m_next = 0;
    RECT target;
    bool drawn, viewportChanged, clipped;
    m_owner->applyClip(0, 0, 800, 600, &target, &drawn, &viewportChanged, &clipped);
    lock();
}

// Locks the next stretch of the buffer and wraps at the capacity. If the capacity is 200 and the
// batch size 80, segments start at 0, 80 and 160 with lengths 80, 80 and 40, then again at 0.
void GraphicsParticleDX::lock() {
    if (m_next >= m_capacity)
        m_next = 0;
    m_segmentLength = std::min(m_capacity - m_next, m_batchSize);
    m_added = 0;
    m_writePosition = nullptr;
    IDirect3DVertexBuffer9* buffer = m_owner ? m_owner->getVertexBuffer(2, bufferPoints) : nullptr;
    if (!buffer || m_segmentLength <= 0)
        return;
    void* data = nullptr;
    // DISCARD at the start gives fresh memory, so there is no wait for points still being drawn.
    // NOOVERWRITE promises to leave earlier points alone, which holds because m_next moves past
    // each flushed segment.
    if (SUCCEEDED(buffer->Lock(m_next * pointBytes, m_segmentLength * pointBytes, &data,
                               m_next == 0 ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE)) &&
        data) {
        m_writePosition = static_cast<float*>(data);
        m_lockedBuffer = buffer;
    }
}

void GraphicsParticleDX::addParticle(const util::Vector3D& position, const ColorBase& color) {
    // Without a locked buffer the point is dropped.
    if (!m_writePosition)
        return;
    m_writePosition[0] = position.x;
    m_writePosition[1] = position.y;
    m_writePosition[2] = 0.0f;
    m_writePosition[3] = 1.0f;
    DWORD argb = color.value;
    std::memcpy(&m_writePosition[4], &argb, sizeof argb);
    m_writePosition += pointBytes / sizeof(float);
    // Flushing as soon as the segment is full keeps the write position inside the locked range.
    if (++m_added >= m_segmentLength) {
        flush(m_added);
        lock();
    }
}

void GraphicsParticleDX::flush(int count) {
    IDirect3DVertexBuffer9* buffer = m_lockedBuffer;
    // The buffer has to be unlocked before the device draws from it.
    if (buffer)
        buffer->Unlock();
    m_lockedBuffer = nullptr;
    m_writePosition = nullptr;
    if (!buffer || !m_owner)
        return;
    Graphics* scope = m_owner->create();
    if (scope) {
        IDirect3DDevice9* device = m_owner->getDevice();
        device->SetStreamSource(0, buffer, 0, pointBytes);
        if (FAILED(device->DrawPrimitive(D3DPT_POINTLIST, m_next, count)))
            OutputDebugStringA("Particle Sprite draw failed\n");
        scope->dispose();
        scope->release();
    }
    // Advanced only after the draw call, which needs the segment's first index.
    m_next += count;
}

void GraphicsParticleDX::draw() {
    if (m_added > 0) {
        flush(m_added);
    } else {
        // The segment was locked but got no point, so it is unlocked without a draw call.
        if (m_lockedBuffer)
            m_lockedBuffer->Unlock();
        m_lockedBuffer = nullptr;
        m_writePosition = nullptr;
    }
    m_added = 0;
    if (!m_owner || !m_owner->getDevice())
        return;
    IDirect3DDevice9* device = m_owner->getDevice();
    device->SetRenderState(D3DRS_POINTSPRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_POINTSCALEENABLE, FALSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    if (m_savedDeclaration) {
        device->SetVertexDeclaration(m_savedDeclaration);
        m_savedDeclaration->Release();
        m_savedDeclaration = nullptr;
    }
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    if (!m_owner->hasScissor())
        m_owner->restoreSavedViewport();
}

} // namespace window
