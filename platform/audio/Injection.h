// The injection state the output stand-ins read (tests set it through audio_testing.h).
#pragma once

#include <string>

namespace waveout {

// The ALSA PCM that wave-out opens.
std::string pcmName();

} // namespace waveout
