// Tracker songs: the song record, loading (blocking or through the load queue), play, stop,
// pause, looping, master volume, the tempo arithmetic, the finetune table, the engine channels
// lent to song voices and the song callbacks. The format module (music_formats3m) fills a song
// from a file and plays it tick by tick; the software output's music mix unit ticks each playing
// song and mixes its voices from the song's own mixing list.
#pragma once

#include "sound/rorozu.h"
#include "sound/rorozu_stream.h"

#include <atomic>

struct sndS3MCell;
struct sndS3MChannel;

enum { SND_MUSIC_FORMAT_S3M = 2, SND_MUSIC_RING = 256, SND_MUSIC_INSTRUMENT_CALLBACKS = 256 };

// Callback kinds.
enum {
    SND_MUSIC_CALLBACK_ROW = 0,
    SND_MUSIC_CALLBACK_ORDER = 1,
    SND_MUSIC_CALLBACK_SYNC = 2,
    SND_MUSIC_CALLBACK_INSTRUMENT = 3,
};

// Voice flags.
enum : uint32_t {
    SND_VOICE_FREQUENCY = 0x1,
    SND_VOICE_VOLUME = 0x2,
    SND_VOICE_PAN = 0x4,
    SND_VOICE_TRIGGER = 0x8,
    SND_VOICE_STOP = 0x20,
};

typedef void (*sndMusicCallbackFunction)(sndSong* song, int value);
typedef void (*sndMusicTickRoutine)(sndSong* song);
typedef bool (*sndMusicPlayStartRoutine)(sndSong* song);

// One queued callback value and the song time (ms) at which it becomes audible; -1.0 = empty.
struct sndMusicCallbackEntry {
    uint8_t value;
    float time;
};

// A callback with its step (row and order callbacks fire on multiples of it) and its ring.
struct sndMusicCallbackSlot {
    sndMusicCallbackFunction function;
    int step;
    sndMusicCallbackEntry* ring; // SND_MUSIC_RING entries, made when the callback is set
    int next;                    // the entry that fires next
    int write;                   // where the next value is queued
};

// 64 rows of one cell per song channel.
struct sndMusicPattern {
    int rows;
    sndS3MCell* cells;
};

// An engine channel lent to a song channel, with the song's own view of it. The record stays
// with its song channel when the engine channel goes back to the engine (it then has none), so
// the channel's volume and period carry over to its next note.
struct sndMusicVoice {
    sndMusicVoice* next;
    sndChannel* channel; // null: the engine channel was given back
    uint32_t flags;      // SND_VOICE_*
    int period;
    int volume;     // 0..64
    int pan;        // 0..255
    int volumeRamp; // 16.16
    int panRamp;    // 16.16
    int volumeDelta;
    int periodDelta;
    int frequencyDelta;
    sndSample* sample;
    uint32_t startOffset;
    bool started; // the engine channel has played since it was lent
};

// What the mixer records for each block of the mix buffer while the song plays.
struct sndMusicBlockRecord {
    uint8_t order;
    uint8_t row;
    float songTime;
};

struct sndSong {
    sndSong* next; // the engine's song list
    sndSong* prev;
    sndChannelRing voices; // the song's mixing list: engine channels lent to its voices
    uint8_t format;
    char name[29]; // 28 characters and a terminating zero
    sndMusicPattern* patterns;
    int patternCount;
    sndSample** samples;
    int sampleCount;
    sndS3MChannel* channels; // one per pattern track
    int channelCount;
    int maxVoices; // engine channels it may borrow
    int32_t songLength;
    uint8_t* orders;
    uint16_t restartOrder;
    int32_t initialSpeed;
    int32_t initialTempo;
    uint8_t defaultPan[64];
    uint8_t defaultVolume[64];
    uint8_t initialGlobalVolume;
    bool fastVolumeSlides;
    int32_t samplesPerTick;
    int32_t samplesToNextTick;
    int32_t masterVolume; // 0..256
    float speedFactor;    // multiplies the tempo; 0 halts the ticks
    float panSeparation;
    int32_t globalVolume; // 0..64
    int32_t tick;
    int32_t speed;
    int32_t tempo;
    int32_t row;
    int32_t order;
    int32_t patternDelay;
    int32_t nextRow; // -1 = none
    int32_t nextOrder;
    float songTime;    // ms since play
    int32_t mixOffset; // frames of the current block mixed before this tick
    int32_t cullVolume;
    int32_t cullChannels;
    bool paused;
    bool playing;
    bool finished;
    bool looping;
    sndMusicTickRoutine tickRoutine;
    sndMusicPlayStartRoutine playStartRoutine;
    sndMusicCallbackSlot orderCallback;
    sndMusicCallbackSlot rowCallback;
    sndMusicCallbackSlot syncCallback;
    sndMusicCallbackSlot instrumentCallbacks[SND_MUSIC_INSTRUMENT_CALLBACKS];
    std::atomic<bool> ready;
    std::atomic<bool> failed;
    std::atomic<bool> pending; // queued for the load thread and not yet served
    // The load request, kept for the load thread.
    char loadName[256];
    const void* loadData;
    uint32_t loadMode;
    int loadOffset;
    int loadLength;
    int* loadSamples;
    int loadSampleCount;
    sndLoadRequest loadRequest;
    sndMusicBlockRecord* blockRecords; // one per block of the mix buffer
    int blockRecordCount;
    int blockIndex;
};

// Base rate in Hz of a finetune nibble (8..15 are the negative finetunes -8..-1).
int sndMusicFinetuneRate(int finetune);

sndSong* sndMusicCreate();
sndSong* sndMusicLoad(const char* name);
sndSong* sndMusicLoadMemory(const void* data, int offset, int length, uint32_t mode,
                            const int* samples, int count);
// Loads from a file or (mode 0x8000) a memory block; with mode 0x1000000 the load thread does it
// and the song is answered at once, not ready until then. Mode 0x2 loops the song, 0x1 ends it
// after its last order.
sndSong* sndMusicLoadEx(const void* nameOrData, uint32_t mode, int offset, int length,
                        const int* samples, int count);
// Fills a created song from a file or (mode 0x8000) a memory block, narrowed to offset and
// length; the song on success, else null with the loader's error.
sndSong* sndMusicLoadWorker(sndSong* song, const void* nameOrData, uint32_t mode, int offset,
                            int length);
bool sndMusicFree(sndSong* song);
bool sndMusicPlay(sndSong* song);
bool sndMusicStop(sndSong* song);
bool sndMusicSetPaused(sndSong* song, bool paused);
bool sndMusicGetPaused(sndSong* song);
// Master volume, clamped to 0..256.
bool sndMusicSetVolume(sndSong* song, int volume);
bool sndMusicIsPlaying(sndSong* song);
// 1, or -1 for a song that is not ready.
int sndMusicSetLooping(sndSong* song, bool looping);
// Tempo in beats per minute (at least 1) and the tick length in mixed frames from it.
bool sndMusicSetTempo(sndSong* song, int bpm);
// Whether the song has loaded (a queued load sets it when the load thread is done).
bool sndMusicIsReady(sndSong* song);

// Sets the callback of a kind (for instrument callbacks, of that instrument number) with its
// step; a null function removes it.
bool sndMusicSetCallback(sndSong* song, int kind, int instrument, sndMusicCallbackFunction function,
                         int step);
// Fires a song event: a row, an order, a sync effect or an instrument the row names. Row and
// order callbacks fire on multiples of their step. With init flag 0x80 the callback runs at
// once; otherwise the value is queued with the time it becomes audible.
void sndMusicCallback(sndSong* song, int kind, int value);

// Lends an engine channel to a song channel for the sample; the voice, or null when every
// channel is taken.
sndMusicVoice* sndMusicAllocVoice(sndSong* song, int songChannel, sndSample* sample);
// Gives the voice's engine channel back to the engine.
void sndMusicReturnChannel(sndMusicVoice* voice);

// The software output's music mix unit: ticks every playing song and mixes its voices, with the
// song's queued callbacks fired when their time has come.
void* swMusicMixUnit(void* firstBuffer, void* currentBuffer, int samples, void* parameter);

// Every loaded song forgets a sample that is being freed.
void sndMusicForgetSample(const sndSample* sample);
