// window::GraphicsParticleDX, the Direct3D form of a particle batch: points written straight into
// the owner's shared point buffer (1000 points) and drawn as point sprites in runs of at most 500,
// each run appended behind the last so that the driver need not wait for earlier runs.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "window/GraphicsParticle.h"

namespace window {

class GraphicsWWinDX;

class GraphicsParticleDX : public GraphicsParticle {
public:
    // Points the shared buffer holds, and points drawn by one call at most.
    static constexpr int bufferPoints = 1000;
    static constexpr int maxBatch = 500;

    explicit GraphicsParticleDX(GraphicsWWinDX* owner);
    ~GraphicsParticleDX() override;
    GraphicsParticleDX(const GraphicsParticleDX&) = delete;
    GraphicsParticleDX& operator=(const GraphicsParticleDX&) = delete;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "GraphicsParticleDX"; }

    void begin(int count, float pointSize, ImageBase* image) override;
    void addParticle(const util::Vector3D& position, const ColorBase& color) override;
    void draw() override;
    void releaseResources() override;

    // The owner goes: the batch can no longer draw.
    void detach() { m_owner = nullptr; }
    // After a device reset the next begin makes the declaration again.
    void markForRebuild() { m_needsRebuild = true; }

    GraphicsWWinDX* getOwner() const { return m_owner; }
    int getCapacity() const { return m_capacity; }
    int getBatchSize() const { return m_batchSize; }
    IDirect3DVertexDeclaration9* getDeclaration() const { return m_declaration; }

private:
    void flush(int count);
    void lock();

    GraphicsWWinDX* m_owner; // no reference
    int m_next;
    int m_batchSize;
    int m_capacity;
    int m_segmentLength;
    int m_added;
    float* m_writePosition;
    IDirect3DVertexDeclaration9* m_declaration;
    IDirect3DVertexDeclaration9* m_savedDeclaration;
    bool m_needsRebuild;
    ImageBase* m_particleImage; // one reference
    IDirect3DVertexBuffer9* m_lockedBuffer;
};

} // namespace window
