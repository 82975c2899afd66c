// Small test modules, one effect each, for comparing S3M players: one mono channel, a looped sine
// ("Sine", 32 frames a cycle) and a short sine burst ("Blip", 8 cycles), base rate 8363, so C-4
// plays a 261.3 Hz tone. Each fixture says what it shows; the tests hold the expected measures.
#pragma once

#include "tools/soundgen/S3mWriter.h"

#include <string>
#include <vector>

namespace soundgen {

struct S3mFixture {
    std::string name;  // file name without extension, e.g. "speed_A03"
    std::string shows; // one line: what the fixture exercises
    S3mModule module;
};

class S3mFixtures {
public:
    static constexpr int kCycle = 32;      // frames per cycle of both instruments
    static constexpr int kBaseRate = 8363; // C-4 plays at this rate
    static constexpr int kSine = 1;
    static constexpr int kBlip = 2;
    static constexpr int kC4 = 48;

    // A one-channel mono module of `patterns` empty patterns played in order.
    static S3mModule empty(int patterns = 1);
    static std::vector<S3mFixture> all();
    static S3mFixture byName(const std::string& name);
};

} // namespace soundgen
