// The batch of pending draws and the GL state both drawing paths set.
#include "platform/d3d9/DrawBatch.h"

#include "platform/d3d9/DepthShortcut.h"
#include "platform/d3d9/GlRuntime.h"

#include <cstddef>
#include <cstring>

namespace d3d9gl {

namespace {

// The framebuffer every draw goes through, with the attachments it has now.
struct TargetBinding {
    GLuint framebuffer = 0;
    // Kept for comparing addresses only; nothing is read through it, so it may outlive the target
    // it names.
    const RenderTarget* colour = nullptr;
    // Compared along with the address, because a target can have a different texture while its
    // address stays the same.
    GLuint colourTexture = 0;
    const DepthStencilBuffer* depth = nullptr;
    GLuint depthBuffer = 0;
};

// Allocated once and never deleted, so no destructor runs at exit. Every call of bindDrawTarget
// shares it.
TargetBinding& binding() {
    static TargetBinding* shared = new TargetBinding();
    return *shared;
}

// Lists may run on from one draw to the next; strips, fans and loops start afresh.
bool joinable(GLenum mode) {
    // Two triangle lists of 3 vertices make one draw of 6. Two strips of 4 joined into 8 would
    // draw 6 triangles instead of 4, the extra two bridging the gap.
    return mode == GL_POINTS || mode == GL_LINES || mode == GL_TRIANGLES;
}

} // namespace

// Binds the one shared framebuffer and changes only the attachments that differ from the last
// call. The target's texture must exist already, which issue sees to by calling ensure first. On
// false nothing may be drawn.
bool bindDrawTarget(RenderTarget& target, DepthStencilBuffer* depth) {
    TargetBinding& shared = binding();
    if (!shared.framebuffer)
        gl.GenFramebuffers(1, &shared.framebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, shared.framebuffer);
    if (shared.colour != &target || shared.colourTexture != target.texture()) {
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                target.texture(), 0);
        shared.colour = &target;
        shared.colourTexture = target.texture();
    }
    // A depth buffer's storage is made when first attached: a stage that never tests depth for
    // real never pays for clearing one.
    if (depth && !depth->ensure())
        return false;
    GLuint depthName = depth ? depth->renderbuffer() : 0;
    if (shared.depth != depth || shared.depthBuffer != depthName) {
        // Detaching the combined point clears depth and stencil together. Without it, going from a
        // buffer with stencil to one with depth alone would leave the old stencil attached.
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        if (depth)
            gl.FramebufferRenderbuffer(GL_FRAMEBUFFER,
                                       depth->hasStencil() ? GL_DEPTH_STENCIL_ATTACHMENT
                                                           : GL_DEPTH_ATTACHMENT,
                                       GL_RENDERBUFFER, depthName);
        shared.depth = depth;
        shared.depthBuffer = depthName;
    }
    // Asked once both attachments are settled, and before the pending clear, which needs a usable
    // framebuffer.
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return false;
    // A clear kept back comes before anything drawn with the buffer.
    if (depth)
        DepthShortcut::makePendingClear(*depth);
    return true;
}

// Sets each switch on or off for every draw, so nothing left by earlier GL calls decides the
// result. The values go to GL as they are, so the state must already hold GL enums. Details of a
// disabled feature are left alone, as GL ignores them.
void applyFixedState(const DrawState& state) {
    gl.Viewport(state.viewport[0], state.viewport[1], state.viewport[2], state.viewport[3]);
    gl.DepthRange(0.0, 1.0);
    if (state.scissorOn) {
        gl.Enable(GL_SCISSOR_TEST);
        gl.Scissor(state.scissor[0], state.scissor[1], state.scissor[2], state.scissor[3]);
    } else {
        gl.Disable(GL_SCISSOR_TEST);
    }
    if (state.blendOn) {
        gl.Enable(GL_BLEND);
        gl.BlendFunc(state.blendSource, state.blendDest);
        gl.BlendEquation(state.blendEquation);
    } else {
        gl.Disable(GL_BLEND);
    }
    DWORD writes = state.colorWrites;
    // Bits 1, 2, 4 and 8 stand for red, green, blue and alpha: a value of 7 writes the colour and
    // keeps the alpha already there.
    gl.ColorMask((writes & 1) != 0, (writes & 2) != 0, (writes & 4) != 0, (writes & 8) != 0);
    if (state.depthOn) {
        gl.Enable(GL_DEPTH_TEST);
        gl.DepthFunc(state.depthFunc);
        gl.DepthMask(state.depthWrite ? GL_TRUE : GL_FALSE);
    } else {
        // The depth mask needs no change here: GL writes no depth while the test is disabled.
        gl.Disable(GL_DEPTH_TEST);
    }
    if (state.stencilOn) {
        gl.Enable(GL_STENCIL_TEST);
        gl.StencilFunc(state.stencilFunc, state.stencilRef, state.stencilMask);
        gl.StencilOp(state.stencilFail, state.stencilDepthFail, state.stencilPass);
        gl.StencilMask(state.stencilWriteMask);
    } else {
        gl.Disable(GL_STENCIL_TEST);
    }
    // Screen space is top-down here and bottom-up in GL, which swaps the winding.
    if (state.cullOn) {
        gl.Enable(GL_CULL_FACE);
        gl.FrontFace(GL_CCW);
        gl.CullFace(state.cullFace);
    } else {
        gl.Disable(GL_CULL_FACE);
    }
    // Without this GL ignores the point size the vertex shader writes.
    gl.Enable(GL_PROGRAM_POINT_SIZE);
}

DrawBatch& DrawBatch::instance() {
    static DrawBatch* batch = new DrawBatch(); // lives as long as the context
    return *batch;
}

// The vertex array's name doubles as the flag that all three objects exist. The buffer must be
// bound before the attribute pointers are set, since the vertex array records the buffer bound at
// that moment.
bool DrawBatch::ensureObjects() {
    if (m_vertexArray)
        return true;
    gl.GenVertexArrays(1, &m_vertexArray);
    gl.GenBuffers(1, &m_buffer);
    gl.GenSamplers(1, &m_sampler);
    gl.BindVertexArray(m_vertexArray);
    gl.BindBuffer(GL_ARRAY_BUFFER, m_buffer);
    const GLsizei stride = sizeof(BatchVertex);
    // With a buffer bound, GL reads this pointer argument as a byte offset into it.
    auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(BatchVertex, x)));
    gl.EnableVertexAttribArray(1);
    // GL_BGRA takes the four bytes in the order blue, green, red, alpha, and GL demands
    // normalising with it, so a byte of 255 arrives as 1.0.
    gl.VertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                           at(offsetof(BatchVertex, color)));
    gl.EnableVertexAttribArray(2);
    gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(BatchVertex, u)));
    gl.EnableVertexAttribArray(3);
    gl.VertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, at(offsetof(BatchVertex, layer)));
    return true;
}

// Triangle lists of 3 and then 6 vertices give firsts {0} and counts {9}; strips of 4 and 4 give
// firsts {0, 4} and counts {4, 4}. The two vectors keep equal length, as MultiDrawArrays needs.
void DrawRun::append(const BatchVertex* added, size_t count) {
    // Taken before the insert, while the size is still the index of the first new vertex.
    GLint first = static_cast<GLint>(vertices.size());
    vertices.insert(vertices.end(), added, added + count);
    if (!counts.empty() && joinable(state.mode)) {
        counts.back() += static_cast<GLsizei>(count);
    } else {
        firsts.push_back(first);
        counts.push_back(static_cast<GLsizei>(count));
    }
}

// The state stays behind, which is harmless: add overwrites it when the run has no vertices.
void DrawRun::clear() {
    vertices.clear();
    firsts.clear();
    counts.clear();
    target.reset();
}

void DrawBatch::add(const DrawState& state, const RenderTargetPtr& target,
                    const DepthStencilPtr& depth, const BatchVertex* vertices, size_t count) {
    // Also protects the read of the first vertex below.
    if (count == 0)
        return;
    // Compares raw bytes, so padding counts as well: states that differ only there ask for a flush
    // they don't need.
    if (!m_run.vertices.empty() && std::memcmp(&state, &m_run.state, sizeof state) != 0)
        flush();
    if (m_run.vertices.empty()) {
        m_run.state = state;
        m_run.target = target;
        m_depth = depth;
    }
    if (state.fragment.textured) {
        // Only the first vertex is looked at, so the vertices of one call must share a layer.
        // Layer 5 grows the list to 6 entries.
        size_t layer = static_cast<size_t>(vertices[0].layer);
        if (m_layers.size() <= layer)
            m_layers.resize(layer + 1, false);
        m_layers[layer] = true;
    }
    m_run.append(vertices, count);
}

// True only while waiting vertices sample that layer of that texture. The negative test comes
// before the cast, which would turn -1 into a huge index.
bool DrawBatch::samples(GLuint array, int layer) const {
    return !m_run.vertices.empty() && m_run.state.fragment.textured &&
           m_run.state.textureArray == array && layer >= 0 && size_t(layer) < m_layers.size() &&
           m_layers[size_t(layer)];
}

void DrawBatch::flush() {
    // Only the owning thread draws; the draws wait for it (their targets kept alive).
    if (m_run.vertices.empty() || !GlRuntime::instance().onOwnerThread())
        return;
    // Runs before the resets, as m_depth keeps the buffer behind the raw pointer alive. The run is
    // emptied even when issue gives up early, so a draw that can't be made is dropped, not
    // retried.
    issue(m_run, m_depth.get());
    m_run.clear();
    m_depth.reset();
    m_layers.clear();
}

void DrawBatch::issue(const DrawRun& run, DepthStencilBuffer* depth) {
    const DrawState& state = run.state;
    // The order matters: the target is ensured before bindDrawTarget attaches its texture.
    if (run.vertices.empty() || !run.target || !run.target->ensure() || !ensureObjects() ||
        !bindDrawTarget(*run.target, depth))
        return;
    const SpecialisedProgram* program = ProgramCache::instance().program(state.fragment);
    if (!program)
        return;
    // Follows bindDrawTarget, so the draw's own state is set after a pending clear has been made.
    applyFixedState(state);
    // Must precede the uniforms, which GL sets on the program in use.
    gl.UseProgram(program->program);
    gl.Uniform4f(program->viewport, state.viewportUniform[0], state.viewportUniform[1],
                 state.viewportUniform[2], state.viewportUniform[3]);
    gl.Uniform1f(program->pointSize, state.pointSize);
    gl.Uniform1f(program->alphaRef, state.alphaRef);
    if (state.fragment.textured) {
        gl.ActiveTexture(GL_TEXTURE0);
        gl.BindTexture(state.fragment.plainTexture ? GL_TEXTURE_2D : GL_TEXTURE_2D_ARRAY,
                       state.textureArray);
        gl.BindSampler(0, m_sampler);
        // The sampler object overrides the texture's own filter and wrap settings. All batches
        // share it, so they are set each time.
        gl.SamplerParameteri(m_sampler, GL_TEXTURE_MAG_FILTER, state.magFilter);
        gl.SamplerParameteri(m_sampler, GL_TEXTURE_MIN_FILTER, state.minFilter);
        gl.SamplerParameteri(m_sampler, GL_TEXTURE_WRAP_S, state.wrapS);
        gl.SamplerParameteri(m_sampler, GL_TEXTURE_WRAP_T, state.wrapT);
    }
    gl.BindVertexArray(m_vertexArray);
    gl.BindBuffer(GL_ARRAY_BUFFER, m_buffer);
    // Replaces the whole storage, so draws GL has not finished keep the data they were given.
    gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(run.vertices.size() * sizeof(BatchVertex)),
                  run.vertices.data(), GL_STREAM_DRAW);
    if (run.counts.size() == 1)
        gl.DrawArrays(state.mode, run.firsts[0], run.counts[0]);
    else
        gl.MultiDrawArrays(state.mode, run.firsts.data(), run.counts.data(),
                           static_cast<GLsizei>(run.counts.size()));
    // Counts issued runs: a MultiDrawArrays of several pieces adds one, an early return none.
    ++m_drawCalls;
}

} // namespace d3d9gl
