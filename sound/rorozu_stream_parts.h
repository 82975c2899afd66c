// The stream module's own shared parts: its locks and state, the list, the record's life, the
// double buffer's helpers and the readers' open steps. Only the stream's source files and the
// readers' stream parts include this.
#pragma once

#include "sound/format_wav.h"
#include "sound/rorozu_stream.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace sndStreamParts {

// The service lock is held by the stream thread for each service pass and by every operation
// that changes a stream's channel or the list; the list lock guards linking and the sync pass.
// Lock order: service, then list or mixer; the mixer thread takes the list lock inside its own.
extern sndLock* serviceLock;
extern sndLock* listLock;
// The load queue's own guard, also ordering a queued open's outcome with its open callback.
extern std::mutex queueMutex;

extern sndStream listHead; // the stream list's sentinel
extern std::atomic<DWORD> streamThreadId;
extern std::atomic<bool> inService;
// Set while this thread runs a service pass (the stream thread, or the caller's thread in
// non-real-time mode): a close from a callback then waits for the pass to end.
extern thread_local bool serviceHere;
extern sndDspUnit* syncUnit;
extern int streamBufferMs;
extern std::atomic<float> streamCpu;
extern std::atomic<int> streamPeriod; // ms

// The stream thread waits while no stream plays; a stream that starts to play wakes it.
void wakeStreamThread();

extern const char* const moduleName;

uint8_t loadState(const uint8_t* flag);
void storeState(uint8_t* flag, uint8_t value);
bool nonRealTime();
bool onStreamThread();

// Takes the service lock unless the caller is the stream thread (which holds it in its pass).
struct ServiceHold {
    bool taken;
    ServiceHold() : taken(!onStreamThread()) {
        if (taken) {
            sndLockEnter(serviceLock);
        }
    }
    ~ServiceHold() {
        if (taken) {
            sndLockLeave(serviceLock);
        }
    }
    ServiceHold(const ServiceHold&) = delete;
    ServiceHold& operator=(const ServiceHold&) = delete;
};

struct ListHold {
    ListHold() { sndLockEnter(listLock); }
    ~ListHold() { sndLockLeave(listLock); }
    ListHold(const ListHold&) = delete;
    ListHold& operator=(const ListHold&) = delete;
};

void ensureList();
bool hasFlag(const sndStream* stream, uint32_t flag);
int blockLength();
// Bytes of one frame the stream writes into its sample.
int frameBytes(const sndStream* stream);
// Bytes of one frame as the reader delivers it (stereo when it is mixed down while filling).
int sourceFrameBytes(const sndStream* stream);

// The list and the record's life.
bool isListed(const sndStream* stream);
void linkStream(sndStream* stream);
void unlinkStream(sndStream* stream);
sndStream* allocRecord();
// The reader and its buffers (the file stays open).
void closeReader(sndStream* stream);
// Everything an open allocated, in the record (which stays).
void releaseParts(sndStream* stream);
void freeRecord(sndStream* stream);

// The size of the file behind a stream, leaving its position where it was.
int64_t fileBytes(sndFile* file);
// The smallest power-of-two multiple of `block` that holds `atLeast` bytes.
int roundUpBlocks(int block, int atLeast);

// What a reader's open step found.
struct OpenResult {
    char title[256]; // the reader's title of the data, empty when it has none
    uint32_t mode;
    int frequency;
    int pcmBytes;
    int lengthMs;
    sndReaderLoop loop;
};

// Each reader's open step: the reader's parts in the record, or false with an error (10 when the
// data is not the reader's). They live in the readers' files.
bool openWav(sndStream* stream, OpenResult* out);
bool openOgg(sndStream* stream, OpenResult* out);
bool openMpeg(sndStream* stream, OpenResult* out);

// The double buffer.
// Puts the record's sample, rings and list membership in place (the stream's "create" step).
bool createStreamSample(sndStream* stream, int bufferFrames);
// Records, for every block that starts inside the frames just written, the stream position and
// loop count of its first frame; the position advances.
void advance(sndStream* stream, uint32_t sampleFrame, uint32_t frames);
// Produces up to `request` bytes of the stream's data; fewer (down to none) when it runs out.
int produce(sndStream* stream, uint8_t* out, int request);
void clearDecodeState(sndStream* stream);

// The load queue serves a queued open on the load thread.
bool queueServeStream(sndStream* stream);

} // namespace sndStreamParts
