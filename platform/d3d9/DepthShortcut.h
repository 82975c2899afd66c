// Leaves out the depth test where it cannot change a pixel. After a whole-buffer clear the
// device knows which depths the buffer may hold (kept to 0 and 1, which every path stores
// exactly); a draw at one of them whose comparison passes against every depth held needs no
// test. Its depth writes are kept as a record instead and written out (replayed depth-only) only
// when a later draw's comparison could tell the difference, or before another depth is written
// for real on top of them, so the buffer always reads as if every write had happened in order.
#pragma once

#include "platform/d3d9/DrawBatch.h"

#include <vector>

namespace d3d9gl {

struct DepthFacts {
    bool known = false; // the depths the buffer may hold are those below
    bool holdsZero = false;
    bool holdsOne = false;
    std::vector<DrawRun> records; // depth writes left out, in order
    bool recordsHoldZero = false; // the depths the records write
    bool recordsHoldOne = false;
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
    // A draw that tests and writes depth without this bookkeeping (the direct path).
    static void drawnDirectly(DepthStencilBuffer& depth, bool writes);
};

} // namespace d3d9gl
