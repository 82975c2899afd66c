// Streams: sounds decoded while they play. A stream owns a reader (WAV, Ogg Vorbis, MPEG audio or
// raw data), a double buffer held in an internal sample that loops for ever, and a channel. The
// stream thread's service refills whichever half the channel has just left; sync points fire a
// callback when playback passes them; the load thread opens streams (and songs) queued by
// non-blocking opens.
//
// Sync points are kept in offset order around two fixed entries: "head" (offset 0), which anchors
// the circular list and is never visited, and "tail" (offset 0xFFFFFFFF), which stays last and is
// never reached by playback.
#pragma once

#include "sound/rorozu.h"

#include <atomic>
#include <cstdint>

enum { SND_SYNC_NAME = 256, SND_STREAM_CHANNELS = 16 };

// Mode bit: the open is queued to the load thread and the call returns at once.
enum : uint32_t { SND_NONBLOCKING = 0x1000000 };

struct sndSyncPoint {
    sndSyncPoint* next;
    sndSyncPoint* prev;
    uint32_t offset; // frames
    uint32_t identifier;
    char name[SND_SYNC_NAME];
};

// Sync, end and open-completion callbacks: (stream, point name or null, point offset or 0, user
// value). Sync callbacks run on the mixer thread inside its block (the mixer and list locks held),
// end callbacks on the stream thread inside its service pass, open callbacks on the load thread:
// a sync callback must not call stream or channel operations; an end callback may stop or close
// streams (a close there takes effect when the pass ends).
typedef bool (*sndStreamCallback)(sndStream* stream, void* buffer, int length, void* userValue);

// A request of the load queue. Streams embed theirs; the music module queues songs with its own
// `serve`, which loads the song, marks it ready or failed and runs its completion callback.
// A request with no `serve` is an empty one: the load thread pauses 25 ms on it.
struct sndLoadRequest {
    sndLoadRequest* next;
    void (*serve)(void* object);
    void (*abandon)(void* object); // the request is dropped unserved when the engine closes
    void* object;
};

// What a reader does for a stream: decode its next block, optionally seek (to a frame) and reset
// its decoder, and close. `fill` answers true while data continues and false at the end, with the
// bytes it produced.
struct sndStreamReader {
    bool (*fill)(sndStream* stream, void* source, int sourceBytes, void* destination, int* bytes);
    bool (*seek)(sndStream* stream, uint32_t frame);
    void (*reset)(sndStream* stream);
    void (*close)(sndStream* stream);
    // The decoded length in bytes as the source tells it now (it may have grown).
    int64_t (*length)(sndStream* stream);
};

// Per buffer block: the stream position of its first frame and the loop count it was written
// with. Read by the mixer thread's sync pass while the stream thread writes.
struct sndStreamBlock {
    std::atomic<uint32_t> position{};
    std::atomic<int32_t> loops{};
};

enum : uint32_t {
    SND_STREAM_READY = 0x1,
    SND_STREAM_OPEN_FAILED = 0x2,
    SND_STREAM_PLAYING = 0x4,
    SND_STREAM_ENDED = 0x8,
    SND_STREAM_NEEDS_RESET = 0x10,
    SND_STREAM_NEEDS_PREFILL = 0x20,
    SND_STREAM_SEEKING = 0x40,
    SND_STREAM_CLOSING = 0x80,
    SND_STREAM_PENDING = 0x100,
    SND_STREAM_DATA_ENDED = 0x200,     // the reader ran out: the end countdown runs
    SND_STREAM_CLOSE_DEFERRED = 0x400, // closed by a callback in the service: freed after the pass
};

struct sndStream {
    sndStream* next; // the engine's stream list
    sndStream* prev;
    sndSample* sample; // "Streamer Sample"
    sndFile* file;
    std::atomic<uint32_t> mode{};
    sndStreamReader reader;
    void* readerState;
    int frequency;
    int dataStart;  // bytes: where the reader's data begins in the file
    int dataLength; // bytes of file data
    int readBlock;  // the reader's block of raw bytes (WAV block alignment)
    bool monoMix;   // stereo data mixed down to mono while filling

    uint8_t* readBuffer;
    int readBufferSize;
    uint8_t* decodeBuffer;
    int decodeBufferSize;
    int decodeFill;
    int decodeOffset;
    int skipBytes;

    std::atomic<int> channel{}; // -1 when not playing
    int channels[SND_STREAM_CHANNELS];
    int currentHalf;
    uint32_t position; // frames written so far
    uint32_t seekTarget;
    sndStreamBlock* blocks; // one per mixing block of the sample
    int blockCount;
    sndStreamBlock* mixBlocks; // one per block of the mix buffer (software samples)
    int mixBlockCount;
    uint32_t lengthFrames;
    int lengthBytes;
    int lengthMs; // -1: computed from the frames
    uint32_t loopStart;
    uint32_t loopEnd; // inclusive; no loop when not above the start
    int loopCount;    // remaining; -1 endless
    std::atomic<int> loopsDone{};
    std::atomic<int> endCountdown{}; // ms x 256; -1 not ending
    sndSyncPoint syncHead;
    sndSyncPoint syncTail;
    sndSyncPoint* syncCursor; // the next point to pass
    int syncLoops;            // the loop count the cursor was last walked with
    std::atomic<sndStreamCallback> syncCallback{};
    std::atomic<sndStreamCallback> endCallback{};
    std::atomic<sndStreamCallback> openCallback{};
    std::atomic<void*> userValue{};
    sndDspUnit* dspUnits; // the stream's own chain, in priority order, run over each filled half
    std::atomic<uint32_t> flags{};
    std::atomic<int64_t> pendingPosition{}; // -1 none
    sndCpuTimer cpuTimer;
    std::atomic<float> cpuUse{};

    // What a non-blocking open hands to the load thread.
    sndLoadRequest request;
    std::atomic<bool> serving{}; // the load thread is still at work on the record
    char* queuedName;            // a copy of the file name
    const void* queuedData;      // or the caller's memory block
    uint32_t queuedMode;
    int queuedOffset;
    int queuedLength;
};

// ---- Sync points
// Sets up an empty list: head and tail linked to each other, the cursor on the tail.
void sndStreamSyncListInit(sndStream* stream);
// Inserts a point before the first entry whose offset is not smaller; error 12 when memory fails.
sndSyncPoint* sndStreamAddSyncPoint(sndStream* stream, uint32_t offset, const char* name);
// The n-th point counting from 1, null when there are fewer.
sndSyncPoint* sndStreamGetSyncPoint(sndStream* stream, int n);
// Unlinks and frees a point.
bool sndStreamDeleteSyncPoint(sndSyncPoint* point);
// Removes every point of the stream (head and tail stay).
void sndStreamDeleteSyncPoints(sndStream* stream);

// ---- Streams
sndStream* sndStreamOpen(const void* nameOrData, uint32_t mode, int offset, int length);
// Opens into `record` (a queued one) or, with null, a new record.
sndStream* sndStreamOpenEx(sndStream* record, const void* nameOrData, uint32_t mode, int offset,
                           int length);
int sndStreamPlay(int channel, sndStream* stream);
int sndStreamPlayEx(int channel, sndStream* stream, sndDspUnit* unit, bool paused);
bool sndStreamStop(sndStream* stream);
bool sndStreamStopEx(sndStream* stream, bool callEndCallback);
bool sndStreamClose(sndStream* stream);
bool sndStreamSetMode(sndStream* stream, uint32_t mode);
sndSample* sndStreamGetSample(sndStream* stream);
int sndStreamGetTime(sndStream* stream);
int sndStreamGetPosition(sndStream* stream);
bool sndStreamSetPosition(sndStream* stream, int offset);
bool sndStreamSetSyncCallback(sndStream* stream, sndStreamCallback callback, void* userValue);
bool sndStreamSetEndCallback(sndStream* stream, sndStreamCallback callback, void* userValue);
// The callback run (on the load thread) when a non-blocking open has finished, ready or failed;
// set after it finished, it runs at once on the caller's thread.
bool sndStreamSetOpenCallback(sndStream* stream, sndStreamCallback callback);
// Whether a non-blocking open has finished and how: 1 ready, -1 failed, 0 still pending.
int sndStreamGetOpenState(sndStream* stream);

// The stream's own DSP units: each active one runs, in priority order, over every half the
// stream fills (callback(half, current buffer, frames, user value)). Created inactive.
sndDspUnit* sndStreamCreateDsp(sndStream* stream, sndDspCallback callback, int priority,
                               void* userValue);
bool sndStreamSetDspActive(sndStream* stream, sndDspUnit* unit, bool active);
bool sndStreamFreeDsp(sndStream* stream, sndDspUnit* unit);
// Seeks to a time in ms (a remainder of a frame counts as a whole frame).
bool sndStreamSetTime(sndStream* stream, int ms);
// The stream thread's measured period in ms when there are no software channels (10 otherwise).
int sndStreamGetPeriod();

// ---- The machinery
bool sndStreamFillHalf(sndStream* stream, bool prefill);
bool sndStreamDecode(sndStream* stream, uint8_t* buffer, int bytes, bool prefill);
void sndStreamService(int elapsedMs);
void* sndStreamSyncCallback(void* firstBuffer, void* currentBuffer, int samples, void* parameter);
bool sndStreamSeek(sndStream* stream, uint32_t offset, bool force, bool noPrefill);
void sndStreamPrefill(sndStream* stream);
bool sndStreamThreadStart();
void sndStreamThreadStop();
// The time share of the last fills, summed over the playing streams.
float sndStreamGetCpuUse();
// The double-buffer length in ms (400 by default).
int sndStreamGetBufferLength();
void sndStreamSetBufferLength(int ms);

// ---- The load queue
bool sndLoadThreadStart();
void sndLoadThreadStop();
// Appends a request (under the queue's lock); the load thread serves it.
void sndLoadQueueAppend(sndLoadRequest* request);

// ---- The readers' stream fills
bool wavStreamFill(sndStream* stream, void* source, int sourceBytes, void* destination, int* bytes);
bool oggStreamFill(sndStream* stream, void* source, int sourceBytes, void* destination, int* bytes);
bool mpegStreamFill(sndStream* stream, void* source, int sourceBytes, void* destination,
                    int* bytes);
