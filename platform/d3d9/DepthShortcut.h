// Leaves out the depth test where it cannot change a pixel. After a whole-buffer clear the
// device knows which depths the buffer may hold (kept to 0 and 1, which every path stores
// exactly); a draw at one of them whose comparison passes against every depth held needs no
// test. Its depth writes are kept as a record instead and written out (replayed depth-only) only
// when a later draw's comparison could tell the difference, or before another depth is written
// for real on top of them, so the buffer always reads as if every write had happened in order.
#pragma once

#include "platform/d3d9/DrawBatch.h"

#include <array>
#include <vector>

namespace d3d9gl {

// A depth write kept back: a draw's geometry written depth-only, or a clear of a rectangle.
struct DepthRecord {
    DrawRun run; // the draw, or (for a clear) its target alone
    bool clears = false;
    GLint box[4] = {}; // a clear's rectangle, GL's bottom-up x, y, w, h
    float z = 0.0f;    // a clear's depth
};

struct DepthFacts {
    bool known = false; // the depths the buffer may hold are those below
    bool holdsZero = false;
    bool holdsOne = false;
    std::vector<DepthRecord> records; // depth writes left out, in order
    bool recordsHoldZero = false;     // the depths the records write
    bool recordsHoldOne = false;
    // A whole-buffer clear kept back until a draw next attaches the buffer: a frame whose draws
    // never test depth or stencil never clears them, and a depth clear of a buffer with stencil
    // (which keeps the stencil bits of every pixel) is left out altogether.
    bool depthClearPending = false;
    float clearDepth = 1.0f;
    bool stencilClearPending = false;
    int clearStencil = 0;
};

class DepthShortcut {
public:
    // A clear of the depth to z; whole: it covered the whole buffer (owning thread).
    static void cleared(DepthStencilBuffer& depth, float z, bool whole);
    // Turns the depth test of a batched draw off where it cannot matter, keeping its writes as a
    // record (state changes accordingly); otherwise writes the records out first.
    static void shorten(DepthStencilBuffer& depth, DrawState* state, const RenderTargetPtr& target,
                        const BatchVertex* vertices, size_t count);
    // Writes the records out (before a draw that needs the buffer as it really is).
    static void materialise(DepthStencilBuffer& depth);
    // A clear of the depth to z in the rectangles (GL boxes) of target, short of the whole
    // buffer. True when it is kept back among the records (writes it covers forgotten); false
    // when it is to be made now (the records written out first where they must be).
    static bool clearedInPart(DepthStencilBuffer& depth, const RenderTargetPtr& target,
                              const std::vector<std::array<GLint, 4>>& boxes, float z);
    // Keeps a clear of the whole buffer back (its depths, its stencil or both).
    static void clearLater(DepthStencilBuffer& depth, bool clearsDepth, float z, bool clearsStencil,
                           int stencil);
    // Makes the clear kept back, into the bound framebuffer where the buffer is attached.
    static void makePendingClear(DepthStencilBuffer& depth);
    // A draw that tests and writes depth without this bookkeeping (the direct path).
    static void drawnDirectly(DepthStencilBuffer& depth, bool writes);
};

} // namespace d3d9gl
