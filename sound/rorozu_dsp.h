// DSP units (the sorted list the software mixer runs for each block) and the per-channel 3D
// distance attenuation, Doppler and pan.
#pragma once

#include "sound/rorozu.h"

sndDspUnit* sndDspCreate(sndDspCallback callback, int priority, void* userValue);
void sndDspSetPriority(sndDspUnit* unit, int priority);
void sndDspSetActive(sndDspUnit* unit, bool active);
bool sndDspIsValid(sndDspUnit* unit);
void sndDspFree(sndDspUnit* unit);

struct sndListener {
    float position[3];
    float velocity[3];
    float right[3]; // unit vector pointing right; (1, 0, 0) by default
};

enum { SND_MAX_LISTENERS = 4 };

struct snd3DSettings {
    int listenerCount; // 1
    sndListener listeners[SND_MAX_LISTENERS];
    float dopplerScale;   // 1.0
    float distanceFactor; // 1.0
    float rolloffScale;   // 1.0
};
extern snd3DSettings snd3D;

void snd3DUpdateChannel(sndChannel* channel, bool apply);
// Every software channel (run by the engine's update).
void snd3DUpdateAll();
float snd3DNearestListenerDistance(sndChannel* channel);
// The software voice's 3D-changed operation: a paused channel is recomputed at once.
bool swSet3DAttributes(sndChannel* channel);
