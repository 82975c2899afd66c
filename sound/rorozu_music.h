// Tracker songs: the song record, its creation, stop and release, and the finetune table. The
// format module (music_formats3m) fills a song from a file and plays it tick by tick; the software
// output mixes each playing song's voices from the song's own mixing list.
#pragma once

#include "sound/rorozu.h"

struct sndS3MCell;
struct sndS3MChannel;

enum { SND_MUSIC_FORMAT_S3M = 2, SND_MUSIC_RING = 256, SND_MUSIC_INSTRUMENT_CALLBACKS = 256 };

typedef void (*sndMusicCallbackFunction)(sndSong* song, int value);
typedef void (*sndMusicTickRoutine)(sndSong* song);
typedef bool (*sndMusicPlayStartRoutine)(sndSong* song);

// One queued callback value and the song time (ms) at which it becomes audible; -1.0 = empty.
struct sndMusicCallbackEntry {
    uint8_t value;
    float time;
};

// A callback with its step (row and order callbacks fire on multiples of it) and its ring.
struct sndMusicCallback {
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

// An engine channel lent to a song channel, with the song's own view of it.
struct sndMusicVoice {
    sndMusicVoice* next;
    sndChannel* channel;
    uint32_t flags; // 1 frequency, 2 volume, 4 pan changed; 8 trigger; 0x20 stop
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
    float songTime; // ms since play
    int32_t cullVolume;
    int32_t cullChannels;
    bool paused;
    bool playing;
    bool finished;
    bool looping;
    sndMusicTickRoutine tickRoutine;
    sndMusicPlayStartRoutine playStartRoutine;
    sndMusicCallback orderCallback;
    sndMusicCallback rowCallback;
    sndMusicCallback syncCallback;
    sndMusicCallback instrumentCallbacks[SND_MUSIC_INSTRUMENT_CALLBACKS];
    bool ready;
    bool failed;
    // The load request, kept for the load thread.
    char loadName[256];
    const void* loadData;
    uint32_t loadMode;
    int loadOffset;
    int loadLength;
    int* loadSamples;
    int loadSampleCount;
    sndMusicBlockRecord* blockRecords; // one per block of the mix buffer
    int blockRecordCount;
    int blockIndex;
};

// Base rate in Hz of a finetune nibble (8..15 are the negative finetunes -8..-1).
int sndMusicFinetuneRate(int finetune);

sndSong* sndMusicCreate();
// Fills a created song from a file or (mode 0x8000) a memory block, narrowed to offset and
// length; the song on success, else null with the loader's error.
sndSong* sndMusicLoadWorker(sndSong* song, const void* nameOrData, uint32_t mode, int offset,
                            int length);
bool sndMusicFree(sndSong* song);
