// Start-up, shut-down and the engine-wide settings: the output choice, the mixing buffer length
// and the owner window (taken only while the engine is down), the start and stop sequences, the
// periodic update, the effects volume and the engine's counts.
#pragma once

#include "sound/rorozu.h"

// Output types: 1 wave-out, 2 DirectSound, 12 no sound driven by sndUpdate; -1 chooses
// automatically; any other value plays nothing.
enum {
    SND_OUTPUT_AUTOMATIC = -1,
    SND_OUTPUT_WINMM = 1,
    SND_OUTPUT_DSOUND = 2,
    SND_OUTPUT_NOSOUND = 3,
    SND_OUTPUT_NONREALTIME = 12,
};

// Before start-up only (error 1 afterwards).
bool sndSetOutput(int type);
bool sndSetBufferSize(int ms);
bool sndSetWindow(HWND window);

bool sndInit(int mixRate, int maxSoftwareChannels, unsigned flags);
void sndClose();
void sndUpdate();

// 0..255; re-applies the level of every channel whose volume follows it.
void sndSetEffectsVolume(int volume);
int sndGetEffectsVolume();

int sndGetOutput();
int sndGetMixer();
int sndGetMaxChannels();
int sndGetChannelsPlaying();
