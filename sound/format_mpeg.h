// The MPEG audio reader: finds and confirms the first layer III frame (in a bare stream or in a
// WAV wrapper of tag 80 or 85), learns the decoded bytes per frame from the first frame, and
// estimates the decoded length from the bit rate or counts every frame into a seek table.
#pragma once

#include "sound/format_wav.h"
#include "sound/mpeg_decoder.h"
#include "sound/system_file.h"

#include <cstdint>

// Mode bit: count every frame (exact length and a seek table) instead of estimating.
enum : uint32_t { SND_MPEG_ACCURATE = 0x20000 };

// Frame offsets in the file, grown 4096 entries at a time.
struct sndMpegFrameTable {
    int* offsets;
    int count;
    int capacity;
};

// The decoder with what the reader keeps beside it.
struct sndMpegReaderState {
    sndMpegDecoder decoder;
    int bytesPerFrame; // decoded bytes of one frame, learnt from the first
    int totalBytes;    // decoded bytes of the whole data when they were counted; 0 = estimated
    bool headerless;   // a bare stream rather than a WAV wrapper
};

sndMpegReaderState* mpegStateAlloc();
bool mpegStateFree(sndMpegReaderState* state);

// Counts the frames from the current position up to the data end (an offset in the file),
// storing each frame's offset in the table when one is given. After lost sync a header counts
// only when the next frame's sync follows it, as in the whole load. Answers the decoded bytes
// (frames x bytes per frame), or -1 when the table cannot grow (error 12). The file position
// is restored.
int64_t mpegScanFrames(sndFile* file, int64_t dataEnd, int bytesPerFrame,
                       sndMpegFrameTable* frameTable);

// Recognises and prepares MPEG audio. On success the state holds the decoder, reset for the
// first frame at the data start.
bool mpegOpen(sndFile* file, uint32_t* mode, int* frequency, int* dataLength, int* pcmLength,
              sndMpegReaderState** state, int* readBlock, int* dataStart, int* lengthMs,
              sndMpegFrameTable* frameTable, sndReaderLoop* loop, sndStream* syncStream);

struct sndSample;
// Decodes the whole stream into a new sample, frame after frame at the real decoded bytes per
// frame; a frame after a lost sync is trusted only when the next frame's sync follows it.
sndSample* mpegLoadSample(int index, sndFile* file, uint32_t mode);

// Frees a frame table's offsets.
void mpegFrameTableFree(sndMpegFrameTable* frameTable);
