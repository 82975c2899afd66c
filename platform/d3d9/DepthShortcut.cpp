// The depths a buffer may hold, and the depth writes kept back.
#include "platform/d3d9/DepthShortcut.h"

#include <cstring>

namespace d3d9gl {

namespace {

DepthFacts& factsOf(DepthStencilBuffer& depth) {
    if (!depth.facts)
        depth.facts = std::make_shared<DepthFacts>();
    return *depth.facts;
}

bool exact(float z) {
    return z == 0.0f || z == 1.0f;
}

bool passes(GLenum function, float z, float held) {
    switch (function) {
    case GL_NEVER:
        return false;
    case GL_LESS:
        return z < held;
    case GL_EQUAL:
        return z == held;
    case GL_LEQUAL:
        return z <= held;
    case GL_GREATER:
        return z > held;
    case GL_NOTEQUAL:
        return z != held;
    case GL_GEQUAL:
        return z >= held;
    default:
        return true;
    }
}

void hold(DepthFacts& facts, float z) {
    facts.holdsZero = facts.holdsZero || z == 0.0f;
    facts.holdsOne = facts.holdsOne || z == 1.0f;
}

// The record of a draw's writes: its geometry where it was drawn, writing depth only.
DrawState writesOnly(const DrawState& state) {
    DrawState replay = state;
    std::memset(&replay.fragment, 0, sizeof replay.fragment);
    replay.alphaRef = 0.0f;
    replay.textureArray = 0;
    replay.minFilter = replay.magFilter = replay.wrapS = replay.wrapT = 0;
    replay.colorWrites = 0;
    replay.blendOn = 0;
    replay.blendSource = replay.blendDest = replay.blendEquation = 0;
    replay.stencilOn = 0;
    replay.stencilFunc = replay.stencilFail = replay.stencilDepthFail = replay.stencilPass = 0;
    replay.stencilRef = 0;
    replay.stencilMask = replay.stencilWriteMask = 0;
    replay.depthOn = 1;
    replay.depthFunc = GL_ALWAYS;
    replay.depthWrite = 1;
    return replay;
}

} // namespace

void DepthShortcut::cleared(DepthStencilBuffer& depth, float z, bool whole) {
    DepthFacts& facts = factsOf(depth);
    if (whole) {
        DepthFacts fresh;
        fresh.depthClearPending = facts.depthClearPending;
        fresh.clearDepth = facts.clearDepth;
        fresh.stencilClearPending = facts.stencilClearPending;
        fresh.clearStencil = facts.clearStencil;
        facts = fresh;
        facts.known = exact(z);
        hold(facts, z);
        return;
    }
    materialise(depth);
    if (facts.known && exact(z))
        hold(facts, z);
    else
        facts.known = false;
}

void DepthShortcut::clearLater(DepthStencilBuffer& depth, bool clearsDepth, float z,
                               bool clearsStencil, int stencil) {
    DepthFacts& facts = factsOf(depth);
    if (clearsDepth) {
        facts.depthClearPending = true;
        facts.clearDepth = z;
    }
    if (clearsStencil && depth.hasStencil()) {
        facts.stencilClearPending = true;
        facts.clearStencil = stencil;
    }
}

void DepthShortcut::makePendingClear(DepthStencilBuffer& depth) {
    if (!depth.facts || (!depth.facts->depthClearPending && !depth.facts->stencilClearPending))
        return;
    DepthFacts& facts = *depth.facts;
    GLbitfield bits = 0;
    if (facts.depthClearPending) {
        bits |= GL_DEPTH_BUFFER_BIT;
        gl.DepthMask(GL_TRUE);
        gl.ClearDepth(facts.clearDepth);
    }
    if (facts.stencilClearPending) {
        bits |= GL_STENCIL_BUFFER_BIT;
        gl.StencilMask(0xFF);
        gl.ClearStencil(facts.clearStencil);
    }
    facts.depthClearPending = facts.stencilClearPending = false;
    gl.Disable(GL_SCISSOR_TEST);
    gl.Clear(bits);
}

void DepthShortcut::materialise(DepthStencilBuffer& depth) {
    DepthFacts& facts = factsOf(depth);
    if (facts.records.empty())
        return;
    // The draws still waiting come first, as they were made before this.
    DrawBatch::instance().flush();
    std::vector<DrawRun> records;
    records.swap(facts.records);
    facts.recordsHoldZero = facts.recordsHoldOne = false;
    for (const DrawRun& record : records)
        DrawBatch::instance().issue(record, &depth);
}

void DepthShortcut::drawnDirectly(DepthStencilBuffer& depth, bool writes) {
    materialise(depth);
    if (writes)
        factsOf(depth).known = false;
}

void DepthShortcut::shorten(DepthStencilBuffer& depth, DrawState* state,
                            const RenderTargetPtr& target, const BatchVertex* vertices,
                            size_t count) {
    DepthFacts& facts = factsOf(depth);
    float z = count ? vertices[0].z : 0.0f;
    bool level = count > 0 && exact(z);
    for (size_t i = 1; i < count && level; ++i)
        level = vertices[i].z == z;
    bool trivial = facts.known && level;
    if (trivial && facts.holdsZero)
        trivial = passes(state->depthFunc, z, 0.0f);
    if (trivial && facts.holdsOne)
        trivial = passes(state->depthFunc, z, 1.0f);
    if (!trivial) {
        // The comparison may tell depths apart: the buffer must hold what was written.
        materialise(depth);
        if (state->depthWrite) {
            facts.known = facts.known && level;
            if (facts.known)
                hold(facts, z);
        }
        return;
    }
    if (!state->depthWrite) {
        state->depthOn = 0;
        state->depthFunc = 0;
        return;
    }
    hold(facts, z);
    // Pixels a fragment program may discard, or a stencil test reject, cannot be replayed: such a
    // draw keeps its test (it passes anyway) and writes for real, after any record of another
    // depth so that the later write stays on top.
    if (state->fragment.alphaCompare != 0 || state->stencilOn) {
        bool recordsOfOtherDepth = z == 0.0f ? facts.recordsHoldOne : facts.recordsHoldZero;
        if (recordsOfOtherDepth)
            materialise(depth);
        return;
    }
    DrawState replay = writesOnly(*state);
    if (facts.records.empty() ||
        std::memcmp(&facts.records.back().state, &replay, sizeof replay) != 0 ||
        facts.records.back().target != target) {
        facts.records.emplace_back();
        facts.records.back().state = replay;
        facts.records.back().target = target;
    }
    facts.records.back().append(vertices, count);
    facts.recordsHoldZero = facts.recordsHoldZero || z == 0.0f;
    facts.recordsHoldOne = facts.recordsHoldOne || z == 1.0f;
    state->depthOn = 0;
    state->depthFunc = 0;
    state->depthWrite = 0;
}

} // namespace d3d9gl
