// Streams: the record and its list, open (the readers tried in turn, or raw data), play, stop,
// close and the stream's settings.
#include "sound/rorozu_stream.h"

#include "sound/format_mpeg.h"
#include "sound/format_oggvorbis.h"
#include "sound/format_wav.h"
#include "sound/rorozu_dsp.h"
#include "sound/rorozu_sample.h"
#include "sound/rorozu_stream_parts.h"
#include "sound/sound_software.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <new>

namespace sndStreamParts {

// Opens audio as streams that play through a sample used as a double buffer, so the sound need not
// be loaded whole. An open finds a reader for the source, sizes the buffers, creates the sample,
// links the record into a circular list and seeks to the first frame; play then refills the sample
// if needed and starts a channel on it. A non-blocking open hands out a pending record at once,
// and atomic flag bits in the record tell which calls it accepts. Where the service hold and the
// list hold are both needed, the service hold is taken first.
sndLock* serviceLock = nullptr;
sndLock* listLock = nullptr;
std::mutex queueMutex;

sndStream listHead; // the stream list's sentinel
std::atomic<DWORD> streamThreadId{0};
std::atomic<bool> inService{false};
// Kept per thread so that sndStreamClose can tell a close made from within a service pass, which
// must put off the freeing, from one made on another thread.
thread_local bool serviceHere = false;
sndDspUnit* syncUnit = nullptr;
int streamBufferMs = 400;
std::atomic<float> streamCpu{0.0f};

const char* const moduleName = "src\\rorozu_stream";

// The acquire here pairs with the release in storeState: whoever reads the new value also sees
// what the writer stored before it.
uint8_t loadState(const uint8_t* flag) {
    return __atomic_load_n(flag, __ATOMIC_ACQUIRE);
}
void storeState(uint8_t* flag, uint8_t value) {
    __atomic_store_n(flag, value, __ATOMIC_RELEASE);
}

bool nonRealTime() {
    return sndState->outputType == 12 || (sndState->nonRealTime & 1) != 0;
}

// A stored id of zero counts as no thread, so the answer is false until an id has been set.
bool onStreamThread() {
    DWORD id = streamThreadId.load();
    return id != 0 && id == GetCurrentThreadId();
}

// An empty list is a sentinel that points at itself, so linking and unlinking need no case for a
// first or last record. A null sndState->streams means the links are not set up yet.
void ensureList() {
    if (sndState->streams == nullptr) {
        listHead.next = &listHead;
        listHead.prev = &listHead;
        sndState->streams = &listHead;
    }
}

// True when at least one of the given bits is set, not only when all are; sndStreamSetOpenCallback
// relies on this by asking for two bits at once.
bool hasFlag(const sndStream* stream, uint32_t flag) {
    return (stream->flags.load(std::memory_order_acquire) & flag) != 0;
}

// The fallback of 256 keeps the result above zero, as the callers divide by it.
int blockLength() {
    int length = __atomic_load_n(&sndState->blockLength, __ATOMIC_RELAXED);
    return length > 0 ? length : 256;
}

std::atomic<int> streamPeriod{10}; // ms

// Bytes of one frame the stream writes into its sample.
int frameBytes(const sndStream* stream) {
    uint32_t mode = stream->mode.load();
    int bytes = (mode & SND_16BITS) ? 2 : 1;
    // A stream that is mixed down keeps the stereo bit in its mode but writes one channel: 16-bit
    // stereo takes 4 bytes a frame, or 2 with monoMix.
    if ((mode & SND_STEREO) && !stream->monoMix) {
        bytes *= 2;
    }
    return bytes;
}

// Bytes of one frame as the reader delivers it (stereo when it is mixed down while filling).
int sourceFrameBytes(const sndStream* stream) {
    // monoMix is set only for stereo data, so doubling gives back the unmixed size: 2 bytes in the
    // sample mean 4 from the reader for 16-bit data.
    return frameBytes(stream) * (stream->monoMix ? 2 : 1);
}

// ---- The list ----
bool isListed(const sndStream* stream) {
    if (stream == nullptr || sndState->streams == nullptr) {
        return false;
    }
    ListHold hold;
    // Only addresses are compared; nothing is read through the pointer asked about.
    for (sndStream* s = listHead.next; s != &listHead; s = s->next) {
        if (s == stream) {
            return true;
        }
    }
    return false;
}

// Appends at the tail, just before the sentinel. The record's own links are set before its
// neighbours are pointed at it.
void linkStream(sndStream* stream) {
    ensureList();
    ServiceHold service;
    ListHold hold;
    stream->prev = listHead.prev;
    stream->next = &listHead;
    listHead.prev->next = stream;
    listHead.prev = stream;
}

// Null links mean "not listed", so a record that was never linked passes through unchanged.
// Clearing them afterwards matters, because sndStreamOpenEx tests next to see whether a record is
// on the list.
void unlinkStream(sndStream* stream) {
    ServiceHold service;
    ListHold hold;
    if (stream->next != nullptr && stream->prev != nullptr) {
        stream->prev->next = stream->next;
        stream->next->prev = stream->prev;
    }
    stream->next = stream->prev = nullptr;
}

sndStream* allocRecord() {
    void* memory = sndMemCalloc(nullptr, sizeof(sndStream), moduleName, 0);
    if (memory == nullptr) {
        sndSetError(SND_ERR_MEMORY);
        return nullptr;
    }
    // The memory comes from the sound allocator, so the record is constructed in place here and
    // needs the explicit destructor call in freeRecord.
    sndStream* stream = new (memory) sndStream();
    // Minus one stands for "none", because zero is a usable channel and, for pendingPosition, a
    // usable frame.
    stream->channel = -1;
    for (int& c : stream->channels) {
        c = -1;
    }
    stream->endCountdown = -1;
    stream->pendingPosition = -1;
    stream->loopCount = -1;
    stream->lengthMs = -1;
    sndStreamSyncListInit(stream);
    return stream;
}

// Everything an open allocated, in the record (which stays).
// The reader and its buffers (the file stays open).
void closeReader(sndStream* stream) {
    // The reader closes first, while its state, its buffers and the file are still in the record.
    if (stream->reader.close != nullptr) {
        stream->reader.close(stream);
    }
    // Clearing the callbacks keeps close from running twice when releaseParts follows a reader
    // that was already closed.
    stream->reader = sndStreamReader{};
    stream->readerState = nullptr;
    sndMemFree(nullptr, stream->readBuffer);
    sndMemFree(nullptr, stream->decodeBuffer);
    stream->readBuffer = stream->decodeBuffer = nullptr;
    stream->readBufferSize = stream->decodeBufferSize = 0;
    stream->decodeFill = stream->decodeOffset = 0;
    stream->skipBytes = 0;
}

void releaseParts(sndStream* stream) {
    closeReader(stream);
    if (stream->file != nullptr) {
        sndFileClose(stream->file);
        stream->file = nullptr;
    }
    sndSample* sample = stream->sample;
    sndStreamBlock* blocks = stream->blocks;
    sndStreamBlock* mixBlocks = stream->mixBlocks;
    {
        // Pointers and counts are cleared together under the hold, so other holders of the list
        // lock see either all the parts or none. The freeing itself happens after the hold has
        // ended, on the local copies.
        ListHold hold;
        stream->sample = nullptr;
        stream->blocks = stream->mixBlocks = nullptr;
        stream->blockCount = stream->mixBlockCount = 0;
    }
    if (sample != nullptr) {
        sndSampleFree(sample);
    }
    sndMemFree(nullptr, blocks);
    sndMemFree(nullptr, mixBlocks);
    sndStreamDeleteSyncPoints(stream);
}

// Ends the record itself, so it must be off the list, or never have been linked, before this is
// called.
void freeRecord(sndStream* stream) {
    releaseParts(stream);
    while (sndDspUnit* unit = stream->dspUnits) {
        stream->dspUnits = unit->next;
        sndMemFree(nullptr, unit);
    }
    sndMemFree(nullptr, stream->queuedName);
    stream->~sndStream();
    sndMemFree(nullptr, stream);
}

// Doubles the block rather than adding blocks, so the result can exceed the nearest multiple: a
// block of 1152 with at least 3000 gives 4608, not 3456. A block of zero or less counts as 1.
int roundUpBlocks(int block, int atLeast) {
    int size = block > 0 ? block : 1;
    while (size < atLeast) {
        size *= 2;
    }
    return size;
}

// Measures by seeking to the end, then returns to the old position so that a reader in the middle
// of the data keeps its place.
int64_t fileBytes(sndFile* file) {
    int at = sndFileTell(file);
    sndFileSeek(file, 0, SEEK_END);
    int64_t size = sndFileTell(file);
    sndFileSeek(file, at, SEEK_SET);
    return size;
}

} // namespace sndStreamParts

using namespace sndStreamParts;

namespace {

// The highest sampling rate a stream plays (studio rates go to 384 kHz).
const int kMostStreamRate = 384000;

// ---- Raw data ----
bool rawFill(sndStream* stream, void*, int, void* destination, int* bytes) {
    // bytes carries the request in and the delivered amount out. It is zeroed before the checks so
    // that an early return reports nothing delivered.
    int request = *bytes;
    *bytes = 0;
    if (destination == nullptr || request <= 0) {
        return false;
    }
    bool words = (stream->mode.load() & SND_16BITS) != 0;
    int got = words ? sndFileRead(destination, 2, request / 2, stream->file)
                    : sndFileRead(destination, 1, request, stream->file);
    *bytes = got > 0 ? got : 0;
    // A short read answers false although some bytes arrived, so the count has to be looked at as
    // well as the answer.
    return got == request;
}

int64_t rawLength(sndStream* stream) {
    return fileBytes(stream->file);
}

bool rawSeek(sndStream* stream, uint32_t frame) {
    // The file holds unmixed frames, hence the source frame size. The product is formed in 64 bits
    // and refused if the file position cannot hold it: frame 600000000 at 4 bytes would be byte
    // 2400000000, above INT_MAX.
    int64_t byte = int64_t(frame) * sourceFrameBytes(stream);
    stream->skipBytes = 0;
    return byte <= INT_MAX && sndFileSeek(stream->file, int(byte), SEEK_SET) >= 0;
}

} // namespace

// ---- Open
// ------------------------------------------------------------------------------------------

namespace {

void serveStream(void* object) {
    queueServeStream(static_cast<sndStream*>(object));
}

// Turns a queued open that will not be served into a failed one: sndStreamGetOpenState goes from 0
// to -1, and sndStreamClose then accepts the record.
void abandonStream(void* object) {
    auto* stream = static_cast<sndStream*>(object);
    stream->flags.fetch_and(~uint32_t(SND_STREAM_PENDING));
    stream->flags.fetch_or(SND_STREAM_OPEN_FAILED);
}

char* copyName(const char* name) {
    int length = sndStrLen(name);
    auto* copy = static_cast<char*>(sndMemAlloc(nullptr, length + 1, moduleName, 0));
    if (copy != nullptr) {
        std::memcpy(copy, name, size_t(length) + 1);
    }
    return copy;
}

sndStream* openNonBlocking(const void* nameOrData, uint32_t mode, int offset, int length) {
    // Checked before a record exists, so a failure here leaves nothing to undo.
    if (!sndLoadThreadStart()) {
        return nullptr;
    }
    sndStream* stream = allocRecord();
    if (stream == nullptr) {
        return nullptr;
    }
    if (mode & SND_LOAD_MEMORY) {
        // A memory block is kept by pointer and must stay valid until the open has been served. A
        // name is copied, so the caller's string may go at once; freeRecord frees the copy.
        stream->queuedData = nameOrData;
    } else {
        stream->queuedName = copyName(static_cast<const char*>(nameOrData));
        if (stream->queuedName == nullptr) {
            freeRecord(stream);
            sndSetError(SND_ERR_MEMORY);
            return nullptr;
        }
    }
    stream->queuedMode = mode & ~uint32_t(SND_NONBLOCKING);
    stream->queuedOffset = offset;
    stream->queuedLength = length;
    stream->flags = SND_STREAM_PENDING;
    stream->request.serve = serveStream;
    stream->request.abandon = abandonStream;
    stream->request.object = stream;
    // Linked before it is queued, so the record is on the list by the time the request can be
    // served.
    linkStream(stream);
    sndLoadQueueAppend(&stream->request);
    return stream;
}

} // namespace

sndStream* sndStreamOpen(const void* nameOrData, uint32_t mode, int offset, int length) {
    sndResetError();
    return sndStreamOpenEx(nullptr, nameOrData, mode, offset, length);
}

// With a null record this makes its own, marks it ready on success and frees it on failure. With a
// given record only the parts are released on failure, and the ready flag is not set here; both
// the record and that flag stay the caller's business.
sndStream* sndStreamOpenEx(sndStream* record, const void* nameOrData, uint32_t mode, int offset,
                           int length) {
    if (!sndState->initialised) {
        sndSetError(SND_ERR_UNINITIALISED);
        return nullptr;
    }
    // Where contradicting bits come together one wins: 2D over HW2D, 16 bits over 8, and stereo
    // over both mono and multichannel.
    if (mode & SND_2D) {
        mode &= ~uint32_t(SND_HW2D);
    }
    if (mode & SND_16BITS) {
        mode &= ~uint32_t(SND_8BITS);
    }
    if (mode & SND_STEREO) {
        mode &= ~uint32_t(SND_MONO | SND_MULTICHANNEL);
    }
    if (nameOrData == nullptr) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return nullptr;
    }
    if (record == nullptr && (mode & SND_NONBLOCKING)) {
        return openNonBlocking(nameOrData, mode, offset, length);
    }
    mode &= ~uint32_t(SND_NONBLOCKING);

    bool own = record == nullptr;
    sndStream* stream = own ? allocRecord() : record;
    if (stream == nullptr) {
        return nullptr;
    }
    stream->mode = mode;
    // The error is taken by value and set last, because the releasing calls may change the current
    // error. A failure can come after the record was linked, so an own record is unlinked before
    // it is freed.
    auto fail = [&](int error) -> sndStream* {
        releaseParts(stream);
        if (own) {
            if (stream->next != nullptr) {
                unlinkStream(stream);
            }
            freeRecord(stream);
        }
        sndSetError(error);
        return nullptr;
    };

    // The source: a memory block, or a file ("file://" names a plain path).
    const char* name = nullptr;
    if (mode & SND_LOAD_MEMORY) {
        // The size given counts from the start of the block, so the offset is added: offset 100
        // and length 50 open 150 bytes, of which the window below leaves bytes 100 to 149.
        stream->file = sndFileOpen(nameOrData, SND_FILE_MEMORY, std::max(offset, 0) + length);
    } else {
        name = static_cast<const char*>(nameOrData);
        if (sndStrNCmp(name, "file://", 7) == 0) {
            name += 7;
        }
        stream->file = sndFileOpen(name, SND_FILE_DISK, 0);
    }
    if (stream->file == nullptr) {
        return fail(SND_ERR_FILE_NOT_FOUND);
    }
    if (offset > 0) {
        sndFileSetWindowStart(stream->file, offset);
    }
    // The window's end is inclusive, hence the minus one. A length of zero sets no end.
    if (length > 0) {
        sndFileSetWindowEnd(stream->file, std::max(offset, 0) + length - 1);
    }

    OpenResult opened{};
    opened.mode = mode;
    if (mode & SND_LOAD_RAW) {
        sndFileSeek(stream->file, 0, SEEK_END);
        int size = sndFileTell(stream->file);
        sndFileSeek(stream->file, 0, SEEK_SET);
        if (size <= 0) {
            return fail(SND_ERR_FILE_DECODING);
        }
        // Raw data has no header to state a rate, so 44100 is assumed; width and channels come
        // from the caller's mode.
        opened.frequency = 44100;
        opened.pcmBytes = size;
        // Minus one passes by the calculation further down, which runs only for zero;
        // sndStreamGetTime then derives the length from the frame count.
        opened.lengthMs = -1;
        stream->reader = {rawFill, rawSeek, nullptr, nullptr, rawLength};
        stream->dataLength = size;
        stream->readBlock = 1;
    } else {
        // WAV, then Ogg Vorbis, then MPEG audio: the next reader only while the data is not
        // recognised (error 10); any other failure ends the open.
        bool (*const readers[])(sndStream*, OpenResult*) = {openWav, openOgg, openMpeg};
        bool found = false;
        for (auto reader : readers) {
            // Set afresh for each reader, so one that refuses without naming an error counts as
            // not recognising the data.
            sndSetError(SND_ERR_FILE_FORMAT);
            // Drops what a refused reader filled in, so that its title or loop cannot end up in
            // another format's result.
            opened = OpenResult{};
            opened.mode = mode;
            sndFileSeek(stream->file, 0, SEEK_SET);
            if (reader(stream, &opened)) {
                found = true;
                break;
            }
            closeReader(stream);
            if (sndGetError() != SND_ERR_FILE_FORMAT) {
                return fail(sndGetError());
            }
        }
        if (!found) {
            return fail(SND_ERR_FILE_FORMAT);
        }
    }
    // The double buffer is sized by the rate: a small damaged file stating tens of megahertz
    // would take hundreds of megabytes for it.
    if (opened.frequency < 1 || opened.frequency > kMostStreamRate) {
        return fail(SND_ERR_FILE_FORMAT);
    }
    stream->frequency = opened.frequency;
    uint32_t streamMode = opened.mode;
    // Data that is mono already needs no mixing down, so the request for it is dropped.
    if (streamMode & SND_MONO) {
        streamMode &= ~uint32_t(SND_FORCE_MONO);
    }
    stream->monoMix = (streamMode & SND_FORCE_MONO) && (streamMode & SND_STEREO);
    stream->mode = streamMode;
    if (stream->monoMix) {
        // Stereo is decoded into the decode buffer and mixed down as it is copied out.
        int read = 4096;
        if (stream->reader.fill == wavStreamFill && stream->readBufferSize > 0) {
            // Takes as many whole blocks as fit in 4096 bytes, but at least one: a block of 1000
            // gives 4000, a block of 6000 gives 6000. readBlock is a divisor here, so the WAV
            // reader must have set it to at least 1.
            read = std::max(stream->readBlock, 4096 / stream->readBlock * stream->readBlock);
        } else if (stream->readBufferSize > read) {
            read = stream->readBufferSize;
        }
        stream->readBufferSize = read;
        stream->decodeBufferSize = std::max(stream->decodeBufferSize, 40960);
    }
    // The buffers are allocated only now, because mixing down may just have changed both sizes.
    if (stream->readBufferSize > 0) {
        stream->readBuffer =
            static_cast<uint8_t*>(sndMemCalloc(nullptr, stream->readBufferSize, moduleName, 0));
    }
    if (stream->decodeBufferSize > 0) {
        stream->decodeBuffer =
            static_cast<uint8_t*>(sndMemCalloc(nullptr, stream->decodeBufferSize, moduleName, 0));
    }
    if ((stream->readBufferSize > 0 && stream->readBuffer == nullptr) ||
        (stream->decodeBufferSize > 0 && stream->decodeBuffer == nullptr)) {
        return fail(SND_ERR_MEMORY);
    }

    // The double buffer: whole mixing blocks, at least one, per half.
    int block = blockLength();
    // At 400 ms and 44100 Hz this gives 17640 frames, which blocks of 256 round down to 17408. The
    // raise to one block comes before the rounding, so a very low rate still ends with one block
    // instead of zero.
    int64_t frames = int64_t(streamBufferMs) * std::max(stream->frequency, 1) / 1000;
    frames = std::max<int64_t>(frames, block);
    frames -= frames % block;
    // Both halves together must fit an int when counted in bytes, at up to 4 bytes a frame.
    if (frames * 2 > INT_MAX / 4) {
        return fail(SND_ERR_MEMORY);
    }
    if (!createStreamSample(stream, int(frames))) {
        return fail(sndGetError() == SND_ERR_NONE ? SND_ERR_MEMORY : sndGetError());
    }
    // A record from openNonBlocking is on the list already and must not be linked twice. A new one
    // is linked only here, once its sample exists.
    if (stream->next == nullptr) {
        linkStream(stream);
    }
    stream->sample->name[0] = '\0';
    if (opened.title[0] != '\0') {
        sndStrCpy(stream->sample->name, opened.title);
    } else if (name != nullptr) {
        sndStrNCpy(stream->sample->name, name, 255);
        stream->sample->name[255] = '\0';
    }
    int perFrame = sourceFrameBytes(stream);
    stream->lengthBytes = opened.pcmBytes;
    // pcmBytes counts what the reader delivers before mixing down, hence the source frame size.
    // Bytes left over after the last whole frame are not counted.
    stream->lengthFrames = uint32_t(opened.pcmBytes / perFrame);
    stream->lengthMs = opened.lengthMs;
    // Zero means the reader gave no length. The result is rounded up: 100 frames at 44100 Hz last
    // 2.27 ms and count as 3.
    if (stream->lengthMs == 0) {
        int64_t ms = (int64_t(stream->lengthFrames) * 1000 + stream->frequency - 1) /
                     std::max(stream->frequency, 1);
        stream->lengthMs = int(std::min<int64_t>(ms, INT_MAX));
    }
    // An empty or reversed loop is ignored and leaves the record's loop points alone.
    if (opened.loop.end > opened.loop.start) {
        stream->loopStart = opened.loop.start;
        stream->loopEnd = opened.loop.end;
    }
    stream->loopCount = -1;
    stream->loopsDone = 0;
    stream->syncLoops = 0;

    // Takes the position that sndStreamSetPosition stored while the open was pending, and clears
    // it in the same step so that it is used once. A position at or past the end starts the stream
    // at frame 0 instead of failing the open.
    int64_t pending = stream->pendingPosition.exchange(-1);
    if (stream->lengthFrames == 0 ||
        !sndStreamSeek(
            stream, pending >= 0 && pending < int64_t(stream->lengthFrames) ? uint32_t(pending) : 0,
            true, true)) {
        return fail(stream->lengthFrames == 0 ? SND_ERR_FILE_FORMAT : sndGetError());
    }
    if (own) {
        stream->flags.fetch_or(SND_STREAM_READY);
    }
    return stream;
}

// ---- Play, stop, close
// -----------------------------------------------------------------------------

int sndStreamPlay(int channel, sndStream* stream) {
    return sndStreamPlayEx(channel, stream, nullptr, false);
}

// Refuses a stream that is unlisted, closing or not ready before it takes the service hold.
// Answers the channel handle, or -1.
int sndStreamPlayEx(int channel, sndStream* stream, sndDspUnit* unit, bool paused) {
    sndResetError();
    if (stream == nullptr || !isListed(stream)) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return -1;
    }
    if (hasFlag(stream, SND_STREAM_CLOSING)) {
        return -1;
    }
    if (!sndState->initialised || loadState(&sndState->streamThreadState) != 0) {
        sndSetError(SND_ERR_UNINITIALISED);
        return -1;
    }
    if (!hasFlag(stream, SND_STREAM_READY) || hasFlag(stream, SND_STREAM_OPEN_FAILED)) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return -1;
    }
    // An unknown unit fails: answering 0 would hand the caller a real channel it never got.
    if (!sndDspIsValid(unit)) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return -1;
    }
    ServiceHold service;
    int requests[SND_STREAM_CHANNELS];
    for (int& r : requests) {
        r = SND_FREE;
    }
    int count = 1;
    // A multichannel sample asks for one channel per sample channel, capped at one less than the
    // array holds; others ask for a single channel.
    if ((stream->sample->mode & SND_MULTICHANNEL) && stream->sample->channelCount > 1) {
        count = std::min(stream->sample->channelCount, SND_STREAM_CHANNELS - 1);
    }
    // Playing a stream that already plays does not restart its data: it answers the current
    // handle. If that channel has stopped meanwhile, the sample is started again on the same
    // channel.
    if (hasFlag(stream, SND_STREAM_PLAYING)) {
        int current = stream->channel.load();
        if (current >= 0 && !sndChannelIsPlaying(current)) {
            // The low 12 bits of the handle are used as the channel number, so handle 0x5003 asks
            // for channel 3.
            requests[0] = current & 0xFFF;
            int again = sndPlaySampleEx(requests, count, stream->sample, unit, paused);
            if (again != -1) {
                stream->channel = again;
                stream->channels[0] = again;
            }
            sndResetError();
            return again;
        }
        return current;
    }
    stream->cpuUse = 0.0f;
    stream->flags.fetch_and(~uint32_t(SND_STREAM_ENDED));
    stream->flags.fetch_or(SND_STREAM_PLAYING);
    wakeStreamThread();
    // The buffer must hold the right data before the channel starts. A waiting prefill comes
    // first; otherwise a stream marked for reset goes back to frame 0.
    if (hasFlag(stream, SND_STREAM_NEEDS_PREFILL)) {
        sndStreamPrefill(stream);
    } else if (hasFlag(stream, SND_STREAM_NEEDS_RESET)) {
        sndStreamSeek(stream, 0, true, false);
    }
    requests[0] = channel;
    // Started paused whatever the caller asked for; that choice is applied once the start is known
    // to have worked.
    int handle = sndPlaySampleEx(requests, count, stream->sample, unit, true);
    if (handle == -1) {
        // Stopping takes back the playing flag set above. The error is set afterwards, because the
        // stop may set its own.
        sndStreamStopEx(stream, false);
        sndSetError(SND_ERR_PLAY);
        return -1;
    }
    sndChannelSetPaused(handle, paused);
    {
        ListHold hold;
        stream->channel = handle;
        stream->channels[0] = handle;
    }
    // Makes the next fresh start rewind, since playing moves the data on from the beginning.
    stream->flags.fetch_or(SND_STREAM_NEEDS_RESET);
    return handle;
}

bool sndStreamStop(sndStream* stream) {
    sndResetError();
    // An explicit stop does not call the end callback.
    return sndStreamStopEx(stream, false);
}

bool sndStreamStopEx(sndStream* stream, bool callEndCallback) {
    if (stream == nullptr || !hasFlag(stream, SND_STREAM_READY)) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    if (sndState->channels == nullptr) {
        sndSetError(SND_ERR_UNINITIALISED);
        return false;
    }
    bool wasPlaying;
    {
        ServiceHold service;
        int channel = stream->channel.load();
        if (channel >= 0) {
            // A channel taken over by another sound is no failure of the stop.
            int error = sndGetError();
            // The position has to be read while the channel still runs. Once the channel is -1,
            // sndStreamGetPosition answers seekTarget, so a stopped stream goes on reporting where
            // it stopped.
            stream->seekTarget = uint32_t(std::max(sndStreamGetPosition(stream), 0));
            sndChannelStop(channel);
            sndSetError(error);
        }
        ListHold hold;
        stream->cpuUse = 0.0f;
        // The old flags tell whether this call ended the playing, so stopping an idle stream does
        // not report an end.
        wasPlaying =
            (stream->flags.fetch_and(~uint32_t(SND_STREAM_PLAYING)) & SND_STREAM_PLAYING) != 0;
        clearDecodeState(stream);
        stream->channel = -1;
        for (int& c : stream->channels) {
            c = -1;
        }
        stream->flags.fetch_or(SND_STREAM_NEEDS_RESET);
        stream->endCountdown = -1;
    }
    // Runs after both holds have been given up, so the callback does not execute inside them.
    sndStreamCallback callback = stream->endCallback.load();
    if (wasPlaying && callEndCallback && callback != nullptr) {
        callback(stream, nullptr, 0, stream->userValue.load());
    }
    return true;
}

// Answers false only for a stream whose open has neither finished nor failed; an unknown stream,
// or one being closed already, counts as closed.
bool sndStreamClose(sndStream* stream) {
    sndResetError();
    // Only records on the stream list are touched: a stream closed before (and freed) is not
    // there any more, so a second close answers true without reading freed memory.
    if (!isListed(stream)) {
        return true;
    }
    uint32_t flags = stream->flags.load();
    if (flags & SND_STREAM_CLOSING) {
        return true;
    }
    // The load queue works with a request that lies inside the record, so the record must outlive
    // a pending open.
    if (!(flags & (SND_STREAM_READY | SND_STREAM_OPEN_FAILED))) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    // The test above used an earlier reading of the flags. This atomic step decides: of several
    // threads closing at once, only the one that finds the bit clear goes on to free.
    if (stream->flags.fetch_or(SND_STREAM_CLOSING) & SND_STREAM_CLOSING) {
        return true;
    }
    if (flags & SND_STREAM_READY) {
        sndStreamStopEx(stream, false);
    }
    if (serviceHere) {
        stream->flags.fetch_or(SND_STREAM_CLOSE_DEFERRED);
        return true; // freed by the service when its pass ends
    }
    while (stream->serving.load()) {
        sndSleep(1); // the load thread is finishing this record's open callback
    }
    unlinkStream(stream);
    freeRecord(stream);
    return true;
}

bool sndStreamSetMode(sndStream* stream, uint32_t mode) {
    sndResetError();
    if (stream == nullptr || !hasFlag(stream, SND_STREAM_READY)) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    const uint32_t loopBits = SND_LOOP_OFF | SND_LOOP_NORMAL | SND_LOOP_BIDI;
    // The loop bits are replaced as a group, and only when the request names at least one of them.
    // Apart from 2D below, other bits in the request are ignored.
    if (mode & loopBits) {
        uint32_t m = stream->mode.load() & ~loopBits;
        if (mode & (SND_LOOP_NORMAL | SND_LOOP_BIDI)) {
            m |= SND_LOOP_NORMAL; // streams have no bidirectional loop
        }
        if (mode & SND_LOOP_OFF) {
            m |= SND_LOOP_OFF;
        }
        stream->mode = m;
    }
    if ((mode & SND_2D) && !(mode & SND_HW2D)) {
        // The sample's mode is changed under the mixer lock because the sample may be playing.
        sndMixerLock();
        stream->sample->mode |= SND_2D;
        sndMixerUnlock();
    }
    return true;
}

sndSample* sndStreamGetSample(sndStream* stream) {
    sndResetError();
    if (stream == nullptr || !hasFlag(stream, SND_STREAM_READY)) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return nullptr;
    }
    // The stream still owns the sample, and closing the stream frees it.
    return stream->sample;
}

int sndStreamGetPosition(sndStream* stream) {
    if (stream == nullptr || !hasFlag(stream, SND_STREAM_READY)) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return 0;
    }
    int channel = stream->channel.load();
    // Without a channel the answer is the remembered frame, from the last stop for example.
    if (channel < 0 || stream->blockCount <= 0) {
        return int(stream->seekTarget);
    }
    int position = sndChannelGetPosition(channel);
    int block = blockLength();
    // Each block of the buffer records which stream frame it starts with. With blocks of 256,
    // buffer position 1000 lies in block 3 at offset 232; if that block starts at stream frame
    // 50000, the answer is 50232.
    int index = std::clamp(position / block, 0, stream->blockCount - 1);
    return int(stream->blocks[index].position.load() + uint32_t(position - index * block));
}

int sndStreamGetTime(sndStream* stream) {
    if (stream == nullptr || !hasFlag(stream, SND_STREAM_READY)) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return 0;
    }
    int frequency = std::max(stream->frequency, 1);
    // Passing through uint32_t restores frames above INT_MAX, which come back as negative ints.
    // Rounds up: at 44100 Hz frame 441 is 10 ms and frame 442 is 11 ms. The result is capped at
    // the stream's length below.
    int64_t ms =
        (int64_t(uint32_t(sndStreamGetPosition(stream))) * 1000 + frequency - 1) / frequency;
    int64_t length = stream->lengthMs >= 0
                         ? stream->lengthMs
                         : (int64_t(stream->lengthFrames) * 1000 + frequency - 1) / frequency;
    return int(std::min(ms, length));
}

bool sndStreamSetPosition(sndStream* stream, int offset) {
    if (stream == nullptr || offset < 0) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    // The length is not known yet, so the position is only stored, and true does not mean that it
    // lies within the stream; sndStreamOpenEx checks it later.
    if (hasFlag(stream, SND_STREAM_PENDING)) {
        stream->pendingPosition = offset;
        return true;
    }
    if (!hasFlag(stream, SND_STREAM_READY)) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    return sndStreamSeek(stream, uint32_t(offset), true, false);
}

bool sndStreamSetSyncCallback(sndStream* stream, sndStreamCallback callback, void* userValue) {
    if (stream == nullptr) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    // One value serves both the sync and the end callback, so setting either replaces it for both.
    // It is stored before the callback, so a thread that sees the new callback also finds its
    // value.
    stream->userValue = userValue;
    stream->syncCallback = callback;
    return true;
}

bool sndStreamSetEndCallback(sndStream* stream, sndStreamCallback callback, void* userValue) {
    if (stream == nullptr) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    stream->userValue = userValue;
    stream->endCallback = callback;
    return true;
}

bool sndStreamSetOpenCallback(sndStream* stream, sndStreamCallback callback) {
    if (stream == nullptr) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    bool finished;
    {
        // Testing and storing are one step under the mutex. If the open is over, the callback is
        // not stored but called at once below, after the mutex is released and with a null user
        // value.
        std::lock_guard<std::mutex> guard(queueMutex);
        finished = hasFlag(stream, SND_STREAM_READY | SND_STREAM_OPEN_FAILED);
        stream->openCallback = finished ? nullptr : callback;
    }
    if (finished && callback != nullptr) {
        callback(stream, nullptr, 0, nullptr);
    }
    return true;
}

// 1 means ready, 0 still opening, and -1 failed or a null stream. The failed flag is tested first
// and so wins over ready.
int sndStreamGetOpenState(sndStream* stream) {
    if (stream == nullptr) {
        return -1;
    }
    uint32_t flags = stream->flags.load();
    return (flags & SND_STREAM_OPEN_FAILED) ? -1 : ((flags & SND_STREAM_READY) ? 1 : 0);
}
