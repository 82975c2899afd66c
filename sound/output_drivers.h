// The two output drivers that reach a device: wave-out (one prepared header looping for ever over
// the primary mix buffer) and DirectSound (loaded at run time; the mix buffer plays as one looping
// secondary buffer, hardware samples get buffers of their own).
#pragma once

#include "sound/rorozu.h"

struct IDirectSoundBuffer;

// ---- Wave-out ----------------------------------------------------------------------------------
extern sndOutputDriver sndWinmmDriver;
void winmmEnumerate();
bool winmmInit(int mixRate);
void winmmClose();
void winmmSetSampleOps(sndSample* sample);
void winmmSetChannelOps(sndChannel* channel);
bool winmmCreateBuffer(sndSample* sample);
void winmmFreeBuffer(sndSample* sample);
bool winmmLock(sndSample* sample, int offset, int length, void** ptr1, void** ptr2, int* len1,
               int* len2);
bool winmmStart(sndChannelRing* list, sndChannel* channel, sndSample* sample);
bool winmmStop(sndChannel* channel);
// Samples played since the start, modulo the channel's sample length (the play position of the
// looping buffer); counted in 64 bits across the device's 32-bit byte counter.
int winmmGetPosition(sndChannel* channel);
void* winmmGetHandle();

// ---- DirectSound -------------------------------------------------------------------------------
extern sndOutputDriver sndDirectSoundDriver;
// Attenuations in hundredths of a decibel for volumes 0..255 (0: silence, 255: 0).
extern const int32_t dsVolumeTable[256];
// The DirectX version the library probe found: 9, 8, 7 or the default 3.
int dsDirectXVersion();
void dsEnumerate();
bool dsInit(int mixRate);
void dsClose();
void dsSetSampleOps(sndSample* sample);
void dsSetChannelOps(sndChannel* channel);
void dsQueryDevice(uint32_t* flags, int device);
void* dsGetObject();
void dsSetSpeakerMode(int mode);
void dsUpdate();
bool dsCreateBuffer(sndSample* sample);
void dsFreeBuffer(sndSample* sample);
bool dsLock(sndSample* sample, int offset, int length, void** ptr1, void** ptr2, int* len1,
            int* len2);
bool dsUnlock(sndSample* sample, void* ptr1, void* ptr2, int len1, int len2);
bool dsSetCurrentSample(sndChannel* channel, sndSample* sample);
bool dsStart(sndChannelRing* list, sndChannel* channel, sndSample* sample);
bool dsStop(sndChannel* channel);
bool dsSetFrequency(sndChannel* channel, int hz);
bool dsSetFrequencyF(sndChannel* channel, float hz);
bool dsSetVolume(sndChannel* channel, int volume);
bool dsSetPan(sndChannel* channel, int pan);
bool dsSetPaused(sndChannel* channel, bool paused);
bool dsSetPosition(sndChannel* channel, int samples);
int dsGetPosition(sndChannel* channel);
bool dsIsPlaying(sndChannel* channel);
bool dsSet3DAttributes(sndChannel* channel);
// The DirectSound buffer a sample's data lives in (null without one).
IDirectSoundBuffer* dsSampleBuffer(const sndSample* sample);
// Releases the channel's own DirectSound voice when the record closes.
bool dsFreeVoice(sndChannel* channel);
