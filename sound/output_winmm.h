// The output driver interface: the default buffer and voice operations every record starts with,
// the operations the drivers share, the no-sound driver and the non-real-time update. The
// descriptor and operation tables themselves are in sound/rorozu.h.
#pragma once

#include "sound/rorozu.h"

// Fills all 23 voice slots of a channel with the defaults.
void sndSetDefaultChannelOps(sndChannel* channel);
// The default play position: the clock's frames since start, counted in 64 bits and answered
// modulo the length of the channel's current sample (never negative).
int defaultGetPosition(sndChannel* channel);

// Shared by every driver.
bool sndProbeHardware();
bool sndSetReverbProperties(const sndReverbProperties* block);
bool sndGetReverbProperties(sndReverbProperties* block);

// Enumerates the selected driver's devices once per start-up (the drivers call it from init).
bool sndEnumerateDrivers();

// The no-sound driver. With output type 12 its buffers hold real memory and its update mixes one
// block per call, so tests can run the whole engine on their own thread.
extern sndOutputDriver sndNoSoundDriver;
void nosoundEnumerate();
bool nosoundInit(int mixRate);
void nosoundSetSampleOps(sndSample* sample);

// Mixes one block for output type 12 (the update operation of wave-out and no sound).
void sndNonRealTimeUpdate();
