// The mixer thread: it follows the output's play position and refills the blocks of the mix
// buffer behind it, and rests while nothing can sound, so that a silent program costs nothing.
#pragma once

#include "sound/rorozu.h"

// Starts the thread (time critical) unless the driver is not a real-time one.
bool sndMixerThreadStart();
// Asks the thread to end, wakes it when it rests, and joins it.
void sndMixerThreadStop();

// Wakes a resting mixer: what changed under the mixer lock may make something sound. Cheap when
// the mixer does not rest; any thread may call it.
void sndMixerWake();

// Under the mixer lock, as a block is about to be mixed: whether anything may sound in it (an
// unpaused channel in a mixing list, a song that plays, a DSP unit of the caller's own). The
// thread rests once a whole mix buffer of silent blocks has been mixed.
void sndMixerNoteBlockLocked();

// Whether the thread rests now, with the output paused (for tests and diagnostics).
bool sndMixerResting();
