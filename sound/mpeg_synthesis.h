// The layer III polyphase synthesis filter bank: 32 subbands of hybrid output to 16-bit PCM.
#pragma once

#include "sound/mpeg_decoder.h"

// Builds the synthesis window and the DCT's factors; sndMpegInitTables calls it.
void sndMpegInitSynthesisTables();
// Synthesises one granule, 18 slots of 32 samples per channel, into interleaved PCM.
void sndMpegSynthesise(sndMpegDecoder* d, int16_t* pcm);
