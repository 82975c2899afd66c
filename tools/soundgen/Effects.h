// The game's sound effects, one recipe per archive item. Every effect is 16-bit mono at 22050 Hz,
// starts and ends at silence, has no DC offset and peaks at its own level below full scale.
#pragma once

#include "tools/soundgen/Synth.h"

#include <string>
#include <vector>

namespace soundgen {

struct Effect {
    Signal samples;
    bool loops = false; // made to repeat without a click (an exact loop length)
};

class Effects {
public:
    // Every item name that has a recipe, sorted.
    static std::vector<std::string> names();
    static bool has(const std::string& item);
    // Renders one effect; throws std::invalid_argument for an unknown item.
    static Effect render(const std::string& item);
};

} // namespace soundgen
