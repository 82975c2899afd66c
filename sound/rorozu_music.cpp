// The song record's life: creation into the engine's song list, stop (voices handed back to the
// engine) and release of everything a load made.
#include "sound/rorozu_music.h"

#include "sound/music_formats3m.h"
#include "sound/rorozu_sample.h"
#include "sound/sound_software.h"

#include <cstring>

namespace {

// Play, stop and free change what the mixer walks: they hold the mixer lock, on any thread.
class MixerGuard {
public:
    MixerGuard() { sndMixerLock(); }
    ~MixerGuard() { sndMixerUnlock(); }
    MixerGuard(const MixerGuard&) = delete;
    MixerGuard& operator=(const MixerGuard&) = delete;
};

void freeCallback(sndMusicCallback& callback) {
    sndMemFree(nullptr, callback.ring);
    callback.ring = nullptr;
}

} // namespace

int sndMusicFinetuneRate(int finetune) {
    static const int rates[16] = {8363, 8413, 8463, 8529, 8581, 8651, 8723, 8757,
                                  7895, 7941, 7985, 8046, 8107, 8169, 8232, 8280};
    return finetune >= 0 && finetune < 16 ? rates[finetune] : 8363;
}

sndSong* sndMusicCreate() {
    if (sndState->softwareChannels > 0 && sndState->blockLength == 0) {
        sndSetError(SND_ERR_UNINITIALISED);
        return nullptr;
    }
    sndSong* song =
        static_cast<sndSong*>(sndMemCalloc(nullptr, sizeof(sndSong), "src\\rorozu_music", 0));
    if (song == nullptr) {
        sndSetError(SND_ERR_MEMORY);
        return nullptr;
    }
    sndRingInit(&song->voices);
    song->initialSpeed = 6;
    song->initialTempo = 125;
    song->initialGlobalVolume = 64;
    for (int i = 0; i < 64; ++i) {
        song->defaultPan[i] = 128;
        song->defaultVolume[i] = 64;
    }
    song->masterVolume = 256;
    song->speedFactor = 1.0f;
    song->panSeparation = 1.0f;
    song->globalVolume = 64;
    song->speed = 6;
    song->tempo = 125;
    song->nextRow = -1;
    song->nextOrder = -1;
    song->maxVoices = sndState->totalChannels;
    song->looping = true;
    if (sndState->mixer != nullptr && !(sndState->initFlags & 0x80) && sndState->blockLength > 0) {
        int blocks = sndState->mixBufferSamples / sndState->blockLength;
        if (blocks > 0) {
            song->blockRecords = static_cast<sndMusicBlockRecord*>(
                sndMemCalloc(nullptr, blocks * static_cast<int>(sizeof(sndMusicBlockRecord)),
                             "src\\rorozu_music", 0));
            if (song->blockRecords == nullptr) {
                sndMemFree(nullptr, song);
                sndSetError(SND_ERR_MEMORY);
                return nullptr;
            }
            song->blockRecordCount = blocks;
        }
    }
    // Appended to the engine's list.
    sndSong** link = &sndState->songs;
    while (*link != nullptr) {
        song->prev = *link;
        link = &(*link)->next;
    }
    *link = song;
    return song;
}

sndSong* sndMusicLoadWorker(sndSong* song, const void* nameOrData, uint32_t mode, int offset,
                            int length) {
    if (!sndState->initialised) {
        sndSetError(SND_ERR_UNINITIALISED);
        return nullptr;
    }
    sndFile* file = (mode & SND_LOAD_MEMORY) ? sndFileOpen(nameOrData, SND_FILE_MEMORY, length)
                                             : sndFileOpen(nameOrData, SND_FILE_DISK, 0);
    if (file == nullptr || song == nullptr) {
        sndFileClose(file);
        sndSetError(SND_ERR_FILE_NOT_FOUND);
        return nullptr;
    }
    if (offset > 0) {
        sndFileSetWindowStart(file, offset);
    }
    if (length > 0) {
        sndFileSetWindowEnd(file, (offset > 0 ? offset : 0) + length - 1);
    }
    sndSetError(SND_ERR_FILE_FORMAT);
    bool loaded = sndS3MLoad(song, file);
    sndFileClose(file);
    if (song->format != 6) {
        for (int i = 0; i < song->sampleCount; ++i) {
            if (song->samples[i] != nullptr) {
                song->samples[i]->songOwned = true;
            }
        }
    }
    if (mode & SND_LOOP_NORMAL) {
        song->looping = true;
    } else if (mode & SND_LOOP_OFF) {
        song->looping = false;
    }
    return loaded ? song : nullptr;
}

bool sndMusicFree(sndSong* song) {
    if (song == nullptr) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    MixerGuard guard;
    if (song->prev != nullptr) {
        song->prev->next = song->next;
    } else if (sndState->songs == song) {
        sndState->songs = song->next;
    }
    if (song->next != nullptr) {
        song->next->prev = song->prev;
    }
    song->next = song->prev = nullptr;
    song->playing = false;
    song->finished = true;
    for (int c = 0; c < song->channelCount; ++c) {
        sndS3MReleaseVoices(&song->channels[c]);
    }
    if (song->samples != nullptr) {
        for (int i = 0; i < song->sampleCount; ++i) {
            sndSample* sample = song->samples[i];
            if (sample != nullptr && (sample->songOwned || song->format == 6)) {
                sndSampleFree(sample);
            }
        }
        sndMemFree(nullptr, song->samples);
    }
    sndMemFree(nullptr, song->channels);
    if (song->patterns != nullptr) {
        for (int p = 0; p < song->patternCount; ++p) {
            sndMemFree(nullptr, song->patterns[p].cells);
        }
        sndMemFree(nullptr, song->patterns);
    }
    sndMemFree(nullptr, song->orders);
    sndMemFree(nullptr, song->blockRecords);
    sndMemFree(nullptr, song->loadSamples);
    freeCallback(song->orderCallback);
    freeCallback(song->rowCallback);
    freeCallback(song->syncCallback);
    for (sndMusicCallback& callback : song->instrumentCallbacks) {
        freeCallback(callback);
    }
    sndMemFree(nullptr, song);
    return true;
}
