// Samples: the sample table, creation with mode normalisation, freeing, writing with format
// conversion, locking, loop modes and points with the loop guard, defaults, and raw loading.
#pragma once

#include "sound/rorozu.h"

sndSample* sndSampleAlloc(int index, int length, uint32_t mode, int frequency, int volume, int pan,
                          int priority);
sndSample* sndSampleAllocEx(int index, int length, uint32_t mode, int frequency, int volume,
                            int pan, int priority, int channelCount);
sndSample* sndSampleCreate(int index, uint32_t mode);
void sndSampleFree(sndSample* sample);
bool sndSampleWrite(sndSample* sample, const void* data, int offset, int bytes,
                    uint32_t sourceMode);
bool sndSampleUploadAll(sndSample* sample, const void* data, uint32_t sourceMode);
bool sndSampleLock(sndSample* sample, int offset, int length, void** part1, void** part2,
                   int* length1, int* length2);
bool sndSampleUnlock(sndSample* sample, void* part1, void* part2, int length1, int length2);
bool sndSampleSetMode(sndSample* sample, uint32_t mode);
bool sndSampleSetLoopPoints(sndSample* sample, int start, int end);
bool sndSampleGetDefaults(sndSample* sample, int* frequency, int* volume, int* pan, int* priority);
bool sndSampleGetDefaultsEx(sndSample* sample, int* frequency, int* volume, int* pan, int* priority,
                            int* frequencyVariation, int* volumeVariation, int* panVariation);
// The most PCM one whole-sample load may hold. The game's sounds last seconds; a file that states
// more is damaged or hostile, and a stream still plays a truly long one.
const int64_t SND_MAX_LOADED_BYTES = int64_t(64) << 20;
// False, with error 12, when `frames` frames of the mode's width and channel count pass that
// bound; the readers ask before they allocate a whole sample.
bool sndSampleLoadFits(int64_t frames, uint32_t mode);
// Loads raw data (mode 0x10000) from a file or a memory block (mode 0x8000).
sndSample* sndSampleLoad(int index, const void* nameOrData, uint32_t mode, int offset, int length);

// Bytes of one frame of one sound channel's block (1 or 2), and of the whole data.
int sndSampleBytes(const sndSample* sample);
// Re-establishes the loop guard after the data changed.
void sndSampleRefreshGuard(sndSample* sample);
// Puts back the frame the guard overwrote (before data is written).
void sndSampleRestoreGuard(sndSample* sample);
// After data was uploaded through a lock.
void sndSampleAfterUpload(sndSample* sample);
