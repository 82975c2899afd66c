// The RIFF WAVE reader: the chunk walk (format, cue points and their labels, the decoded frame
// count, the sampler loop, the data), recognising a WAV file and preparing the conversion of its
// data to 8- or 16-bit PCM through the audio compression calls.
#pragma once

#include "platform/audio/acm.h"
#include "sound/system_file.h"

#include <cstdint>

struct sndStream;

// Loop points of a file in frames; both 0 when it has none.
struct sndReaderLoop {
    uint32_t start;
    uint32_t end;
};

// Conversion state of an open WAV file: its format record (freed once the open has read it) and
// the converter (null for plain 8- and 16-bit PCM).
struct sndWavConversion {
    WAVEFORMATEX* format;
    HACMSTREAM stream;
};

// Walks the chunks from the file's current position. Any out-parameter may be null when not
// wanted; with a stream, cue points and labels become its sync points. False with error 10 when
// there is no RIFF header or no format; false with no error of its own when there is no data.
bool wavParseChunks(sndFile* file, WAVEFORMATEX** format, int* dataStart, int* dataLength,
                    int* factSamples, sndStream* syncStream, sndReaderLoop* loop);

// Recognises and prepares a WAV file: mode bits, frequency, data and decoded lengths, the
// conversion state, the stream layer's read block and the data start.
bool wavOpen(sndFile* file, uint32_t* mode, int* frequency, int* dataLength, int* pcmLength,
             sndWavConversion** conversion, int* readBlock, int* dataStart, sndReaderLoop* loop,
             sndStream* syncStream);

// One conversion into a destination of *destinationBytes; reports the bytes produced. Without a
// converter nothing happens.
bool wavConvert(sndWavConversion* conversion, void* source, int sourceBytes, void* destination,
                int* destinationBytes);

// Closes the converter and frees the state.
void wavCloseConversion(sndWavConversion* conversion);

struct sndSample;
// Loads a whole WAV file into a new sample (in the table slot `index`, or outside it with -2):
// 16-bit data as signed 16-bit, 8-bit data turned signed, looped over the whole sample or over
// the file's sampler loop (then a normal loop unless the mode asks for loop off).
sndSample* wavLoadSample(int index, sndFile* file, uint32_t mode);
// The loop rule of every reader's whole load (above), shared with the MPEG and Ogg readers.
void sndReaderApplyLoop(sndSample* sample, const sndReaderLoop& loop, uint32_t mode);
