// The Ogg Vorbis reader over libvorbisfile, reading through the engine's file layer.
#pragma once

#include "sound/system_file.h"

#include <cstdint>

struct OggVorbis_File;

// libvorbis keeps its window tables as static data, so there is nothing to build before the
// first open; kept as the start-up step the engine calls.
void oggInit();

// Recognises and opens an Ogg Vorbis file of one or two channels: 16-bit signed mode bits,
// frequency, the file length in bytes, the decoded length in frames (of the first logical
// stream), the raw position after the headers and the length in ms. Error 10 when the data is
// not Ogg Vorbis or has more than two channels, 12 when memory fails.
bool oggOpen(sndFile* file, uint32_t* mode, int* frequency, int* fileLength, int* pcmLength,
             OggVorbis_File** state, int* readBlock, int* rawStart, int* lengthMs);
// Decodes up to *bytes of little-endian 16-bit PCM; reports the bytes produced (0 at the end).
// False with 0 bytes when the data is damaged.
bool oggRead(OggVorbis_File* state, void* destination, int* bytes);
bool oggClose(OggVorbis_File* state);

struct sndSample;
// Decodes the whole first logical stream into a new 16-bit sample.
sndSample* oggLoadSample(int index, sndFile* file, uint32_t mode);
