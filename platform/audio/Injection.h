// The injection state the output stand-ins read (tests set it through audio_testing.h).
#pragma once

#include <string>

namespace waveout {

// The ALSA PCM that wave-out opens.
std::string pcmName();
// The device count tests ask for, or -1.
int injectedDeviceCount();
// Records a successful open for the tests.
void noteOpen(unsigned int deviceId, const void* format, size_t size);

} // namespace waveout
