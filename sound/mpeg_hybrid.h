// The layer III hybrid filter bank: short-block reordering, antialias butterflies, IMDCT with
// windowing, overlap-add and frequency inversion, from one channel's spectrum to the decoder's
// hybrid output by time slot.
#pragma once

#include "sound/mpeg_decoder.h"

// Builds the filter bank's tables; sndMpegInitTables calls it.
void sndMpegInitHybridTables();
// Runs one granule of channel ch from d->spectrum[ch] into d->hybridOut[ch].
void sndMpegHybrid(sndMpegDecoder* d, int ch, const sndMpegGranule& g);
