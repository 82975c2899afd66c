// The song record's life: creation into the engine's song list, loading (blocking or queued),
// play, stop, pause and release; the tempo arithmetic, engine channels lent to song voices, the
// callbacks with their time-stamped rings, and the music mix unit that ticks the songs.
#include "sound/rorozu_music.h"

#include "sound/music_formats3m.h"
#include "sound/rorozu_sample.h"
#include "sound/sound_software.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace {

// Play, stop and free change what the mixer walks: they hold the mixer lock, on any thread.
class MixerGuard {
public:
    // The guards nest: sndMusicPlay holds one while sndMusicSetTempo takes another, so the lock
    // has to be one its owner can take again. Copying is forbidden because a copy would unlock
    // twice.
    MixerGuard() { sndMixerLock(); }
    ~MixerGuard() { sndMixerUnlock(); }
    MixerGuard(const MixerGuard&) = delete;
    MixerGuard& operator=(const MixerGuard&) = delete;
};

void freeCallback(sndMusicCallbackSlot& callback) {
    sndMemFree(nullptr, callback.ring);
    callback.ring = nullptr;
}

// Every callback of the song, in the order the mixer drains them.
template <typename Visit> void forEachCallback(sndSong* song, Visit visit) {
    visit(song->orderCallback);
    visit(song->rowCallback);
    visit(song->syncCallback);
    for (sndMusicCallbackSlot& callback : song->instrumentCallbacks) {
        visit(callback);
    }
}

// Also accepts a slot without a ring, where only the two indexes are reset. A time of -1 marks an
// entry as free, and drainCallbacks stops at the first such entry.
void emptyRing(sndMusicCallbackSlot& callback) {
    callback.next = 0;
    callback.write = 0;
    for (int i = 0; callback.ring != nullptr && i < SND_MUSIC_RING; ++i) {
        callback.ring[i].value = 0;
        callback.ring[i].time = -1.0f;
    }
}

// A null song and one still loading or failed give the same error, so callers that need to tell
// them apart have to look at the song's flags.
bool usable(sndSong* song) {
    if (song == nullptr || !song->ready.load()) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    return true;
}

// Playing is over: every voice of every song channel stops and goes back to the engine.
void stopSong(sndSong* song) {
    song->playing = false;
    song->finished = true;
    for (int c = 0; c < song->channelCount; ++c) {
        sndS3MReleaseVoices(&song->channels[c]);
    }
}

// The load thread's side of a queued load.
void serveLoad(void* object) {
    sndSong* song = static_cast<sndSong*>(object);
    const void* source = song->loadData != nullptr ? song->loadData : song->loadName;
    bool loaded = sndMusicLoadWorker(song, source, song->loadMode, song->loadOffset,
                                     song->loadLength) != nullptr;
    song->failed = !loaded;
    song->ready = loaded;
    // The pending flag falls last. sndMusicFree refuses the song while it is up and the load
    // thread exists, so the record cannot be freed while the results are still being written to
    // it.
    song->pending = false;
}

// A request the load thread will never serve (the engine closed first) ends as a failed load.
void abandonLoad(void* object) {
    sndSong* song = static_cast<sndSong*>(object);
    song->failed = true;
    song->pending = false;
}

// The slot a kind of callback goes through; null for an unknown kind or instrument.
sndMusicCallbackSlot* callbackSlot(sndSong* song, int kind, int instrument) {
    // The instrument number matters for the instrument kind alone; the others ignore it, so
    // callers may pass anything there.
    switch (kind) {
    case SND_MUSIC_CALLBACK_ROW:
        return &song->rowCallback;
    case SND_MUSIC_CALLBACK_ORDER:
        return &song->orderCallback;
    case SND_MUSIC_CALLBACK_SYNC:
        return &song->syncCallback;
    case SND_MUSIC_CALLBACK_INSTRUMENT:
        if (instrument >= 0 && instrument < SND_MUSIC_INSTRUMENT_CALLBACKS) {
            return &song->instrumentCallbacks[instrument];
        }
        return nullptr;
    default:
        return nullptr;
    }
}

} // namespace

// Entry 0 is the untuned rate of 8363 Hz. Entries 1 to 7 rise from there, while 8 to 15 hold the
// lower rates, so 8 gives 7895 and 15 gives 8280. A value outside 0 to 15 falls back to 8363.
int sndMusicFinetuneRate(int finetune) {
    static const int rates[16] = {8363, 8413, 8463, 8529, 8581, 8651, 8723, 8757,
                                  7895, 7941, 7985, 8046, 8107, 8169, 8232, 8280};
    return finetune >= 0 && finetune < 16 ? rates[finetune] : 8363;
}

sndSong* sndMusicCreate() {
    sndResetError();
    // With software channels wanted, a block length of 0 means the software mixer has not been set
    // up yet, and the song could not be ticked.
    if (sndState->softwareChannels > 0 && sndState->blockLength == 0) {
        sndSetError(SND_ERR_UNINITIALISED);
        return nullptr;
    }
    void* raw = sndMemCalloc(nullptr, sizeof(sndSong), "src\\rorozu_music", 0);
    if (raw == nullptr) {
        sndSetError(SND_ERR_MEMORY);
        return nullptr;
    }
    // The memory comes zeroed from the engine's allocator and the object is constructed in place,
    // so sndMusicFree has to call the destructor by hand before it returns the memory. Fields not
    // set below rely on starting at zero.
    sndSong* song = new (raw) sndSong();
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
    song->ready = false;
    song->failed = false;
    song->pending = false;
    if (sndState->mixer != nullptr && !(sndState->initFlags & 0x80) && sndState->blockLength > 0) {
        // One record for each block the mix buffer holds: 4096 samples in blocks of 1024 give 4.
        // swMusicMixUnit fills them as a ring, so a record is overwritten when the buffer comes
        // round again.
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
    // Appended to the engine's list, which the mixer walks.
    MixerGuard guard;
    sndSong** link = &sndState->songs;
    // prev follows the walk and ends at the last song passed; on an empty list it keeps its
    // initial null, which sndMusicFree takes as a sign that the song may be the head.
    while (*link != nullptr) {
        song->prev = *link;
        link = &(*link)->next;
    }
    *link = song;
    return song;
}

// Runs on the load thread for queued loads and on the caller's thread otherwise. A failure returns
// null but leaves the song and whatever it already holds to the caller.
sndSong* sndMusicLoadWorker(sndSong* song, const void* nameOrData, uint32_t mode, int offset,
                            int length) {
    if (!sndState->initialised) {
        sndSetError(SND_ERR_UNINITIALISED);
        return nullptr;
    }
    // A memory block holds the view: `length` bytes from `offset`, as for samples and streams.
    const int64_t blockLength = int64_t(offset > 0 ? offset : 0) + length;
    // The sum is made in 64 bits because the file layer takes an int: an offset of 2000000000 with
    // a length of 1000000000 would not fit, and is refused here instead of wrapping round.
    if ((mode & SND_LOAD_MEMORY) && blockLength > INT32_MAX) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return nullptr;
    }
    sndFile* file = (mode & SND_LOAD_MEMORY)
                        ? sndFileOpen(nameOrData, SND_FILE_MEMORY, int(blockLength))
                        : sndFileOpen(nameOrData, SND_FILE_DISK, 0);
    if (file == nullptr || song == nullptr) {
        // Either the file or the song may be missing here, so the file is closed in case it was
        // the song that was null.
        sndFileClose(file);
        sndSetError(SND_ERR_FILE_NOT_FOUND);
        return nullptr;
    }
    if (offset > 0) {
        sndFileSetWindowStart(file, offset);
    }
    if (length > 0) {
        // The window's end is inclusive: offset 100 and length 50 end at byte 149. A length of 0
        // or less sets no end.
        sndFileSetWindowEnd(file, (offset > 0 ? offset : 0) + length - 1);
    }
    // Set in advance, so that a loader that fails without an error of its own still leaves a
    // reason behind.
    sndSetError(SND_ERR_FILE_FORMAT);
    bool loaded = sndS3MLoad(song, file);
    sndFileClose(file);
    // This runs after a failed load too, so samples already made are marked and sndMusicFree
    // releases them. The mark also keeps the effects volume off the song's voices. Format 6
    // samples go unmarked, and sndMusicFree recognises them by the format instead.
    if (song->format != 6) {
        for (int i = 0; i < song->sampleCount; ++i) {
            if (song->samples[i] != nullptr) {
                song->samples[i]->songOwned = true;
            }
        }
    }
    // With neither loop flag given, the song keeps the looping state it already has;
    // sndMusicCreate starts it as looping.
    if (mode & SND_LOOP_NORMAL) {
        song->looping = true;
    } else if (mode & SND_LOOP_OFF) {
        song->looping = false;
    }
    return loaded ? song : nullptr;
}

bool sndMusicFree(sndSong* song) {
    sndResetError();
    if (song == nullptr) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    // A queued load still to be served would fill a freed record; once the load thread is gone
    // the request never will be.
    if (song->pending.load() && sndState->loadThread != nullptr) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    MixerGuard guard;
    if (song->prev != nullptr) {
        // A song without a predecessor is taken for the head only if the engine's list really
        // starts with it.
        song->prev->next = song->next;
    } else if (sndState->songs == song) {
        sndState->songs = song->next;
    }
    if (song->next != nullptr) {
        song->next->prev = song->prev;
    }
    song->next = song->prev = nullptr;
    // The voices are stopped before the samples they play are freed, and the mixer lock stays held
    // until the whole record is gone.
    stopSong(song);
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
    for (sndMusicCallbackSlot& callback : song->instrumentCallbacks) {
        freeCallback(callback);
    }
    // Matches the construction in place in sndMusicCreate; the memory then goes back to the
    // engine's allocator, not to delete.
    song->~sndSong();
    sndMemFree(nullptr, song);
    return true;
}

sndSong* sndMusicLoad(const char* name) {
    return sndMusicLoadEx(name, 0, 0, 0, nullptr, 0);
}

sndSong* sndMusicLoadMemory(const void* data, int offset, int length, uint32_t mode,
                            const int* samples, int count) {
    // A memory block read as a file name would open whatever its bytes name.
    return sndMusicLoadEx(data, mode | SND_LOAD_MEMORY, offset, length, samples, count);
}

sndSong* sndMusicLoadEx(const void* nameOrData, uint32_t mode, int offset, int length,
                        const int* samples, int count) {
    sndResetError();
    if (!sndState->initialised) {
        sndSetError(SND_ERR_UNINITIALISED);
        return nullptr;
    }
    if (nameOrData == nullptr) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return nullptr;
    }
    sndSong* song = sndMusicCreate();
    if (song == nullptr) {
        return nullptr;
    }
    if (mode & SND_NONBLOCKING) {
        // If the load thread cannot start, the caller still gets a song and not null. It is
        // neither ready nor pending, so it can be freed.
        if (!sndLoadThreadStart()) {
            return song; // stays unready
        }
        if (count > 0 && samples != nullptr) {
            song->loadSamples = static_cast<int*>(sndMemAlloc(
                nullptr, count * static_cast<int>(sizeof(int)), "src\\rorozu_music", 0));
            if (song->loadSamples == nullptr) {
                sndMusicFree(song);
                sndSetError(SND_ERR_MEMORY);
                return nullptr;
            }
            // The list is copied because the caller's array may be gone by the time the load
            // thread gets to the request.
            std::memcpy(song->loadSamples, samples, size_t(count) * sizeof(int));
            song->loadSampleCount = count;
        }
        if (mode & SND_LOAD_MEMORY) {
            // A memory block is kept by pointer, so the caller must leave it in place until the
            // load has ended. A file name is copied, cut to fit, and its terminating zero comes
            // from the zeroed record.
            song->loadData = nameOrData;
        } else {
            std::strncpy(song->loadName, static_cast<const char*>(nameOrData),
                         sizeof song->loadName - 1);
        }
        song->loadMode = mode & ~uint32_t(SND_NONBLOCKING);
        song->loadOffset = offset;
        song->loadLength = length;
        song->ready = false;
        song->failed = false;
        // Raised before the request is queued. Raised afterwards, it could overwrite the false
        // that a quick load thread had already stored, and the song would look pending for good.
        song->pending = true;
        song->loadRequest.serve = serveLoad;
        song->loadRequest.abandon = abandonLoad;
        song->loadRequest.object = song;
        sndLoadQueueAppend(&song->loadRequest);
        return song;
    }
    if (sndMusicLoadWorker(song, nameOrData, mode, offset, length) == nullptr) {
        // sndMusicFree resets the error, so the reason for the failed load is saved first and put
        // back afterwards.
        int error = sndGetError();
        sndMusicFree(song);
        sndSetError(error);
        return nullptr;
    }
    // Set once loading is complete, because this flag lets the other calls accept the song.
    song->ready = true;
    return song;
}

bool sndMusicIsReady(sndSong* song) {
    sndResetError();
    return song != nullptr && song->ready.load();
}

bool sndMusicPlay(sndSong* song) {
    sndResetError();
    if (sndState->softwareChannels > 0 && sndState->blockLength == 0) {
        sndSetError(SND_ERR_UNINITIALISED);
        return false;
    }
    if (!usable(song)) {
        return false;
    }
    MixerGuard guard;
    // A song that already plays starts over. Its voices must be released before the channels are
    // cleared below, or the cleared pointers would lose them together with their engine channels.
    stopSong(song);
    song->paused = false;
    song->songTime = 0.0f;
    song->globalVolume = song->initialGlobalVolume;
    song->speed = song->initialSpeed;
    song->row = 0;
    song->order = 0;
    song->tick = 0;
    song->patternDelay = 0;
    song->nextRow = 0;
    song->nextOrder = 0;
    song->finished = false;
    // With nothing left to wait for, the first tick falls at the start of the next block the song
    // is mixed in.
    song->samplesToNextTick = 0;
    song->mixOffset = 0;
    forEachCallback(song, emptyRing);
    // If the routine refuses, the song stays stopped, since stopSong has already cleared playing.
    if (song->playStartRoutine != nullptr && !song->playStartRoutine(song)) {
        return false;
    }
    sndMusicSetTempo(song, song->initialTempo);
    for (int c = 0; c < song->channelCount; ++c) {
        sndS3MChannel& channel = song->channels[c];
        std::memset(&channel, 0, sizeof channel);
        channel.defaultPan = song->defaultPan[c];
        channel.defaultVolume = song->defaultVolume[c];
        channel.placeholder.pan = channel.defaultPan;
        // The placeholder holds a channel's state until it gets a real voice. Its volume is capped
        // at 64, so a default of 80 starts at 64 although defaultVolume itself keeps 80.
        channel.placeholder.volume = channel.defaultVolume > 64 ? 64 : channel.defaultVolume;
    }
    song->playing = true;
    return true;
}

bool sndMusicStop(sndSong* song) {
    sndResetError();
    if (!usable(song)) {
        return false;
    }
    MixerGuard guard;
    stopSong(song);
    return true;
}

bool sndMusicSetPaused(sndSong* song, bool paused) {
    sndResetError();
    MixerGuard guard; // the mixer reads these while it ticks the song
    if (!usable(song)) {
        return false;
    }
    song->paused = paused;
    return true;
}

bool sndMusicGetPaused(sndSong* song) {
    sndResetError();
    MixerGuard guard; // the mixer reads these while it ticks the song
    return usable(song) && song->paused;
}

bool sndMusicSetVolume(sndSong* song, int volume) {
    sndResetError();
    MixerGuard guard; // the mixer reads these while it ticks the song
    if (!usable(song)) {
        return false;
    }
    // Clamped to 0 to 256, where 256 is the value a new song starts with; 300 is stored as 256.
    song->masterVolume = volume < 0 ? 0 : (volume > 256 ? 256 : volume);
    return true;
}

bool sndMusicIsPlaying(sndSong* song) {
    sndResetError();
    MixerGuard guard; // the mixer reads these while it ticks the song
    return usable(song) && song->playing;
}

// Returns 1 on success and -1 on failure, so the result must not be tested as a plain truth value.
int sndMusicSetLooping(sndSong* song, bool looping) {
    sndResetError();
    MixerGuard guard; // the mixer reads these while it ticks the song
    if (!usable(song)) {
        return -1;
    }
    song->looping = looping;
    return 1;
}

bool sndMusicSetTempo(sndSong* song, int bpm) {
    sndResetError();
    MixerGuard guard; // the mixer reads these while it ticks the song
    if (!usable(song)) {
        return false;
    }
    song->tempo = bpm < 1 ? 1 : bpm;
    // tempo x 0.4 x the speed factor ticks a second, in an order that keeps 125 x 0.4 exact.
    const double ticksPerSecond = song->tempo * 2.0 * song->speedFactor / 5.0;
    // At 44100 Hz, tempo 125 gives 50 ticks a second and 882 samples a tick; tempo 140 gives 56
    // and 787.5, cut to 787. A speed factor of 0 would divide by zero, so the old tick length is
    // kept; swMusicMixUnit skips such a song anyway.
    if (ticksPerSecond >= 0.01) {
        song->samplesPerTick = static_cast<int32_t>(sndState->mixRate / ticksPerSecond);
    }
    return true;
}

bool sndMusicSetCallback(sndSong* song, int kind, int instrument, sndMusicCallbackFunction function,
                         int step) {
    sndResetError();
    if (!usable(song)) {
        return false;
    }
    sndMusicCallbackSlot* slot = callbackSlot(song, kind, instrument);
    if (slot == nullptr) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    MixerGuard guard;
    // The ring is made when a function is first set and kept until the song is freed, even if the
    // function is later removed. Entries already queued go to whichever function is set when they
    // fall due, or are dropped if there is none.
    if (slot->ring == nullptr && function != nullptr) {
        slot->ring = static_cast<sndMusicCallbackEntry*>(
            sndMemAlloc(nullptr, SND_MUSIC_RING * static_cast<int>(sizeof(sndMusicCallbackEntry)),
                        "src\\rorozu_music", 0));
        if (slot->ring == nullptr) {
            sndSetError(SND_ERR_MEMORY);
            return false;
        }
        // The ring's memory is not zeroed, and a leftover time could pass for a due entry.
        emptyRing(*slot);
    }
    slot->function = function;
    slot->step = step;
    return true;
}

void sndMusicCallback(sndSong* song, int kind, int value) {
    sndMusicCallbackSlot* slot = callbackSlot(song, kind, value & 0xFF);
    if (slot == nullptr || slot->function == nullptr) {
        return;
    }
    // With a step of 8, rows 0, 8 and 16 are reported and those between are skipped; a step of 0
    // or 1 reports them all. Sync and instrument callbacks ignore the step.
    if ((kind == SND_MUSIC_CALLBACK_ROW || kind == SND_MUSIC_CALLBACK_ORDER) && slot->step > 1 &&
        value % slot->step != 0) {
        return;
    }
    // With this start-up flag the function is called straight from the tick, without the delay
    // that otherwise lines it up with the sound.
    if (sndState->initFlags & 0x80) {
        slot->function(song, value);
        return;
    }
    if (slot->ring == nullptr) {
        return;
    }
    // Audible once the mix buffer ahead of the output has played: the buffer's length after the
    // point of the block the tick falls on.
    const float offsetMs =
        sndState->mixRate > 0 ? song->mixOffset * 1000.0f / sndState->mixRate : 0.0f;
    sndMusicCallbackEntry& entry = slot->ring[slot->write];
    entry.value = static_cast<uint8_t>(value);
    // The time is on the song's own millisecond clock. With 200 ms buffered, a song time of 1000
    // and a tick 441 samples into the block at 44100 Hz, the entry is due at 200 + 1000 + 10 =
    // 1210.
    entry.time = static_cast<float>(sndState->bufferMs) + song->songTime + offsetMs;
    slot->write = (slot->write + 1) % SND_MUSIC_RING;
}

sndMusicVoice* sndMusicAllocVoice(sndSong* song, int songChannel, sndSample* sample) {
    if (song == nullptr || songChannel < 0 || songChannel >= song->channelCount) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return nullptr;
    }
    if (sample == nullptr) {
        sample = sndS3MInvalidSample();
    }
    sndChannelRange* range = &sndState->software;
    if (sample->hardware) {
        range = (sample->mode & SND_HW2D) ? &sndState->hardware2D : &sndState->hardware3D;
    }
    MixerGuard guard;
    if (sndState->channels == nullptr) {
        sndSetError(SND_ERR_UNINITIALISED);
        return nullptr;
    }
    sndChannel* channel = sndChannelAlloc(SND_FREE, range, sample, 255, -1, true);
    if (channel == nullptr) {
        return nullptr;
    }
    // Lent without a sound: the voice's first trigger plays its sample.
    channel->ops.setCurrentSample(channel, nullptr);
    // Reserving the channel keeps it with the song until sndMusicReturnChannel, and the second
    // flag takes it out of 3D handling.
    channel->flags |= SND_CHANNEL_RESERVED | SND_CHANNEL_NO3D;
    sndS3MChannel& owner = song->channels[songChannel];
    sndMusicVoice* voice = owner.voices;
    if (voice == nullptr) {
        voice = static_cast<sndMusicVoice*>(
            sndMemCalloc(nullptr, sizeof(sndMusicVoice), "src\\rorozu_music", 0));
        if (voice == nullptr) {
            // The channel was reserved above, so the flags are taken back before giving up;
            // otherwise it would stay lost to other sounds.
            channel->flags &= ~(SND_CHANNEL_RESERVED | SND_CHANNEL_NO3D);
            sndSetError(SND_ERR_MEMORY);
            return nullptr;
        }
        // The channel's state so far (effects ran on its placeholder) carries over.
        *voice = owner.placeholder;
        voice->next = nullptr;
        // The ramps keep 16 fraction bits, so these stand for 64 and 128.
        voice->volumeRamp = 64 << 16;
        voice->panRamp = 128 << 16;
        voice->volumeDelta = 0;
        voice->periodDelta = 0;
        voice->frequencyDelta = 0;
        owner.voices = voice;
    }
    // A voice holds one channel pointer, so a channel it held before must have been returned first
    // or it would stay reserved. A voice that already existed keeps its other state.
    voice->channel = channel;
    voice->started = false;
    return voice;
}

void sndMusicReturnChannel(sndMusicVoice* voice) {
    sndChannel* channel = voice->channel;
    if (channel == nullptr) {
        return;
    }
    MixerGuard guard;
    // The channel stops while still reserved and the flags come off afterwards, so it becomes
    // available only when silent. The voice record itself stays with its song channel, and a
    // second call finds a null channel and does nothing.
    sndChannelStop(channel->index);
    channel->flags &= ~(SND_CHANNEL_RESERVED | SND_CHANNEL_NO3D);
    voice->channel = nullptr;
    voice->started = false;
}

// The sample is compared by address and not read. Clearing the song's own slot also keeps
// sndMusicFree from freeing the same sample again, and clearing the placeholders and voices keeps
// later ticks from using it.
void sndMusicForgetSample(const sndSample* sample) {
    if (sample == nullptr) {
        return;
    }
    MixerGuard guard;
    for (sndSong* song = sndState->songs; song != nullptr; song = song->next) {
        for (int i = 0; song->samples != nullptr && i < song->sampleCount; ++i) {
            if (song->samples[i] == sample) {
                song->samples[i] = nullptr;
            }
        }
        for (int c = 0; song->channels != nullptr && c < song->channelCount; ++c) {
            sndS3MChannel& channel = song->channels[c];
            if (channel.placeholder.sample == sample) {
                channel.placeholder.sample = nullptr;
            }
            for (sndMusicVoice* v = channel.voices; v != nullptr; v = v->next) {
                if (v->sample == sample) {
                    v->sample = nullptr;
                }
            }
        }
    }
}

namespace {

void drainCallbacks(sndSong* song) {
    forEachCallback(song, [song](sndMusicCallbackSlot& callback) {
        if (callback.ring == nullptr) {
            return;
        }
        for (int n = 0; n < SND_MUSIC_RING; ++n) {
            sndMusicCallbackEntry& entry = callback.ring[callback.next];
            // An entry is due once the song clock has passed it: 1210 waits at a song time of 1210
            // and fires at 1215. The test also fails on the -1 of a free entry, so an empty ring
            // ends the loop at once.
            if (!(entry.time >= 0.0f && entry.time < song->songTime)) {
                break;
            }
            entry.time = -1.0f;
            // The entry is released and the index moved on before the function runs, so a callback
            // that restarts the song, and thereby resets the ring, does not have its reset undone
            // here.
            callback.next = (callback.next + 1) % SND_MUSIC_RING;
            if (callback.function != nullptr) {
                callback.function(song, entry.value);
            }
        }
    });
}

} // namespace

void* swMusicMixUnit(void*, void* currentBuffer, int samples, void*) {
    sndMixer* mixer = sndState->mixer;
    if (mixer == nullptr || currentBuffer == nullptr) {
        return currentBuffer;
    }
    // Bytes for one sample frame, used to step through the block: 2 channels of 16 bits make 4.
    const size_t frameBytes = static_cast<size_t>(mixer->channels) * mixer->bits / 8;
    uint8_t* buffer = static_cast<uint8_t*>(currentBuffer);
    sndSong* next = nullptr;
    for (sndSong* song = sndState->songs; song != nullptr; song = next) {
        next = song->next;
        // A skipped song's clock stands still as well, so its queued callbacks wait until it goes
        // on.
        if (!song->playing || song->paused || song->tickRoutine == nullptr ||
            song->speedFactor == 0.0f) {
            continue;
        }
        drainCallbacks(song);
        int done = 0;
        // Cuts the block at tick boundaries. With 1024 samples and 882 a tick, a fresh song ticks
        // at 0, mixes 882, ticks again and mixes 142; the 740 left over are mixed at the start of
        // the next block, before its first tick.
        while (done < samples && song->playing) {
            if (song->samplesToNextTick <= 0) {
                // sndMusicCallback reads this during the tick to place its entries within the
                // block.
                song->mixOffset = done;
                song->tickRoutine(song);
                // At least 1, because a piece of 0 samples would leave the loop without progress.
                song->samplesToNextTick = song->samplesPerTick > 0 ? song->samplesPerTick : 1;
                // The tick itself may end the song; nothing more of it is then mixed into this
                // block.
                if (!song->playing) {
                    break;
                }
            }
            int piece = samples - done;
            if (piece > song->samplesToNextTick) {
                piece = song->samplesToNextTick;
            }
            sndMixerLock();
            mixer->mix(buffer + done * frameBytes, &song->voices, piece);
            sndMixerUnlock();
            song->samplesToNextTick -= piece;
            done += piece;
        }
        if (song->blockRecords != nullptr && song->blockRecordCount > 0) {
            sndMusicBlockRecord& record = song->blockRecords[song->blockIndex];
            // Taken after the mixing, so the record holds the order and row reached by the block's
            // last tick, while the time is still that of the block's start.
            record.order = static_cast<uint8_t>(song->order);
            record.row = static_cast<uint8_t>(song->row);
            record.songTime = song->songTime;
            song->blockIndex = (song->blockIndex + 1) % song->blockRecordCount;
        }
        // The clock moves by a whole block once the block is done, which is why a tick inside it
        // needs mixOffset for its exact time.
        song->songTime += sndState->blockMs;
    }
    return currentBuffer;
}
