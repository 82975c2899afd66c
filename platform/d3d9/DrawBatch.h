// Draws collected until something would tell them apart: consecutive draws with the same target,
// program, texture array and render states become one vertex upload and one draw call. The batch
// is flushed when a draw brings other states, and before anything else touches GL (clears,
// presents, back-buffer reads and writes, texture uploads), so every draw keeps its place and
// its result. One batch serves every device: there is one context.
#pragma once

#include "platform/d3d9/ProgramCache.h"
#include "platform/d3d9/RenderTarget.h"

#include <cstdint>
#include <vector>

namespace d3d9gl {

// One vertex as the batch uploads it: position as given, colour as 0xAARRGGBB, texture
// coordinates and the texture's layer in its array.
struct BatchVertex {
    float x, y, z, w;
    uint32_t color;
    float u, v;
    float layer;
};

// Every GL state a draw depends on, zero-filled before it is set so that two compare by bytes.
struct DrawState {
    const RenderTarget* target;
    const DepthStencilBuffer* depth; // attached buffer, or null
    GLint viewport[4];               // GL's bottom-up x, y, w, h
    float viewportUniform[4];        // Direct3D's viewport with the edge bias
    int32_t scissorOn;
    GLint scissor[4];
    int32_t blendOn;
    GLenum blendSource, blendDest, blendEquation;
    int32_t colorWrites;
    int32_t depthOn;
    GLenum depthFunc;
    int32_t depthWrite;
    int32_t stencilOn;
    GLenum stencilFunc;
    GLint stencilRef;
    GLuint stencilMask;
    GLenum stencilFail, stencilDepthFail, stencilPass;
    GLuint stencilWriteMask;
    int32_t cullOn;
    GLenum cullFace;
    float pointSize;
    GLint minFilter, magFilter, wrapS, wrapT;
    FragmentKey fragment;
    float alphaRef;
    GLuint textureArray; // or the plain 2D texture of an atlas page (fragment.plainTexture)
    GLenum mode;
};

// Draws of one state: their vertices and the runs (first, count) they are drawn in.
struct DrawRun {
    DrawState state;
    RenderTargetPtr target;
    std::vector<BatchVertex> vertices;
    std::vector<GLint> firsts;
    std::vector<GLsizei> counts;

    // Appends one primitive run; lists run on from the run before.
    void append(const BatchVertex* added, size_t count);
    void clear();
};

// Sets the fixed-function part of state (everything but program, texture and vertices).
void applyFixedState(const DrawState& state);
// Binds the shared framebuffer with target and depth attached; false when it is incomplete.
bool bindDrawTarget(RenderTarget& target, DepthStencilBuffer* depth);

class DrawBatch {
public:
    static DrawBatch& instance();

    // Appends count vertices drawn as one primitive run of state.mode (owning thread). Flushes
    // first when state differs from the pending draws'.
    void add(const DrawState& state, const RenderTargetPtr& target, const DepthStencilPtr& depth,
             const BatchVertex* vertices, size_t count);
    // Issues the pending draws (owning thread); nothing when none wait.
    void flush();
    // Whether a pending draw samples this layer of this array texture.
    bool samples(GLuint array, int layer) const;
    // Issues draws at once, with depth attached (owning thread), as a flush issues its own.
    void issue(const DrawRun& run, DepthStencilBuffer* depth);
    // Draw calls issued so far, for tests that check that draws really are combined.
    uint64_t drawCalls() const { return m_drawCalls; }

private:
    DrawBatch() = default;
    bool ensureObjects();

    DrawRun m_run;
    DepthStencilPtr m_depth;
    std::vector<bool> m_layers; // of the pending texture array, sampled by the pending draws
    GLuint m_vertexArray = 0;
    GLuint m_buffer = 0;
    GLuint m_sampler = 0;
    uint64_t m_drawCalls = 0;
};

} // namespace d3d9gl
