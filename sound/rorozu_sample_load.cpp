// Loading a sample through the sound file readers (see rorozu_sample_load.h).
#include "sound/rorozu_sample_load.h"

#include "sound/format_mpeg.h"
#include "sound/format_oggvorbis.h"
#include "sound/format_wav.h"

// Sets the not-recognised error before the loop, so the first reader runs at once and a later one
// only if its predecessor left that error standing.
sndSample* sndSampleLoadReaders(int index, sndFile* file, uint32_t mode) {
    sndSample* (*const readers[])(int, sndFile*, uint32_t) = {oggLoadSample, mpegLoadSample,
                                                              wavLoadSample};
    sndSetError(SND_ERR_FILE_FORMAT);
    for (auto reader : readers) {
        if (sndGetError() != SND_ERR_FILE_FORMAT) {
            break;
        }
        // Rewinds, since a reader that refused may have moved the file position.
        sndFileSeek(file, 0, SEEK_SET);
        if (sndSample* sample = reader(index, file, mode)) {
            return sample;
        }
    }
    return nullptr;
}
