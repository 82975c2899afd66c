// The software output: the mixer descriptors, the mix buffer in blocks, the mixer thread that
// refills them behind the play position, the per-block chain of DSP units, and the buffer and
// voice operations of every software sample and channel.
#pragma once

#include "sound/mixer_thread.h"
#include "sound/rorozu.h"

struct sndMixer {
    const char* name;
    bool (*init)();
    void (*close)();
    void (*clear)(void* buffer, int frames);
    void (*mix)(void* buffer, sndChannelRing* list, int frames);
    void (*clipCopy)(void* destination, const void* source, int frames);
    int bits;     // per mix-buffer sample
    int channels; // of the mix buffer
    uint8_t* mixBuffer;
    uint8_t* alignedMixBuffer;
    int blockIndex;
    int constant;
    sndLock* lock;
};

enum { SND_MIXER_TYPES = 14 };
// Indexed by mixer type. Types 5, 6 and 7 all mix with the one float kernel, so they share its
// 32-bit float mix buffer and constant; the names stay those of the types.
extern sndMixer sndMixers[SND_MIXER_TYPES];

// Pan law: entry i = floor(16 x sqrt(i)).
extern const uint8_t sndPanTable[256];

bool sndSoftwareInit();
void sndSoftwareClose();
void sndMixBlock(int offset, int samples);
void sndSoftwareSetSampleOps(sndSample* sample);
void sndSoftwareSetChannelOps(sndChannel* channel);

// The mixer lock: held around each block's DSP chain, and taken by everything that changes what
// the chain walks (DSP units, mixing lists), on any thread. Recursive.
void sndMixerLock();
void sndMixerUnlock();

void* swClearUnit(void* firstBuffer, void* currentBuffer, int samples, void* parameter);
void* swChannelMixUnit(void* firstBuffer, void* currentBuffer, int samples, void* parameter);
void* swClipCopyUnit(void* firstBuffer, void* currentBuffer, int samples, void* parameter);
void* swLevelUnit(void* firstBuffer, void* currentBuffer, int samples, void* parameter);

bool swCreateBuffer(sndSample* sample);
void swFreeBuffer(sndSample* sample);
bool swLock(sndSample* sample, int offset, int length, void** ptr1, void** ptr2, int* len1,
            int* len2);
bool swUnlock(sndSample* sample, void* ptr1, void* ptr2, int len1, int len2);

bool swAllocVoice(sndChannel* channel);
bool swFreeVoice(sndChannel* channel);
bool swSetCurrentSample(sndChannel* channel, sndSample* sample);
bool swStart(sndChannelRing* list, sndChannel* channel, sndSample* sample);
bool swStop(sndChannel* channel);
bool swSetFrequency(sndChannel* channel, int hz);
bool swSetFrequencyF(sndChannel* channel, float hz);
bool swSetVolume(sndChannel* channel, int volume);
bool swSetPan(sndChannel* channel, int pan);
bool swSetPosition(sndChannel* channel, int samples);
int swGetPosition(sndChannel* channel);
bool swGetLevels(sndChannel* channel, float* left, float* right);
bool swIsPlaying(sndChannel* channel);

// Peak magnitudes (sample value x volume) of the next block from the channel's position.
void swMeasurePeaks(const sndChannel* channel, int frames, int32_t* left, int32_t* right);

// Ring helpers for mixing lists.
void sndRingInit(sndChannelRing* ring);
bool sndRingEmpty(const sndChannelRing* ring);
void sndRingUnlink(sndChannelRing* link);
void sndRingAppend(sndChannelRing* ring, sndChannelRing* link);
