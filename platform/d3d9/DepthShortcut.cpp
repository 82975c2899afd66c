// The depths a buffer may hold, and the depth writes kept back.
#include "platform/d3d9/DepthShortcut.h"

#include <algorithm>
#include <cstring>

namespace d3d9gl {

namespace {

// Facts are made on first use and start with known false, so a buffer that has had no whole clear
// to 0 or 1 gets its draws tested as usual.
DepthFacts& factsOf(DepthStencilBuffer& depth) {
    if (!depth.facts)
        depth.facts = std::make_shared<DepthFacts>();
    return *depth.facts;
}

// Other depths, such as 0.5, are rounded to the buffer's bits, so comparing them here as floats
// could give another answer than the comparison with the stored value.
bool exact(float z) {
    return z == 0.0f || z == 1.0f;
}

// z is the incoming depth and held the one in the buffer, in the order GL compares them: GL_LESS
// with z 0 and held 1 passes. GL_ALWAYS, like any value not listed, falls to the default.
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

// Depths are only ever added here, even when a draw may have overwritten the last pixel of another
// depth. The set can thus be too large but not too small, which at worst keeps a test that was not
// needed.
void hold(DepthFacts& facts, float z) {
    facts.holdsZero = facts.holdsZero || z == 0.0f;
    facts.holdsOne = facts.holdsOne || z == 1.0f;
}

// Records past this many vertices are written out: a table painted part by part forever
// would otherwise keep every part's writes.
const size_t MostRecordedVertices = 1 << 16;

// Both boxes are x, y, width, height and shared edges count as inside: {10, 10, 20, 20} lies
// within {0, 0, 30, 30}, since 10 + 20 does not pass 30.
bool within(const GLint (&inner)[4], const GLint (&outer)[4]) {
    return inner[0] >= outer[0] && inner[1] >= outer[1] &&
           inner[0] + inner[2] <= outer[0] + outer[2] && inner[1] + inner[3] <= outer[1] + outer[3];
}

// The rectangle a record can write in: a clear's own, else the draw's viewport, narrowed by its
// scissor rectangle when the test is on.
void reach(const DepthRecord& record, GLint (&out)[4]) {
    const DrawState& state = record.run.state;
    const GLint* box = record.clears ? record.box : state.viewport;
    std::copy(box, box + 4, out);
    if (record.clears || !state.scissorOn)
        return;
    // Intersects two boxes by their edges. A viewport {0, 0, 100, 100} with a scissor {90, 20, 50,
    // 30} gives left 90, right 100, bottom 20, top 50, so out becomes {90, 20, 10, 30}. Boxes that
    // do not meet would give a negative size, which is raised to 0.
    GLint left = std::max(out[0], state.scissor[0]);
    GLint bottom = std::max(out[1], state.scissor[1]);
    GLint right = std::min(out[0] + out[2], state.scissor[0] + state.scissor[2]);
    GLint top = std::min(out[1] + out[3], state.scissor[1] + state.scissor[3]);
    out[0] = left;
    out[1] = bottom;
    out[2] = std::max(0, right - left);
    out[3] = std::max(0, top - bottom);
}

// Forgets a draw's writes that a later record repeats exactly (same state, same vertices): the
// later one writes the same depth over the same pixels, as a table drawn again each frame does.
void forgetRepeated(DepthFacts& facts) {
    // Cheap comparisons come first. The vertex sizes must be found equal before the last memcmp,
    // which reads as many bytes from b as a holds.
    auto same = [](const DepthRecord& a, const DepthRecord& b) {
        return !a.clears && !b.clears && a.run.target == b.run.target &&
               a.run.vertices.size() == b.run.vertices.size() && a.run.firsts == b.run.firsts &&
               a.run.counts == b.run.counts &&
               std::memcmp(&a.run.state, &b.run.state, sizeof a.run.state) == 0 &&
               std::memcmp(a.run.vertices.data(), b.run.vertices.data(),
                           a.run.vertices.size() * sizeof(BatchVertex)) == 0;
    };
    std::vector<DepthRecord> kept;
    for (size_t i = 0; i < facts.records.size(); ++i) {
        bool repeated = false;
        for (size_t j = i + 1; j < facts.records.size() && !repeated; ++j)
            repeated = same(facts.records[i], facts.records[j]);
        // Moving the record out is harmless to the search: the inner loop looks only at records
        // after i, so an emptied one is not compared again. The order of those kept is unchanged,
        // which the replay relies on.
        if (!repeated)
            kept.push_back(std::move(facts.records[i]));
    }
    facts.records.swap(kept);
}

// A clear has no vertices but counts as one, so a long run of clears also reaches the limit.
size_t recordedVertices(const DepthFacts& facts) {
    size_t total = 0;
    for (const DepthRecord& record : facts.records)
        total += record.clears ? 1 : record.run.vertices.size();
    return total;
}

// The record of a draw's writes: its geometry where it was drawn, writing depth only.
DrawState writesOnly(const DrawState& state) {
    // What places the geometry, such as viewport and scissor, is kept from the draw. All that only
    // matters to colour or stencil is set to fixed values, so draws that differ in texture or
    // blending alone compare equal by memcmp and can share one record.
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
    // The record is made only once the real comparison is known to pass everywhere, so the replay
    // may write without comparing.
    replay.depthFunc = GL_ALWAYS;
    replay.depthWrite = 1;
    return replay;
}

} // namespace

void DepthShortcut::cleared(DepthStencilBuffer& depth, float z, bool whole) {
    DepthFacts& facts = factsOf(depth);
    if (whole) {
        // A whole clear overwrites every recorded write, so the records are dropped unwritten. The
        // clear booked by clearLater is carried over, or resetting the facts would lose it.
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
    // The caller's clear reaches only part of the buffer, so earlier writes must be in place
    // before it; replayed afterwards they would cover it.
    materialise(depth);
    if (facts.known && exact(z))
        hold(facts, z);
    else
        facts.known = false;
}

bool DepthShortcut::clearedInPart(DepthStencilBuffer& depth, const RenderTargetPtr& target,
                                  const std::vector<std::array<GLint, 4>>& boxes, float z) {
    DepthFacts& facts = factsOf(depth);
    // Without known depths, an exact z or earlier records there is nothing to gain from keeping
    // the clear back, so it is handled as an ordinary partial clear.
    if (!facts.known || !exact(z) || facts.records.empty() || boxes.empty()) {
        cleared(depth, z, false);
        return false;
    }
    // Writes the clear covers whole are forgotten: the clear overwrites them anyway.
    auto covered = [&](const DepthRecord& record) {
        GLint area[4];
        reach(record, area);
        // One box alone must hold the whole area. A draw covered only by two boxes together stays
        // recorded, which costs a replay but changes no pixel.
        for (const auto& box : boxes) {
            const GLint clearBox[4] = {box[0], box[1], box[2], box[3]};
            if (within(area, clearBox))
                return true;
        }
        return false;
    };
    facts.records.erase(std::remove_if(facts.records.begin(), facts.records.end(), covered),
                        facts.records.end());
    forgetRepeated(facts);
    facts.recordsHoldZero = facts.recordsHoldOne = false;
    for (const DepthRecord& record : facts.records) {
        float held = record.clears ? record.z : record.run.vertices.front().z;
        facts.recordsHoldZero = facts.recordsHoldZero || held == 0.0f;
        facts.recordsHoldOne = facts.recordsHoldOne || held == 1.0f;
    }
    // Nothing is left that the clear would have to follow, so the caller can make it at once.
    if (facts.records.empty()) {
        hold(facts, z);
        return false;
    }
    for (const auto& box : boxes) {
        facts.records.emplace_back();
        DepthRecord& record = facts.records.back();
        record.clears = true;
        record.run.target = target;
        std::copy(box.begin(), box.end(), record.box);
        record.z = z;
    }
    hold(facts, z);
    facts.recordsHoldZero = facts.recordsHoldZero || z == 0.0f;
    facts.recordsHoldOne = facts.recordsHoldOne || z == 1.0f;
    return true;
}

// Only books the GL clear; which depths the buffer then holds is told through cleared. Depth and
// stencil are booked apart, and a second booking replaces the value of the first.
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
        // glClear obeys the write masks and the scissor rectangle, so the masks are opened here
        // and the scissor test is turned off below; otherwise part of the buffer would keep its
        // old contents.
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
    // The list is taken out before the replay, so the facts already show no records while the
    // draws are issued.
    std::vector<DepthRecord> records;
    records.swap(facts.records);
    facts.recordsHoldZero = facts.recordsHoldOne = false;
    for (const DepthRecord& record : records) {
        if (!record.clears) {
            DrawBatch::instance().issue(record.run, &depth);
            continue;
        }
        // A clear needs its target bound with this depth buffer attached, since glClear works on
        // the bound framebuffer. When that cannot be done, the record is skipped and the rest go
        // on.
        if (!record.run.target || !record.run.target->ensure() ||
            !bindDrawTarget(*record.run.target, &depth))
            continue;
        gl.Enable(GL_SCISSOR_TEST);
        gl.Scissor(record.box[0], record.box[1], record.box[2], record.box[3]);
        gl.DepthMask(GL_TRUE);
        gl.ClearDepth(record.z);
        gl.Clear(GL_DEPTH_BUFFER_BIT);
    }
}

// Such a draw compares with the real contents, so the records go out even if it writes nothing. If
// it writes, its depths are not seen here and the buffer counts as unknown until the next whole
// clear.
void DepthShortcut::drawnDirectly(DepthStencilBuffer& depth, bool writes) {
    materialise(depth);
    if (writes)
        factsOf(depth).known = false;
}

void DepthShortcut::shorten(DepthStencilBuffer& depth, DrawState* state,
                            const RenderTargetPtr& target, const BatchVertex* vertices,
                            size_t count) {
    DepthFacts& facts = factsOf(depth);
    // The draw is level when all its vertices share one depth of exactly 0 or 1. A draw without
    // vertices counts as not level.
    float z = count ? vertices[0].z : 0.0f;
    bool level = count > 0 && exact(z);
    for (size_t i = 1; i < count && level; ++i)
        level = vertices[i].z == z;
    bool trivial = facts.known && level;
    // The comparison must pass against each depth that may be held. After a clear to 1, a
    // GL_LEQUAL draw at 0 passes and adds 0 to the set; a following one at 1 fails against 0 and
    // needs the real test.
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
    // The test passes everywhere and nothing is written, so the draw leaves no trace in the depth
    // buffer and needs no record.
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
        // z is 0 or 1 here, so the other depth is the one not equal to it. Records of the same
        // depth may wait: replayed later, they write the value this draw wrote.
        bool recordsOfOtherDepth = z == 0.0f ? facts.recordsHoldOne : facts.recordsHoldZero;
        if (recordsOfOtherDepth)
            materialise(depth);
        return;
    }
    // Dropping repeats is tried first, as it may make enough room without any GL work. With 65000
    // vertices recorded, a draw of 600 passes the limit of 65536; only if it still does after that
    // are the records written out.
    if (recordedVertices(facts) + count > MostRecordedVertices)
        forgetRepeated(facts);
    if (recordedVertices(facts) + count > MostRecordedVertices)
        materialise(depth);
    DrawState replay = writesOnly(*state);
    // Only the last record is joined, as adding to an earlier one would move this draw before
    // others that came between.
    if (facts.records.empty() || facts.records.back().clears ||
        std::memcmp(&facts.records.back().run.state, &replay, sizeof replay) != 0 ||
        facts.records.back().run.target != target) {
        facts.records.emplace_back();
        facts.records.back().run.state = replay;
        facts.records.back().run.target = target;
    }
    facts.records.back().run.append(vertices, count);
    facts.recordsHoldZero = facts.recordsHoldZero || z == 0.0f;
    facts.recordsHoldOne = facts.recordsHoldOne || z == 1.0f;
    // With its test off GL writes no depth either, so from here on the record alone stands for
    // this draw's depth.
    state->depthOn = 0;
    state->depthFunc = 0;
    state->depthWrite = 0;
}

} // namespace d3d9gl
