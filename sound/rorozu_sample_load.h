// Loading a sample through the sound file readers.
#pragma once

#include "sound/rorozu.h"

// Tries the readers in the order Ogg Vorbis, MPEG audio, WAV on an open source: the next one
// only while the data is still not recognised (error 10); any other failure ends the load.
// Answers the new sample, or null with the error of the last reader tried.
sndSample* sndSampleLoadReaders(int index, sndFile* file, uint32_t mode);
