// What sound tests use: a capture of every block the non-real-time output mixes, as interleaved
// 16-bit stereo frames.
#pragma once

#include <cstdint>
#include <vector>

namespace rorozu_testing {

// While alive, each block that the no-sound driver's primary buffer receives under output type 12
// is appended to the capture.
class BlockCapture {
public:
    BlockCapture();
    ~BlockCapture();
    BlockCapture(const BlockCapture&) = delete;
    BlockCapture& operator=(const BlockCapture&) = delete;

    // Left and right samples, interleaved, in the order they were mixed.
    const std::vector<int16_t>& samples() const;
    void clear();
};

} // namespace rorozu_testing

namespace rorozu_testing {

// The processor flags the software output sees at its next start (SND_CPU_* bits); -1 goes back
// to probing the processor.
void overrideCpuFlags(int flags);

} // namespace rorozu_testing
