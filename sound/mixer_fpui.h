// The floating-point mixing kernel: linear interpolation, 8-bit samples through a table, volume
// ramps of R = rate x 128 / 44100 frames, loop ends (normal and ping-pong), and the rounding
// clip-copy into 16-bit stereo.
#pragma once

#include "sound/rorozu.h"

bool fpuInit();
void fpuClose();
void fpuClear(void* buffer, int frames);
void fpuMix(void* buffer, sndChannelRing* list, int frames);
void fpuClipCopy(void* destination, const void* source, int frames);

// The 8-bit conversion table (valid between init and close).
extern const float* fpuTable8;
