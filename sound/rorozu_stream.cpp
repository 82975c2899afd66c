// Streams: the record and its readers, open, play, stop and close, the double-buffer fill, the end
// countdown, loops, sync points, seek and prefill, the stream thread and the load queue.
#include "sound/rorozu_stream.h"

#include "sound/format_mpeg.h"
#include "sound/format_oggvorbis.h"
#include "sound/format_wav.h"
#include "sound/rorozu_dsp.h"
#include "sound/rorozu_sample.h"
#include "sound/sound_software.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <new>

namespace {

// The service lock is held by the stream thread for each service pass and by every operation
// that changes a stream's channel or the list; the list lock guards linking and the sync pass.
// Lock order: service, then list or mixer; the mixer thread takes the list lock inside its own.
sndLock* serviceLock = nullptr;
sndLock* listLock = nullptr;
// The load queue's own guard, also ordering a queued open's outcome with its open callback.
std::mutex queueMutex;

sndStream listHead; // the stream list's sentinel
std::atomic<DWORD> streamThreadId{0};
std::atomic<bool> inService{false};
// Set while this thread runs a service pass (the stream thread, or the caller's thread in
// non-real-time mode): a close from a callback then waits for the pass to end.
thread_local bool serviceHere = false;
sndDspUnit* syncUnit = nullptr;
int streamBufferMs = 400;
std::atomic<float> streamCpu{0.0f};

const char* const moduleName = "src\\rorozu_stream";

uint8_t loadState(const uint8_t* flag) {
    return __atomic_load_n(flag, __ATOMIC_ACQUIRE);
}
void storeState(uint8_t* flag, uint8_t value) {
    __atomic_store_n(flag, value, __ATOMIC_RELEASE);
}

bool nonRealTime() {
    return sndState->outputType == 12 || (sndState->nonRealTime & 1) != 0;
}

bool onStreamThread() {
    DWORD id = streamThreadId.load();
    return id != 0 && id == GetCurrentThreadId();
}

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

void ensureList() {
    if (sndState->streams == nullptr) {
        listHead.next = &listHead;
        listHead.prev = &listHead;
        sndState->streams = &listHead;
    }
}

bool hasFlag(const sndStream* stream, uint32_t flag) {
    return (stream->flags.load(std::memory_order_acquire) & flag) != 0;
}

int blockLength() {
    int length = __atomic_load_n(&sndState->blockLength, __ATOMIC_RELAXED);
    return length > 0 ? length : 256;
}

std::atomic<int> streamPeriod{10}; // ms

// Bytes of one frame the stream writes into its sample.
int frameBytes(const sndStream* stream) {
    uint32_t mode = stream->mode.load();
    int bytes = (mode & SND_16BITS) ? 2 : 1;
    if ((mode & SND_STEREO) && !stream->monoMix) {
        bytes *= 2;
    }
    return bytes;
}

// Bytes of one frame as the reader delivers it (stereo when it is mixed down while filling).
int sourceFrameBytes(const sndStream* stream) {
    return frameBytes(stream) * (stream->monoMix ? 2 : 1);
}

// ---- The list ----
bool isListed(const sndStream* stream) {
    if (stream == nullptr || sndState->streams == nullptr) {
        return false;
    }
    ListHold hold;
    for (sndStream* s = listHead.next; s != &listHead; s = s->next) {
        if (s == stream) {
            return true;
        }
    }
    return false;
}

void linkStream(sndStream* stream) {
    ensureList();
    ServiceHold service;
    ListHold hold;
    stream->prev = listHead.prev;
    stream->next = &listHead;
    listHead.prev->next = stream;
    listHead.prev = stream;
}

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
    sndStream* stream = new (memory) sndStream();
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
    if (stream->reader.close != nullptr) {
        stream->reader.close(stream);
    }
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

// ---- Raw data ----
bool rawFill(sndStream* stream, void*, int, void* destination, int* bytes) {
    int request = *bytes;
    *bytes = 0;
    if (destination == nullptr || request <= 0) {
        return false;
    }
    bool words = (stream->mode.load() & SND_16BITS) != 0;
    int got = words ? sndFileRead(destination, 2, request / 2, stream->file)
                    : sndFileRead(destination, 1, request, stream->file);
    *bytes = got > 0 ? got : 0;
    return got == request;
}

int64_t fileBytes(sndFile* file) {
    int at = sndFileTell(file);
    sndFileSeek(file, 0, SEEK_END);
    int64_t size = sndFileTell(file);
    sndFileSeek(file, at, SEEK_SET);
    return size;
}

int64_t rawLength(sndStream* stream) {
    return fileBytes(stream->file);
}

bool rawSeek(sndStream* stream, uint32_t frame) {
    int64_t byte = int64_t(frame) * sourceFrameBytes(stream);
    stream->skipBytes = 0;
    return byte <= INT_MAX && sndFileSeek(stream->file, int(byte), SEEK_SET) >= 0;
}

// ---- WAV ----
struct WavStreamState {
    sndWavConversion* conversion;
    int decodedPerBlock; // decoded bytes of one source block (compressed data)
};

bool wavSeek(sndStream* stream, uint32_t frame) {
    auto* state = static_cast<WavStreamState*>(stream->readerState);
    int64_t target = int64_t(frame) * sourceFrameBytes(stream);
    int64_t byte = target;
    stream->skipBytes = 0;
    if (state->conversion->stream != nullptr && state->decodedPerBlock > 0) {
        int64_t block = target / state->decodedPerBlock;
        byte = block * stream->readBlock;
        stream->skipBytes = int(target - block * state->decodedPerBlock);
    }
    byte += stream->dataStart;
    return byte <= INT_MAX && sndFileSeek(stream->file, int(byte), SEEK_SET) >= 0;
}

int64_t wavLength(sndStream* stream) {
    auto* state = static_cast<WavStreamState*>(stream->readerState);
    int64_t data =
        std::min<int64_t>(stream->dataLength, fileBytes(stream->file) - stream->dataStart);
    DWORD decoded = 0;
    if (state->conversion->stream == nullptr) {
        return data;
    }
    if (data <= 0 || acmStreamSize(state->conversion->stream, DWORD(data), &decoded,
                                   ACM_STREAMSIZEF_SOURCE) != MMSYSERR_NOERROR) {
        return 0;
    }
    return decoded;
}

void wavClose(sndStream* stream) {
    auto* state = static_cast<WavStreamState*>(stream->readerState);
    if (state != nullptr) {
        wavCloseConversion(state->conversion);
        sndMemFree(nullptr, state);
    }
}

// ---- Ogg Vorbis ----
bool oggSeek(sndStream* stream, uint32_t frame) {
    stream->skipBytes = 0;
    return ov_pcm_seek(static_cast<OggVorbis_File*>(stream->readerState), frame) == 0;
}

int64_t oggLength(sndStream* stream) {
    ogg_int64_t frames = ov_pcm_total(static_cast<OggVorbis_File*>(stream->readerState), -1);
    return frames > 0 ? frames * sourceFrameBytes(stream) : 0;
}

void oggCloseReader(sndStream* stream) {
    if (stream->readerState != nullptr) {
        oggClose(static_cast<OggVorbis_File*>(stream->readerState));
    }
}

// ---- MPEG audio ----
struct MpegStreamState {
    sndMpegReaderState* mpeg;
    sndMpegFrameTable table;
    int64_t dataEnd;
    double averageFrameBytes; // file bytes per frame, for seeking without a frame table
    int channels;
};

bool mpegSeek(sndStream* stream, uint32_t frame) {
    auto* state = static_cast<MpegStreamState*>(stream->readerState);
    int perFrame = state->mpeg->bytesPerFrame > 0 ? state->mpeg->bytesPerFrame : 4608;
    int64_t target = int64_t(frame) * 2 * state->channels;
    // Two frames early: the bit reservoir of the target frame is rebuilt by then.
    int64_t start = std::max<int64_t>(0, target / perFrame - 2);
    stream->skipBytes = int(target - start * perFrame);
    int64_t offset;
    if (state->table.offsets != nullptr && start < state->table.count) {
        offset = state->table.offsets[start];
    } else {
        offset = stream->dataStart + int64_t(double(start) * state->averageFrameBytes);
    }
    sndMpegResetDecoder(&state->mpeg->decoder);
    return offset <= INT_MAX && sndFileSeek(stream->file, int(offset), SEEK_SET) >= 0;
}

int64_t mpegLength(sndStream* stream) {
    auto* state = static_cast<MpegStreamState*>(stream->readerState);
    if (state->mpeg->totalBytes > 0) {
        return state->mpeg->totalBytes;
    }
    int perFrame = state->mpeg->bytesPerFrame > 0 ? state->mpeg->bytesPerFrame : 4608;
    int64_t bytes = fileBytes(stream->file) - stream->dataStart;
    if (bytes <= 0 || state->averageFrameBytes <= 0.0) {
        return 0;
    }
    return int64_t(double(bytes) / state->averageFrameBytes) * perFrame;
}

void mpegReset(sndStream* stream) {
    auto* state = static_cast<MpegStreamState*>(stream->readerState);
    sndMpegResetDecoder(&state->mpeg->decoder);
}

void mpegCloseReader(sndStream* stream) {
    auto* state = static_cast<MpegStreamState*>(stream->readerState);
    if (state != nullptr) {
        mpegStateFree(state->mpeg);
        mpegFrameTableFree(&state->table);
        sndMemFree(nullptr, state);
    }
}

// ---- Opening the readers ----
struct OpenResult {
    char title[256]; // the reader's title of the data, empty when it has none
    uint32_t mode;
    int frequency;
    int pcmBytes;
    int lengthMs;
    sndReaderLoop loop;
};

int roundUpBlocks(int block, int atLeast) {
    int size = block > 0 ? block : 1;
    while (size < atLeast) {
        size *= 2;
    }
    return size;
}

bool openWav(sndStream* stream, OpenResult* out) {
    sndWavConversion* conversion = nullptr;
    int dataLength = 0;
    int pcm = 0;
    int readBlock = 0;
    int dataStart = 0;
    if (!wavOpen(stream->file, &out->mode, &out->frequency, &dataLength, &pcm, &conversion,
                 &readBlock, &dataStart, &out->loop, stream)) {
        return false;
    }
    auto* state =
        static_cast<WavStreamState*>(sndMemCalloc(nullptr, sizeof(WavStreamState), moduleName, 0));
    if (state == nullptr) {
        wavCloseConversion(conversion);
        sndSetError(SND_ERR_MEMORY);
        return false;
    }
    state->conversion = conversion;
    stream->readerState = state;
    stream->reader = {wavStreamFill, wavSeek, nullptr, wavClose, wavLength};
    stream->dataStart = dataStart;
    stream->dataLength = dataLength;
    stream->readBlock = readBlock > 0 ? readBlock : 1;
    out->pcmBytes = pcm;
    out->lengthMs = 0;
    if (conversion->stream != nullptr) {
        stream->readBufferSize = roundUpBlocks(stream->readBlock, 2048);
        DWORD perBlock = 0;
        DWORD converted = 0;
        if (acmStreamSize(conversion->stream, DWORD(stream->readBlock), &perBlock,
                          ACM_STREAMSIZEF_SOURCE) != MMSYSERR_NOERROR ||
            acmStreamSize(conversion->stream, DWORD(stream->readBufferSize), &converted,
                          ACM_STREAMSIZEF_SOURCE) != MMSYSERR_NOERROR ||
            perBlock == 0 || converted > DWORD(INT_MAX / 2)) {
            sndSetError(SND_ERR_FILE_FORMAT);
            return false;
        }
        state->decodedPerBlock = int(perBlock);
        stream->decodeBufferSize = int(converted) + int(converted) / 2;
    }
    return true;
}

bool openOgg(sndStream* stream, OpenResult* out) {
    OggVorbis_File* vorbis = nullptr;
    int fileLength = 0;
    int frames = 0;
    int readBlock = 0;
    int rawStart = 0;
    if (!oggOpen(stream->file, &out->mode, &out->frequency, &fileLength, &frames, &vorbis,
                 &readBlock, &rawStart, &out->lengthMs)) {
        return false;
    }
    stream->readerState = vorbis;
    stream->reader = {oggStreamFill, oggSeek, nullptr, oggCloseReader, oggLength};
    // The first "TITLE=" comment (the field name in any case) names the stream.
    if (vorbis_comment* comment = ov_comment(vorbis, -1)) {
        for (int i = 0; i < comment->comments; ++i) {
            const char* text = comment->user_comments[i];
            if (text != nullptr && comment->comment_lengths[i] > 6 &&
                sndStrNICmp(text, "TITLE=", 6) == 0) {
                int length = std::min(comment->comment_lengths[i] - 6, 255);
                std::memcpy(out->title, text + 6, size_t(length));
                out->title[length] = '\0';
                break;
            }
        }
    }
    stream->dataStart = rawStart;
    stream->dataLength = fileLength - rawStart;
    int perFrame = (out->mode & SND_STEREO) ? 4 : 2;
    if (int64_t(frames) * perFrame > INT_MAX) {
        sndSetError(SND_ERR_FILE_FORMAT);
        return false;
    }
    out->pcmBytes = frames * perFrame;
    return true;
}

bool openMpeg(sndStream* stream, OpenResult* out) {
    auto* state = static_cast<MpegStreamState*>(
        sndMemCalloc(nullptr, sizeof(MpegStreamState), moduleName, 0));
    if (state == nullptr) {
        sndSetError(SND_ERR_MEMORY);
        return false;
    }
    int dataLength = 0;
    int pcm = 0;
    int readBlock = 0;
    int dataStart = 0;
    sndMpegFrameTable* table = (out->mode & SND_MPEG_ACCURATE) ? &state->table : nullptr;
    if (!mpegOpen(stream->file, &out->mode, &out->frequency, &dataLength, &pcm, &state->mpeg,
                  &readBlock, &dataStart, &out->lengthMs, table, &out->loop, stream)) {
        sndMemFree(nullptr, state);
        return false;
    }
    stream->readerState = state;
    stream->reader = {mpegStreamFill, mpegSeek, mpegReset, mpegCloseReader, mpegLength};
    sndFileSeek(stream->file, 0, SEEK_END);
    int64_t fileLength = sndFileTell(stream->file);
    sndFileSeek(stream->file, dataStart, SEEK_SET);
    state->dataEnd = std::min<int64_t>(fileLength, int64_t(dataStart) + dataLength);
    state->channels = (out->mode & SND_STEREO) ? 2 : 1;
    int perFrame = state->mpeg->bytesPerFrame > 0 ? state->mpeg->bytesPerFrame : 4608;
    state->averageFrameBytes =
        pcm > 0 ? double(state->dataEnd - dataStart) * perFrame / double(pcm) : 0.0;
    stream->dataStart = dataStart;
    stream->dataLength = int(state->dataEnd - dataStart);
    stream->readBlock = readBlock;
    stream->readBufferSize = roundUpBlocks(readBlock, 2048);
    stream->decodeBufferSize = 4608;
    out->pcmBytes = pcm;
    return true;
}

// Puts the record's sample, rings and list membership in place (the stream's "create" step).
bool createStreamSample(sndStream* stream, int bufferFrames) {
    uint32_t mode = stream->mode.load();
    uint32_t sampleMode =
        mode & ~uint32_t(SND_LOAD_MEMORY | SND_LOAD_RAW | SND_FORCE_MONO | SND_NONBLOCKING |
                         SND_MPEG_ACCURATE | SND_LOOP_BIDI | SND_LOOP_OFF);
    if (stream->monoMix) {
        sampleMode = (sampleMode & ~uint32_t(SND_STEREO)) | SND_MONO;
    }
    bool stereo = (sampleMode & SND_STEREO) != 0;
    sndSample* sample =
        sndSampleAllocEx(-2, bufferFrames * 2, sampleMode | SND_STOP_PREVIOUS,
                         std::max(stream->frequency, 1), 255, stereo ? -1 : 128, 255, 1);
    if (sample == nullptr) {
        return false;
    }
    sndStrCpy(sample->name, "Streamer Sample");
    sndSampleSetMode(sample, SND_LOOP_NORMAL | (sampleMode & SND_2D));
    sndSampleSetLoopPoints(sample, 0, int(sample->length) - 1);
    sample->defaultPriority = 256; // above every priority that may be stolen
    int block = blockLength();
    int count = int(sample->length) / block;
    int mixCount = (!sample->hardware && sndState->mixBufferSamples > 0)
                       ? sndState->mixBufferSamples / block
                       : 0;
    auto* blocks = static_cast<sndStreamBlock*>(
        sndMemCalloc(nullptr, std::max(count, 1) * int(sizeof(sndStreamBlock)), moduleName, 0));
    auto* mixBlocks = mixCount > 0
                          ? static_cast<sndStreamBlock*>(sndMemCalloc(
                                nullptr, mixCount * int(sizeof(sndStreamBlock)), moduleName, 0))
                          : nullptr;
    if (blocks == nullptr || (mixCount > 0 && mixBlocks == nullptr)) {
        sndMemFree(nullptr, blocks);
        sndMemFree(nullptr, mixBlocks);
        sndSampleFree(sample);
        sndSetError(SND_ERR_MEMORY);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        new (&blocks[i]) sndStreamBlock();
    }
    for (int i = 0; i < mixCount; ++i) {
        new (&mixBlocks[i]) sndStreamBlock();
    }
    ListHold hold;
    stream->sample = sample;
    stream->blocks = blocks;
    stream->blockCount = count;
    stream->mixBlocks = mixBlocks;
    stream->mixBlockCount = mixCount;
    return true;
}

// Records, for every block that starts inside the frames just written, the stream position and
// loop count of its first frame; the position advances.
void advance(sndStream* stream, uint32_t sampleFrame, uint32_t frames) {
    uint32_t block = uint32_t(blockLength());
    uint32_t first = (sampleFrame + block - 1) / block * block;
    int loops = stream->loopsDone.load();
    for (uint32_t f = first; f < sampleFrame + frames; f += block) {
        uint32_t index = f / block;
        if (int(index) < stream->blockCount) {
            stream->blocks[index].position.store(stream->position + (f - sampleFrame));
            stream->blocks[index].loops.store(loops);
        }
    }
    stream->position += frames;
}

void flipSigns(uint8_t* data, int bytes, bool words) {
    if (words) {
        for (int i = 1; i < bytes; i += 2) {
            data[i] ^= 0x80; // the high byte of each little-endian word
        }
    } else {
        for (int i = 0; i < bytes; ++i) {
            data[i] ^= 0x80;
        }
    }
}

// Copies decoded bytes out of the decode buffer: mixed down to mono when asked, signed.
int copyOut(sndStream* stream, uint8_t* out, int room) {
    uint32_t mode = stream->mode.load();
    bool words = (mode & SND_16BITS) != 0;
    bool flip = (mode & SND_UNSIGNED) != 0;
    uint8_t* source = stream->decodeBuffer + stream->decodeOffset;
    int available = stream->decodeFill - stream->decodeOffset;
    if (!stream->monoMix) {
        int n = std::min(room, available);
        std::memcpy(out, source, size_t(n));
        if (flip) {
            flipSigns(out, n, words);
        }
        stream->decodeOffset += n;
        return n;
    }
    int width = words ? 2 : 1;
    int frames = std::min(room / width, available / (2 * width));
    for (int i = 0; i < frames; ++i) {
        if (words) {
            int16_t left;
            int16_t right;
            std::memcpy(&left, source + 4 * i, 2);
            std::memcpy(&right, source + 4 * i + 2, 2);
            if (flip) {
                left = int16_t(left ^ 0x8000);
                right = int16_t(right ^ 0x8000);
            }
            int16_t mixed = int16_t((int(left) + int(right)) >> 1);
            std::memcpy(out + 2 * i, &mixed, 2);
        } else {
            int left = flip ? int(source[2 * i]) - 128 : int(int8_t(source[2 * i]));
            int right = flip ? int(source[2 * i + 1]) - 128 : int(int8_t(source[2 * i + 1]));
            out[i] = uint8_t(int8_t((left + right) >> 1));
        }
    }
    stream->decodeOffset += frames * 2 * width;
    return frames * width;
}

// Produces up to `request` bytes of the stream's data; fewer (down to none) when it runs out.
int produce(sndStream* stream, uint8_t* out, int request) {
    int got = 0;
    bool words = (stream->mode.load() & SND_16BITS) != 0;
    bool flip = (stream->mode.load() & SND_UNSIGNED) != 0;
    while (got < request) {
        int left = request - got;
        int available = stream->decodeFill - stream->decodeOffset;
        if (available > 0) {
            if (stream->skipBytes > 0) {
                int drop = std::min(stream->skipBytes, available);
                stream->decodeOffset += drop;
                stream->skipBytes -= drop;
                continue;
            }
            int n = copyOut(stream, out + got, left);
            if (n <= 0) {
                stream->decodeFill = stream->decodeOffset = 0; // a partial frame: drop it
                continue;
            }
            got += n;
            continue;
        }
        stream->decodeFill = stream->decodeOffset = 0;
        bool viaBuffer = stream->decodeBufferSize > 0 && (left < stream->decodeBufferSize ||
                                                          stream->monoMix || stream->skipBytes > 0);
        if (viaBuffer) {
            int n = stream->decodeBufferSize;
            stream->reader.fill(stream, stream->readBuffer, stream->readBufferSize,
                                stream->decodeBuffer, &n);
            if (n <= 0) {
                break;
            }
            stream->decodeFill = std::min(n, stream->decodeBufferSize);
            continue;
        }
        int n = left;
        stream->reader.fill(stream, stream->readBuffer, stream->readBufferSize, out + got, &n);
        if (n <= 0) {
            break;
        }
        n = std::min(n, left);
        if (stream->skipBytes > 0) {
            // Readers without a decode buffer seek exactly; any skip left is dropped here.
            int drop = std::min(stream->skipBytes, n);
            std::memmove(out + got, out + got + drop, size_t(n - drop));
            stream->skipBytes -= drop;
            n -= drop;
        }
        if (flip) {
            flipSigns(out + got, n, words);
        }
        got += n;
    }
    return got;
}

void clearDecodeState(sndStream* stream) {
    stream->decodeFill = 0;
    stream->decodeOffset = 0;
}

} // namespace

// ---- Sync points
// ---------------------------------------------------------------------------------

void sndStreamSyncListInit(sndStream* stream) {
    stream->syncHead = sndSyncPoint{};
    stream->syncTail = sndSyncPoint{};
    stream->syncHead.offset = 0;
    stream->syncTail.offset = 0xFFFFFFFFu;
    stream->syncHead.next = &stream->syncTail;
    stream->syncHead.prev = &stream->syncTail;
    stream->syncTail.next = &stream->syncHead;
    stream->syncTail.prev = &stream->syncHead;
    stream->syncCursor = &stream->syncTail;
}

sndSyncPoint* sndStreamAddSyncPoint(sndStream* stream, uint32_t offset, const char* name) {
    if (stream == nullptr) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return nullptr;
    }
    auto* point = static_cast<sndSyncPoint*>(
        sndMemCalloc(nullptr, sizeof(sndSyncPoint), "src\\rorozu_stream", 0));
    if (point == nullptr) {
        sndSetError(SND_ERR_MEMORY);
        return nullptr;
    }
    point->offset = offset;
    if (name != nullptr) {
        sndStrNCpy(point->name, name, SND_SYNC_NAME - 1);
    }
    ListHold hold;
    sndSyncPoint* before = stream->syncHead.next;
    while (before != &stream->syncTail && before->offset < offset) {
        before = before->next;
    }
    point->next = before;
    point->prev = before->prev;
    before->prev->next = point;
    before->prev = point;
    // A point added just ahead of the cursor is still to be passed.
    if (stream->syncCursor == before) {
        stream->syncCursor = point;
    }
    return point;
}

sndSyncPoint* sndStreamGetSyncPoint(sndStream* stream, int n) {
    if (stream == nullptr || n < 1) {
        return nullptr;
    }
    ListHold hold;
    sndSyncPoint* point = stream->syncHead.next;
    for (int i = 1; point != &stream->syncTail; ++i, point = point->next) {
        if (i == n) {
            return point;
        }
    }
    return nullptr;
}

bool sndStreamDeleteSyncPoint(sndSyncPoint* point) {
    if (point == nullptr || point->next == nullptr || point->prev == nullptr) {
        return false;
    }
    {
        ListHold hold;
        // A cursor on the point moves on to the one after it.
        for (sndStream* s = sndState->streams != nullptr ? listHead.next : nullptr;
             s != nullptr && s != &listHead; s = s->next) {
            if (s->syncCursor == point) {
                s->syncCursor = point->next;
            }
        }
        point->prev->next = point->next;
        point->next->prev = point->prev;
    }
    sndMemFree(nullptr, point);
    return true;
}

void sndStreamDeleteSyncPoints(sndStream* stream) {
    if (stream == nullptr) {
        return;
    }
    ListHold hold;
    while (stream->syncHead.next != &stream->syncTail) {
        sndSyncPoint* point = stream->syncHead.next;
        point->prev->next = point->next;
        point->next->prev = point->prev;
        sndMemFree(nullptr, point);
    }
    stream->syncCursor = &stream->syncTail;
}

// ---- Open
// ------------------------------------------------------------------------------------------

namespace {

bool queueServeStream(sndStream* stream);

void serveStream(void* object) {
    queueServeStream(static_cast<sndStream*>(object));
}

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
    if (!sndLoadThreadStart()) {
        return nullptr;
    }
    sndStream* stream = allocRecord();
    if (stream == nullptr) {
        return nullptr;
    }
    if (mode & SND_LOAD_MEMORY) {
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
    linkStream(stream);
    sndLoadQueueAppend(&stream->request);
    return stream;
}

} // namespace

sndStream* sndStreamOpen(const void* nameOrData, uint32_t mode, int offset, int length) {
    sndResetError();
    return sndStreamOpenEx(nullptr, nameOrData, mode, offset, length);
}

sndStream* sndStreamOpenEx(sndStream* record, const void* nameOrData, uint32_t mode, int offset,
                           int length) {
    if (!sndState->initialised) {
        sndSetError(SND_ERR_UNINITIALISED);
        return nullptr;
    }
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
        opened.frequency = 44100;
        opened.pcmBytes = size;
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
            sndSetError(SND_ERR_FILE_FORMAT);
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
    stream->frequency = opened.frequency;
    uint32_t streamMode = opened.mode;
    if (streamMode & SND_MONO) {
        streamMode &= ~uint32_t(SND_FORCE_MONO);
    }
    stream->monoMix = (streamMode & SND_FORCE_MONO) && (streamMode & SND_STEREO);
    stream->mode = streamMode;
    if (stream->monoMix) {
        // Stereo is decoded into the decode buffer and mixed down as it is copied out.
        int read = 4096;
        if (stream->reader.fill == wavStreamFill && stream->readBufferSize > 0) {
            read = std::max(stream->readBlock, 4096 / stream->readBlock * stream->readBlock);
        } else if (stream->readBufferSize > read) {
            read = stream->readBufferSize;
        }
        stream->readBufferSize = read;
        stream->decodeBufferSize = std::max(stream->decodeBufferSize, 40960);
    }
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
    int64_t frames = int64_t(streamBufferMs) * std::max(stream->frequency, 1) / 1000;
    frames = std::max<int64_t>(frames, block);
    frames -= frames % block;
    if (frames * 2 > INT_MAX / 4) {
        return fail(SND_ERR_MEMORY);
    }
    if (!createStreamSample(stream, int(frames))) {
        return fail(sndGetError() == SND_ERR_NONE ? SND_ERR_MEMORY : sndGetError());
    }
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
    stream->lengthFrames = uint32_t(opened.pcmBytes / perFrame);
    stream->lengthMs = opened.lengthMs;
    if (stream->lengthMs == 0) {
        int64_t ms = (int64_t(stream->lengthFrames) * 1000 + stream->frequency - 1) /
                     std::max(stream->frequency, 1);
        stream->lengthMs = int(std::min<int64_t>(ms, INT_MAX));
    }
    if (opened.loop.end > opened.loop.start) {
        stream->loopStart = opened.loop.start;
        stream->loopEnd = opened.loop.end;
    }
    stream->loopCount = -1;
    stream->loopsDone = 0;
    stream->syncLoops = 0;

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
    if ((stream->sample->mode & SND_MULTICHANNEL) && stream->sample->channelCount > 1) {
        count = std::min(stream->sample->channelCount, SND_STREAM_CHANNELS - 1);
    }
    if (hasFlag(stream, SND_STREAM_PLAYING)) {
        int current = stream->channel.load();
        if (current >= 0 && !sndChannelIsPlaying(current)) {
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
    if (hasFlag(stream, SND_STREAM_NEEDS_PREFILL)) {
        sndStreamPrefill(stream);
    } else if (hasFlag(stream, SND_STREAM_NEEDS_RESET)) {
        sndStreamSeek(stream, 0, true, false);
    }
    requests[0] = channel;
    int handle = sndPlaySampleEx(requests, count, stream->sample, unit, true);
    if (handle == -1) {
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
    stream->flags.fetch_or(SND_STREAM_NEEDS_RESET);
    return handle;
}

bool sndStreamStop(sndStream* stream) {
    sndResetError();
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
            stream->seekTarget = uint32_t(std::max(sndStreamGetPosition(stream), 0));
            sndChannelStop(channel);
            sndSetError(error);
        }
        ListHold hold;
        stream->cpuUse = 0.0f;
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
    sndStreamCallback callback = stream->endCallback.load();
    if (wasPlaying && callEndCallback && callback != nullptr) {
        callback(stream, nullptr, 0, stream->userValue.load());
    }
    return true;
}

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
    if (!(flags & (SND_STREAM_READY | SND_STREAM_OPEN_FAILED))) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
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
    return stream->sample;
}

int sndStreamGetPosition(sndStream* stream) {
    if (stream == nullptr || !hasFlag(stream, SND_STREAM_READY)) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return 0;
    }
    int channel = stream->channel.load();
    if (channel < 0 || stream->blockCount <= 0) {
        return int(stream->seekTarget);
    }
    int position = sndChannelGetPosition(channel);
    int block = blockLength();
    int index = std::clamp(position / block, 0, stream->blockCount - 1);
    return int(stream->blocks[index].position.load() + uint32_t(position - index * block));
}

int sndStreamGetTime(sndStream* stream) {
    if (stream == nullptr || !hasFlag(stream, SND_STREAM_READY)) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return 0;
    }
    int frequency = std::max(stream->frequency, 1);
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
        std::lock_guard<std::mutex> guard(queueMutex);
        finished = hasFlag(stream, SND_STREAM_READY | SND_STREAM_OPEN_FAILED);
        stream->openCallback = finished ? nullptr : callback;
    }
    if (finished && callback != nullptr) {
        callback(stream, nullptr, 0, nullptr);
    }
    return true;
}

int sndStreamGetOpenState(sndStream* stream) {
    if (stream == nullptr) {
        return -1;
    }
    uint32_t flags = stream->flags.load();
    return (flags & SND_STREAM_OPEN_FAILED) ? -1 : ((flags & SND_STREAM_READY) ? 1 : 0);
}

// ---- Filling
// -------------------------------------------------------------------------------------

bool sndStreamDecode(sndStream* stream, uint8_t* buffer, int bytes, bool prefill) {
    const int width = frameBytes(stream);
    const uint32_t halfFrames = stream->sample->length / 2;
    const uint32_t sampleBase = uint32_t(stream->currentHalf) * halfFrames;
    int written = 0;
    bool justLooped = false;
    while (written < bytes) {
        uint32_t mode = stream->mode.load();
        bool looping = (mode & SND_LOOP_NORMAL) && !(mode & SND_LOOP_OFF);
        bool loopPoints = stream->loopEnd > stream->loopStart;
        bool loopsRemain = stream->loopCount != 0;
        int chunk = bytes - written;
        bool cut = false;
        if (loopPoints && looping && loopsRemain && !(mode & SND_ADPCM_16)) {
            int64_t toEnd = stream->position > stream->loopEnd
                                ? 0
                                : (int64_t(stream->loopEnd) + 1 - stream->position) * width;
            if (chunk >= toEnd) {
                chunk = int(toEnd);
                cut = true;
            }
        }
        int got = chunk > 0 ? produce(stream, buffer + written, chunk) : 0;
        got -= got % width;
        advance(stream, sampleBase + uint32_t(written / width), uint32_t(got / width));
        written += got;
        bool ranOut = got < chunk || (cut && got == chunk);
        if (!ranOut) {
            justLooped = false;
            continue;
        }
        // Out of data (or at the loop end): loop back, or end with silence and the countdown.
        if (!looping || !loopsRemain || (justLooped && got == 0) ||
            stream->reader.seek == nullptr) {
            std::memset(buffer + written, 0, size_t(bytes - written));
            advance(stream, sampleBase + uint32_t(written / width),
                    uint32_t((bytes - written) / width));
            int countdown = 0;
            if (!(mode & SND_ADPCM_16)) {
                int64_t halfMs = int64_t(halfFrames) * 1000 / std::max(stream->frequency, 1);
                int64_t ticks = int64_t(written) * halfMs * 256 / std::max(bytes, 1);
                if (!prefill) {
                    ticks += halfMs * 256;
                }
                if (!stream->sample->hardware) {
                    ticks += int64_t(std::max(sndState->bufferLength, 0)) * 256;
                }
                countdown = int(std::min<int64_t>(ticks, INT_MAX));
            }
            stream->endCountdown = countdown;
            return true;
        }
        uint32_t restart = loopPoints ? stream->loopStart : 0;
        clearDecodeState(stream);
        stream->reader.seek(stream, restart);
        if (stream->reader.reset != nullptr) {
            stream->reader.reset(stream);
        }
        stream->position = restart;
        if (stream->loopCount > 0) {
            --stream->loopCount;
        }
        stream->loopsDone.fetch_add(1);
        justLooped = true;
    }
    return false;
}

bool sndStreamFillHalf(sndStream* stream, bool prefill) {
    sndSample* sample = stream->sample;
    int halfBytes = int(sample->length / 2) * frameBytes(stream);
    void* part1 = nullptr;
    void* part2 = nullptr;
    int length1 = 0;
    int length2 = 0;
    if (!sndSampleLock(sample, stream->currentHalf * halfBytes, halfBytes, &part1, &part2, &length1,
                       &length2) ||
        part1 == nullptr) {
        return false;
    }
    auto* data = static_cast<uint8_t*>(part1);
    if (!hasFlag(stream, SND_STREAM_DATA_ENDED)) {
        if (sndStreamDecode(stream, data, length1, prefill)) {
            stream->flags.fetch_or(SND_STREAM_DATA_ENDED);
        }
    } else {
        std::memset(data, 0, size_t(length1));
        uint32_t halfFrames = sample->length / 2;
        advance(stream, uint32_t(stream->currentHalf) * halfFrames, halfFrames);
    }
    void* current = data;
    int frames = length1 / frameBytes(stream);
    for (sndDspUnit* unit = stream->dspUnits; unit != nullptr; unit = unit->next) {
        if (unit->active && unit->callback != nullptr) {
            void* result = unit->callback(data, current, frames, unit->userValue);
            current = result != nullptr ? result : current;
        }
    }
    if (current != data) {
        std::memcpy(data, current, size_t(length1));
    }
    sndSampleUnlock(sample, part1, part2, length1, length2);
    if (stream->currentHalf == 0) {
        // The frame after the loop end repeats the first for interpolating mixers.
        sndMixerLock();
        sndSampleRefreshGuard(sample);
        sndMixerUnlock();
    }
    stream->currentHalf ^= 1;
    return true;
}

void sndStreamPrefill(sndStream* stream) {
    sndSample* sample = stream->sample;
    int channel = stream->channel.load();
    if (channel >= 0) {
        sndChannelSetPosition(channel, 0);
    }
    void* part1 = nullptr;
    void* part2 = nullptr;
    int length1 = 0;
    int length2 = 0;
    if (sndSampleLock(sample, 0, sndSampleBytes(sample), &part1, &part2, &length1, &length2)) {
        if (part1 != nullptr) {
            std::memset(part1, 0, size_t(length1));
        }
        if (part2 != nullptr) {
            std::memset(part2, 0, size_t(length2));
        }
        sndSampleUnlock(sample, part1, part2, length1, length2);
    }
    if (stream->readBuffer != nullptr) {
        std::memset(stream->readBuffer, 0, size_t(stream->readBufferSize));
    }
    if (stream->decodeBuffer != nullptr) {
        std::memset(stream->decodeBuffer, 0, size_t(stream->decodeBufferSize));
    }
    if (stream->reader.reset != nullptr) {
        stream->reader.reset(stream);
    }
    stream->endCountdown = -1;
    stream->flags.fetch_and(~uint32_t(SND_STREAM_DATA_ENDED | SND_STREAM_NEEDS_PREFILL));
    stream->currentHalf = 0;
    clearDecodeState(stream);
    {
        // Playback starts here: the points from this position on are still to be passed.
        ListHold hold;
        sndSyncPoint* point = stream->syncHead.next;
        while (point != &stream->syncTail && point->offset < stream->position) {
            point = point->next;
        }
        stream->syncCursor = point;
        stream->syncLoops = stream->loopsDone.load();
    }
    int loops = stream->loopsDone.load();
    for (int i = 0; i < stream->blockCount; ++i) {
        stream->blocks[i].position.store(stream->position);
        stream->blocks[i].loops.store(loops);
    }
    for (int i = 0; i < stream->mixBlockCount; ++i) {
        stream->mixBlocks[i].position.store(stream->position);
        stream->mixBlocks[i].loops.store(INT_MIN); // nothing of this play is audible yet
    }
    sndStreamFillHalf(stream, true);
}

bool sndStreamSeek(sndStream* stream, uint32_t offset, bool force, bool noPrefill) {
    if (stream == nullptr || offset >= stream->lengthFrames || stream->reader.seek == nullptr) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    int channel = stream->channel.load();
    bool wasPaused = false;
    if (!noPrefill) {
        if (channel >= 0) {
            wasPaused = sndChannelGetPaused(channel);
            sndChannelSetPaused(channel, true);
        }
        stream->flags.fetch_or(SND_STREAM_SEEKING);
        if (force && !onStreamThread()) {
            while (inService.load()) {
                sndSleep(1);
            }
        }
    }
    ServiceHold service;
    clearDecodeState(stream);
    bool sought = stream->reader.seek(stream, offset);
    stream->position = offset;
    stream->seekTarget = offset;
    {
        ListHold hold;
        sndSyncPoint* point = stream->syncHead.next;
        while (point != &stream->syncTail && point->offset < offset) {
            point = point->next;
        }
        stream->syncCursor = point;
        stream->syncLoops = stream->loopsDone.load();
    }
    if (noPrefill) {
        stream->flags.fetch_or(SND_STREAM_NEEDS_PREFILL);
    } else {
        sndStreamPrefill(stream);
        stream->flags.fetch_and(~uint32_t(SND_STREAM_SEEKING | SND_STREAM_NEEDS_RESET));
        if (channel >= 0) {
            sndChannelSetPaused(channel, wasPaused);
        }
    }
    if (!sought) {
        sndSetError(SND_ERR_INVALID_PARAM);
    }
    return sought;
}

// ---- The service and the sync pass
// -----------------------------------------------------------------

void sndStreamService(int elapsedMs) {
    if (sndState->streams == nullptr) {
        return;
    }
    float total = 0.0f;
    serviceHere = true;
    for (sndStream* stream = listHead.next; stream != &listHead; stream = stream->next) {
        uint32_t flags = stream->flags.load(std::memory_order_acquire);
        int channel = stream->channel.load();
        if (!(flags & SND_STREAM_PLAYING) || (flags & (SND_STREAM_SEEKING | SND_STREAM_CLOSING)) ||
            channel < 0 || stream->reader.fill == nullptr) {
            continue;
        }
        uint32_t half = stream->sample->length / 2;
        int index = half > 0 ? int(uint32_t(sndChannelGetPosition(channel)) / half) : 0;
        if (sndChannelGetFrequency(channel) > 0 && index != stream->currentHalf) {
            sndCpuTimerStart(&stream->cpuTimer);
            sndStreamFillHalf(stream, false);
            stream->cpuUse = float(sndCpuTimerEnd(&stream->cpuTimer, 80));
        }
        int countdown = stream->endCountdown.load();
        if (countdown >= 0 && !sndChannelGetPaused(channel)) {
            countdown -= elapsedMs * 256;
            if (countdown < 1) {
                countdown = 0;
                if ((stream->mode.load() & SND_MODE_PRIVATE) && stream->reader.length != nullptr) {
                    // A source that may grow while it plays: its length is taken again.
                    int64_t frames = stream->reader.length(stream) / sourceFrameBytes(stream);
                    stream->lengthFrames = uint32_t(std::min<int64_t>(frames, UINT32_MAX));
                    stream->lengthBytes =
                        int(std::min<int64_t>(frames * sourceFrameBytes(stream), INT_MAX));
                    if (stream->lengthMs >= 0) {
                        int frequency = std::max(stream->frequency, 1);
                        stream->lengthMs = int(std::min<int64_t>(
                            (frames * 1000 + frequency - 1) / frequency, INT_MAX));
                    }
                }
                stream->flags.fetch_or(SND_STREAM_ENDED);
            }
            stream->endCountdown = countdown;
        }
        if (hasFlag(stream, SND_STREAM_ENDED)) {
            sndStreamStopEx(stream, true);
        }
        total += stream->cpuUse.load();
    }
    streamCpu = total;
    serviceHere = false;
    // Streams closed by a callback during this pass go now that nothing walks them.
    for (sndStream* stream = listHead.next; stream != &listHead;) {
        sndStream* next = stream->next;
        // Only closes made on this thread: another thread's close frees its record itself.
        if (hasFlag(stream, SND_STREAM_CLOSE_DEFERRED)) {
            unlinkStream(stream);
            freeRecord(stream);
        }
        stream = next;
    }
    if (sndState->softwareChannels <= 0) {
        sndStreamSyncCallback(nullptr, nullptr, 0, nullptr);
    }
}

void* sndStreamSyncCallback(void*, void* currentBuffer, int, void*) {
    if (sndState->streams == nullptr) {
        return currentBuffer;
    }
    ListHold hold;
    const int block = blockLength();
    for (sndStream* stream = listHead.next; stream != &listHead; stream = stream->next) {
        uint32_t flags = stream->flags.load(std::memory_order_acquire);
        int channel = stream->channel.load();
        if (!(flags & SND_STREAM_PLAYING) || (flags & SND_STREAM_CLOSING) || channel < 0 ||
            stream->blockCount <= 0) {
            continue;
        }
        // Resolved here rather than through the channel layer, which would report a handle that
        // went stale as an error from the mixer thread.
        int slot = channel & 0xFFF;
        if (sndState->channels == nullptr || slot >= sndState->totalChannels) {
            continue;
        }
        sndChannel* record = &sndState->channels[slot];
        if (record->handle != channel || (record->flags & SND_CHANNEL_PAUSED)) {
            continue;
        }
        int position = record->ops.getPosition(record);
        int index = std::clamp(position / block, 0, stream->blockCount - 1);
        uint32_t streamPosition =
            stream->blocks[index].position.load() + uint32_t(position - index * block);
        int loops = stream->blocks[index].loops.load();
        if (stream->mixBlocks != nullptr && sndState->mixer != nullptr && !nonRealTime()) {
            // What is mixed now is heard when the output reaches this block: keep it there, and
            // take what the output is playing now.
            int mixIndex = sndState->mixer->blockIndex % stream->mixBlockCount;
            stream->mixBlocks[mixIndex].position.store(streamPosition);
            stream->mixBlocks[mixIndex].loops.store(loops);
            sndChannel* output = sndState->mixBufferChannel;
            int played = output != nullptr ? output->ops.getPosition(output) : 0;
            int playIndex = std::max(played, 0) / block % stream->mixBlockCount;
            streamPosition = stream->mixBlocks[playIndex].position.load();
            loops = stream->mixBlocks[playIndex].loops.load();
            if (loops == INT_MIN) {
                continue;
            }
        }
        if (loops != stream->syncLoops) {
            stream->syncCursor = stream->syncHead.next;
            stream->syncLoops = loops;
        }
        sndStreamCallback callback = stream->syncCallback.load();
        while (stream->syncCursor != &stream->syncTail &&
               stream->syncCursor->offset <= streamPosition) {
            sndSyncPoint* point = stream->syncCursor;
            stream->syncCursor = point->next;
            if (callback != nullptr) {
                callback(stream, point->name, int(point->offset), stream->userValue.load());
            }
        }
    }
    return currentBuffer;
}

// ---- The stream thread -------------------------------------------------------------------------

namespace {

DWORD WINAPI streamThread(void*) {
    streamThreadId = GetCurrentThreadId();
    uint32_t last = sndClockMillis();
    while (loadState(&sndState->streamThreadState) == 0) {
        uint32_t now = sndClockMillis();
        if (sndState->softwareChannels <= 0) {
            // Without a software mixer this thread's own period sets the mixing block length.
            uint32_t interval = now - last;
            if (interval >= 1 && interval <= 19) {
                streamPeriod = int(interval);
                __atomic_store_n(&sndState->blockLength, int(interval) * 48, __ATOMIC_RELAXED);
            }
        }
        last = now;
        sndSleep(0);
        sndLockEnter(serviceLock);
        inService = true;
        sndStreamService(10);
        inService = false;
        sndLockLeave(serviceLock);
        if (loadState(&sndState->streamThreadState) != 0) {
            break;
        }
        sndSleep(10);
    }
    streamCpu = 0.0f;
    storeState(&sndState->streamThreadState, 2);
    return 0;
}

} // namespace

bool sndStreamThreadStart() {
    ensureList();
    storeState(&sndState->streamThreadState, 0);
    // Set before the thread starts, since its sync pass reads them.
    if (sndState->softwareChannels <= 0) {
        streamPeriod = 10;
        sndState->blockLength = 256; // a 10 ms period of 48 frames, lowered to whole 256s
    }
    if (!nonRealTime() && sndState->streamThread == nullptr) {
        serviceLock = sndLockCreate();
        listLock = sndLockCreate();
        if (serviceLock == nullptr || listLock == nullptr) {
            sndLockFree(serviceLock);
            sndLockFree(listLock);
            serviceLock = listLock = nullptr;
            sndSetError(SND_ERR_INIT);
            return false;
        }
        sndState->streamThread = sndThreadCreate(streamThread, nullptr, 2);
        if (sndState->streamThread == nullptr) {
            sndSetError(SND_ERR_INIT);
            return false;
        }
    }
    if (sndState->softwareChannels > 0) {
        if (syncUnit == nullptr) {
            syncUnit = sndDspCreate(sndStreamSyncCallback, 0, nullptr);
            if (syncUnit == nullptr) {
                return false;
            }
            sndDspSetActive(syncUnit, true);
        }
    }
    return true;
}

void sndStreamThreadStop() {
    storeState(&sndState->streamThreadState, 1);
    if (sndState->streamThread != nullptr) {
        // The thread leaves at its next check (within one 10 ms period) and is joined.
        sndThreadKill(sndState->streamThread);
        sndState->streamThread = nullptr;
    }
    storeState(&sndState->streamThreadState, 2);
    streamThreadId = 0;
    if (syncUnit != nullptr) {
        sndDspFree(syncUnit);
        syncUnit = nullptr;
    }
    if (sndState->streams != nullptr) {
        for (sndStream* stream = listHead.next; stream != &listHead; stream = stream->next) {
            if (hasFlag(stream, SND_STREAM_READY) && hasFlag(stream, SND_STREAM_PLAYING)) {
                sndStreamStopEx(stream, false);
            }
        }
    }
    sndLockFree(serviceLock);
    sndLockFree(listLock);
    serviceLock = listLock = nullptr;
}

float sndStreamGetCpuUse() {
    return streamCpu.load();
}

int sndStreamGetBufferLength() {
    return streamBufferMs;
}

void sndStreamSetBufferLength(int ms) {
    streamBufferMs = std::clamp(ms, 10, 10000);
}

// ---- The load queue
// ------------------------------------------------------------------------------

namespace {

bool queueServeStream(sndStream* stream) {
    stream->serving = true;
    bool ok = false;
    if (stream->flags.fetch_and(~uint32_t(SND_STREAM_PENDING)) & SND_STREAM_PENDING) {
        const void* source =
            stream->queuedData != nullptr ? stream->queuedData : stream->queuedName;
        ok = sndStreamOpenEx(stream, source, stream->queuedMode, stream->queuedOffset,
                             stream->queuedLength) != nullptr;
    }
    sndStreamCallback callback;
    {
        std::lock_guard<std::mutex> guard(queueMutex);
        stream->flags.fetch_or(ok ? SND_STREAM_READY : SND_STREAM_OPEN_FAILED);
        callback = stream->openCallback.exchange(nullptr);
    }
    if (callback != nullptr) {
        callback(stream, nullptr, 0, nullptr);
    }
    stream->serving = false; // the last touch: a close may free the record from here on
    return ok;
}

sndLoadRequest* takeRequest() {
    std::lock_guard<std::mutex> guard(queueMutex);
    sndLoadRequest* request = sndState->loadQueue;
    if (request != nullptr) {
        sndState->loadQueue = request->next;
        request->next = nullptr;
    }
    return request;
}

DWORD WINAPI loadThread(void*) {
    while (loadState(&sndState->loadThreadState) == 0) {
        while (sndLoadRequest* request = takeRequest()) {
            if (request->serve != nullptr) {
                request->serve(request->object);
            } else {
                sndSleep(25); // an empty request: a pause in the queue
            }
            if (loadState(&sndState->loadThreadState) != 0) {
                break;
            }
        }
        sndSleep(50);
    }
    storeState(&sndState->loadThreadState, 2);
    return 0;
}

} // namespace

bool sndLoadThreadStart() {
    if (sndState->loadThread != nullptr) {
        return true;
    }
    storeState(&sndState->loadThreadState, 0);
    sndState->loadThread = sndThreadCreate(loadThread, nullptr, 1);
    if (sndState->loadThread == nullptr) {
        sndSetError(SND_ERR_MEMORY);
        return false;
    }
    return true;
}

void sndLoadThreadStop() {
    if (sndState->loadThread == nullptr) {
        return;
    }
    storeState(&sndState->loadThreadState, 1);
    sndThreadKill(sndState->loadThread); // joins: the thread sees the request within 75 ms
    sndState->loadThread = nullptr;
    storeState(&sndState->loadThreadState, 2);
    // Streams and songs still queued will never load: they count as failed, so that closing or
    // freeing them goes ahead.
    std::lock_guard<std::mutex> guard(queueMutex);
    for (sndLoadRequest* request = sndState->loadQueue; request != nullptr;) {
        sndLoadRequest* next = request->next;
        if (request->abandon != nullptr) {
            request->abandon(request->object);
        }
        request->next = nullptr;
        request = next;
    }
    sndState->loadQueue = nullptr;
}

void sndLoadQueueAppend(sndLoadRequest* request) {
    std::lock_guard<std::mutex> guard(queueMutex);
    request->next = nullptr;
    sndLoadRequest** tail = &sndState->loadQueue;
    while (*tail != nullptr) {
        tail = &(*tail)->next;
    }
    *tail = request;
}

// ---- The readers' stream fills
// -------------------------------------------------------------------

bool wavStreamFill(sndStream* stream, void* source, int sourceBytes, void* destination,
                   int* bytes) {
    int capacity = *bytes;
    *bytes = 0;
    auto* state = static_cast<WavStreamState*>(stream->readerState);
    if (destination == nullptr || state == nullptr) {
        return false;
    }
    int64_t left = int64_t(stream->dataStart) + stream->dataLength - sndFileTell(stream->file);
    if (state->conversion->stream == nullptr) {
        int request = capacity;
        bool cut = false;
        if (request > left) {
            request = int(std::max<int64_t>(left, 0));
            cut = true;
        }
        int got = (stream->mode.load() & SND_16BITS)
                      ? sndFileRead(destination, 2, request / 2, stream->file)
                      : sndFileRead(destination, 1, request, stream->file);
        *bytes = std::max(got, 0);
        return !cut && got == request;
    }
    int request = int(std::min<int64_t>(sourceBytes, left));
    if (request <= 0 || source == nullptr) {
        return false;
    }
    if (sndFileRead(source, 1, request, stream->file) != request) {
        return false;
    }
    int produced = capacity;
    if (!wavConvert(state->conversion, source, request, destination, &produced)) {
        return false;
    }
    *bytes = produced;
    return true;
}

bool oggStreamFill(sndStream* stream, void*, int, void* destination, int* bytes) {
    if (destination == nullptr || stream->readerState == nullptr) {
        *bytes = 0;
        return false;
    }
    oggRead(static_cast<OggVorbis_File*>(stream->readerState), destination, bytes);
    return *bytes > 0;
}

bool mpegStreamFill(sndStream* stream, void* source, int sourceBytes, void* destination,
                    int* bytes) {
    int capacity = *bytes;
    *bytes = 0;
    auto* state = static_cast<MpegStreamState*>(stream->readerState);
    if (destination == nullptr || source == nullptr || state == nullptr) {
        return false;
    }
    sndMpegDecoder* decoder = &state->mpeg->decoder;
    auto* frame = static_cast<uint8_t*>(source);
    bool lostSync = false;
    // Each try moves at least one byte on, and none starts past the data's end.
    for (;;) {
        int64_t at = sndFileTell(stream->file);
        if (at + 4 > state->dataEnd || sndFileRead(frame, 1, 4, stream->file) != 4) {
            return false;
        }
        int frameSize = 0;
        if (sndMpegDecodeHeader(decoder, frame, nullptr, nullptr, &frameSize) && frameSize > 0 &&
            frameSize + 4 <= sourceBytes) {
            bool trusted = true;
            if (lostSync) {
                // After a lost sync a header counts only when the next frame's sync follows it.
                uint8_t next[2] = {0, 0};
                trusted = sndFileSeek(stream->file, int(at + 4 + frameSize), SEEK_SET) >= 0 &&
                          sndFileRead(next, 1, 2, stream->file) == 2 && next[0] == 0xFF &&
                          (next[1] & 0xE0) == 0xE0;
                sndFileSeek(stream->file, int(at + 4), SEEK_SET);
            }
            if (trusted) {
                if (sndFileRead(frame + 4, 1, frameSize, stream->file) != frameSize) {
                    return false;
                }
                int perFrame = state->mpeg->bytesPerFrame > 0 ? state->mpeg->bytesPerFrame : 4608;
                int produced = 0;
                if (capacity < 4608 ||
                    !sndMpegDecodeFrame(decoder, frame, static_cast<int16_t*>(destination),
                                        &produced) ||
                    produced <= 0) {
                    // A frame that does not decode plays as silence of its length.
                    produced = std::min(perFrame, capacity);
                    std::memset(destination, 0, size_t(produced));
                }
                *bytes = produced;
                return true;
            }
        }
        lostSync = true;
        sndFileSeek(stream->file, int(at + 1), SEEK_SET);
    }
}

// ---- The stream's own DSP chain and time seeks
// ----------------------------------------------------

sndDspUnit* sndStreamCreateDsp(sndStream* stream, sndDspCallback callback, int priority,
                               void* userValue) {
    if (stream == nullptr || !hasFlag(stream, SND_STREAM_READY)) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return nullptr;
    }
    auto* unit = static_cast<sndDspUnit*>(sndMemCalloc(nullptr, sizeof(sndDspUnit), moduleName, 0));
    if (unit == nullptr) {
        sndSetError(SND_ERR_MEMORY);
        return nullptr;
    }
    unit->callback = callback;
    unit->priority = std::max(priority, 0);
    unit->userValue = userValue;
    ServiceHold service;
    // After the units of the same or a lower priority.
    sndDspUnit** link = &stream->dspUnits;
    sndDspUnit* previous = nullptr;
    while (*link != nullptr && (*link)->priority <= unit->priority) {
        previous = *link;
        link = &(*link)->next;
    }
    unit->next = *link;
    unit->prev = previous;
    if (*link != nullptr) {
        (*link)->prev = unit;
    }
    *link = unit;
    return unit;
}

namespace {

bool ownsUnit(const sndStream* stream, const sndDspUnit* unit) {
    for (const sndDspUnit* u = stream->dspUnits; u != nullptr; u = u->next) {
        if (u == unit) {
            return true;
        }
    }
    return false;
}

} // namespace

bool sndStreamSetDspActive(sndStream* stream, sndDspUnit* unit, bool active) {
    if (stream == nullptr || unit == nullptr) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    ServiceHold service;
    if (!ownsUnit(stream, unit)) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    unit->active = active;
    return true;
}

bool sndStreamFreeDsp(sndStream* stream, sndDspUnit* unit) {
    if (stream == nullptr || unit == nullptr) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    {
        ServiceHold service;
        if (!ownsUnit(stream, unit)) {
            sndSetError(SND_ERR_INVALID_PARAM);
            return false;
        }
        if (unit->prev != nullptr) {
            unit->prev->next = unit->next;
        } else {
            stream->dspUnits = unit->next;
        }
        if (unit->next != nullptr) {
            unit->next->prev = unit->prev;
        }
    }
    sndMemFree(nullptr, unit);
    return true;
}

bool sndStreamSetTime(sndStream* stream, int ms) {
    if (stream == nullptr || ms < 0) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    if (!hasFlag(stream, SND_STREAM_READY)) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    int64_t frames = (int64_t(ms) * stream->frequency + 999) / 1000;
    if (frames >= int64_t(stream->lengthFrames)) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    return sndStreamSeek(stream, uint32_t(frames), true, false);
}

int sndStreamGetPeriod() {
    return streamPeriod.load();
}
