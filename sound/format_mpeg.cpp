// The MPEG audio reader (see format_mpeg.h).
#include "sound/format_mpeg.h"

#include "sound/rorozu.h"
#include "sound/rorozu_sample.h"
#include "sound/rorozu_stream.h"
#include "sound/rorozu_stream_parts.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace {

// How far the first frame is looked for.
const int searchPositions = 4096;
// Entries added to the frame table at each growth, so that a long stream does not reallocate for
// each frame.
const int frameTableStep = 4096;

// Reads four bytes at an absolute offset and fails when fewer are left, which is how the scan
// finds its end. The upper bound keeps the int position valid after the read. On success the file
// stands right behind the header, and mpegLoadSample relies on that to read the frame's body next.
bool readHeaderAt(sndFile* file, int64_t offset, uint8_t header[4]) {
    if (offset < 0 || offset > INT_MAX - 4) {
        return false;
    }
    sndFileSeek(file, int(offset), SEEK_SET);
    return sndFileRead(header, 1, 4, file) == 4;
}

// The 11-bit sync of a following frame at the given offset.
bool nextSyncFollows(sndFile* file, int64_t offset) {
    uint8_t next[2];
    if (offset < 0 || offset > INT_MAX - 2) {
        return false;
    }
    sndFileSeek(file, int(offset), SEEK_SET);
    // Eight bits of the first byte and the top three of the second make the 11: FF FB passes, FF
    // 1B does not.
    return sndFileRead(next, 1, 2, file) == 2 && next[0] == 0xFF && (next[1] & 0xE0) == 0xE0;
}

// An extensible wave format keeps the real tag in the first two bytes of its sub-format GUID, 24
// bytes into the structure. The cbSize test makes sure that this extension is present. The bytes
// are joined low byte first, so 55 00 gives 0x0055.
uint16_t resolvedTag(const WAVEFORMATEX* format) {
    if (format->wFormatTag == WAVE_FORMAT_EXTENSIBLE && format->cbSize >= 22) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(format) + 24;
        return uint16_t(p[0] | (p[1] << 8));
    }
    return format->wFormatTag;
}

// Adds one frame's file offset and grows the array when it is full. On failure the table keeps its
// old array and count, so the caller can still free it normally.
bool tableAppend(sndMpegFrameTable* table, int offset) {
    if (table->count == table->capacity) {
        // Computed in 64 bits because the allocator takes an int size; a table too large for that
        // is refused before the multiplication could overflow.
        const int64_t capacity = int64_t(table->capacity) + frameTableStep;
        if (capacity * int64_t(sizeof(int)) > INT_MAX) {
            return false;
        }
        void* grown = sndMemRealloc(nullptr, table->offsets, int(capacity * int64_t(sizeof(int))),
                                    "src\\format_mpeg", 215);
        if (grown == nullptr) {
            return false;
        }
        table->offsets = static_cast<int*>(grown);
        table->capacity = int(capacity);
    }
    table->offsets[table->count++] = offset;
    return true;
}

} // namespace

// The zero fill matters: totalBytes 0 means that the frames have not been counted.
sndMpegReaderState* mpegStateAlloc() {
    return static_cast<sndMpegReaderState*>(
        sndMemCalloc(nullptr, sizeof(sndMpegReaderState), "src\\format_mpeg", 0));
}

bool mpegStateFree(sndMpegReaderState* state) {
    if (state == nullptr) {
        return false;
    }
    sndMemFree(nullptr, state);
    return true;
}

// Frees the offsets only; the structure itself belongs to its holder, such as MpegStreamState, and
// goes back to the empty state.
void mpegFrameTableFree(sndMpegFrameTable* frameTable) {
    if (frameTable != nullptr) {
        sndMemFree(nullptr, frameTable->offsets);
        *frameTable = sndMpegFrameTable{nullptr, 0, 0};
    }
}

// Walks from header to header, starting at the current file position, and decodes no audio. Each
// accepted frame adds bytesPerFrame, so three frames of 4608 bytes give 13824, and its offset goes
// into the table if there is one. The result is 0 when no frame is found and -1 when the table
// cannot grow. The file position is put back in either case.
int64_t mpegScanFrames(sndFile* file, int64_t dataEnd, int bytesPerFrame,
                       sndMpegFrameTable* frameTable) {
    const int saved = sndFileTell(file);
    // A decoder of its own: the scan must not disturb the one that will play.
    std::vector<uint8_t> scratch(sizeof(sndMpegDecoder), 0);
    auto* decoder = reinterpret_cast<sndMpegDecoder*>(scratch.data());
    int64_t total = 0;
    int64_t offset = saved;
    int failedAttempts = 0;
    uint8_t header[4];
    while (readHeaderAt(file, offset, header)) {
        int frameSize = 0;
        // frameSize does not include the four header bytes. A frame cut off by the end of the data
        // is not counted.
        bool frame = sndMpegDecodeHeader(decoder, header, nullptr, nullptr, &frameSize) &&
                     offset + 4 + frameSize <= dataEnd;
        // After lost sync a header counts only when the next frame's sync follows it, as the
        // whole load decides, so that the count and the decoded frames agree.
        if (frame && failedAttempts > 0) {
            frame = nextSyncFollows(file, offset + 4 + frameSize);
        }
        if (frame) {
            if (frameTable != nullptr && !tableAppend(frameTable, int(offset))) {
                sndSetError(SND_ERR_MEMORY);
                total = -1;
                break;
            }
            total += bytesPerFrame;
            offset += 4 + frameSize;
            failedAttempts = 0;
        } else {
            ++failedAttempts;
            ++offset; // not a frame here: try one byte further
        }
    }
    sndFileSeek(file, saved, SEEK_SET);
    return total;
}

// Finds the first frame, reports the format and length of the audio and leaves the file at that
// frame with a reset decoder. The mode goes in with the caller's wishes and comes out with the
// sample format set. On success the caller owns the reader state and the table's contents; on
// failure both are freed, the state pointer stays null and the error is set.
bool mpegOpen(sndFile* file, uint32_t* mode, int* frequency, int* dataLength, int* pcmLength,
              sndMpegReaderState** state, int* readBlock, int* dataStart, int* lengthMs,
              sndMpegFrameTable* frameTable, sndReaderLoop* loop, sndStream* syncStream) {
    *state = nullptr;
    sndMpegReaderState* s = mpegStateAlloc();
    if (s == nullptr) {
        sndSetError(SND_ERR_MEMORY);
        return false;
    }
    uint8_t* frame = nullptr;
    // The one way out after a failure. It captures by reference, so it frees whatever frame and s
    // hold at that moment. It also removes sync points from the stream, since the chunk parser was
    // given that stream before the MPEG data was checked.
    auto fail = [&](int error) {
        sndMemFree(nullptr, frame);
        mpegStateFree(s);
        if (frameTable != nullptr) {
            mpegFrameTableFree(frameTable);
        }
        if (syncStream != nullptr) {
            sndStreamDeleteSyncPoints(syncStream);
        }
        sndSetError(error);
        return false;
    };

    // A WAV wrapper bounds the MPEG data by its data chunk; anything else is a bare stream.
    *dataLength = 0;
    *dataStart = 0;
    sndFileSeek(file, 0, SEEK_SET);
    const int errorBefore = sndGetError();
    WAVEFORMATEX* format = nullptr;
    if (wavParseChunks(file, &format, dataStart, dataLength, nullptr, syncStream, loop)) {
        // The tag is read out first because the format block is freed before the tag is judged.
        const uint16_t tag = resolvedTag(format);
        sndMemFree(nullptr, format);
        if (tag != WAVE_FORMAT_MPEG && tag != WAVE_FORMAT_MPEGLAYER3) {
            return fail(SND_ERR_FILE_FORMAT);
        }
    } else {
        sndSetError(errorBefore); // not a WAV wrapper: no error of this reader's own
        *dataStart = 0;
        *dataLength = 0;
    }
    sndFileSeek(file, 0, SEEK_END);
    const int64_t fileLength = sndFileTell(file);
    if (*dataLength == 0) {
        *dataLength = int(fileLength);
        s->headerless = true;
    }
    // A data chunk may claim more than the file holds: with a start of 44, a length of 1000 and a
    // file of 800 bytes, the end is 800 and not 1044.
    const int64_t dataEnd = std::min<int64_t>(fileLength, int64_t(*dataStart) + *dataLength);

    // The first header, confirmed by the one after its frame.
    int64_t position = *dataStart;
    int rate = 0, channels = 0, frameSize = 0;
    bool found = false;
    // Moves on one byte at a time, for at most 4096 positions, so that bytes in front of the first
    // frame are skipped. The decoder must accept a second header right behind the frame, because a
    // chance match in other data rarely has one.
    for (int tries = 0; tries < searchPositions && position < dataEnd; ++tries, ++position) {
        uint8_t header[4], next[4];
        if (!readHeaderAt(file, position, header) ||
            !sndMpegDecodeHeader(&s->decoder, header, &rate, &channels, &frameSize)) {
            continue;
        }
        if (readHeaderAt(file, position + 4 + frameSize, next) &&
            sndMpegDecodeHeader(&s->decoder, next, nullptr, nullptr, nullptr)) {
            // The decoder has just seen the following header, so the first one is decoded again to
            // leave its state on the frame that is read next.
            sndMpegDecodeHeader(&s->decoder, header, &rate, &channels, &frameSize);
            found = true;
            break;
        }
    }
    if (!found) {
        return fail(SND_ERR_FILE_FORMAT);
    }
    *dataStart = int(position);

    *mode &= ~uint32_t(SND_8BITS | SND_16BITS | SND_UNSIGNED | SND_SIGNED | SND_MONO | SND_STEREO);
    *mode |= SND_16BITS | SND_SIGNED | (channels == 1 ? SND_MONO : SND_STEREO);
    *frequency = rate;

    // The first frame tells the decoded bytes per frame: half as many for the low sampling
    // frequencies as for MPEG-1.
    frame = static_cast<uint8_t*>(sndMemAlloc(nullptr, frameSize + 4, "src\\format_mpeg", 463));
    if (frame == nullptr) {
        return fail(SND_ERR_MEMORY);
    }
    // Room for 1152 samples in two channels, the most that a layer II or III frame decodes to.
    int16_t pcm[2304];
    int bytes = 0;
    sndFileSeek(file, *dataStart, SEEK_SET);
    if (sndFileRead(frame, 1, frameSize + 4, file) == frameSize + 4) {
        sndMpegDecodeFrame(&s->decoder, frame, pcm, &bytes);
    }
    sndMemFree(nullptr, frame);
    // Cleared so that a later call of fail does not free the block a second time.
    frame = nullptr;
    // The trial frame could not be read or decoded, so a full MPEG-1 frame is assumed: 1152
    // samples of two bytes for each channel.
    if (bytes <= 0) {
        bytes = channels == 1 ? 2304 : 4608;
    }
    s->bytesPerFrame = bytes;
    // Rounded up to an even size, because frames at 44.1 kHz vary by one byte through padding: a
    // frameSize of 413 or 414 gives 418 either way.
    const int wholeFrame = (frameSize + 4 + 1) & ~1;

    // The length: estimated from the bit rate (multiplying before dividing, so nothing is lost
    // to the integer division), or every frame counted.
    const int64_t mpegBytes = dataEnd - *dataStart;
    int64_t total;
    if (!(*mode & SND_MPEG_ACCURATE)) {
        total = int64_t(bytes) * mpegBytes / wholeFrame;
        // Cuts the estimate to whole sample frames. For 1000 bytes of stereo data, 4608 * 1000 /
        // 418 is 11023, which becomes 11020.
        total -= total % (channels * 2);
    } else {
        // mpegScanFrames starts where the file stands, and the trial frame has moved it.
        sndFileSeek(file, *dataStart, SEEK_SET);
        total = mpegScanFrames(file, dataEnd, bytes, frameTable);
        if (total < 0) {
            return fail(SND_ERR_MEMORY);
        }
        if (total == 0) {
            return fail(SND_ERR_FILE_FORMAT);
        }
        // A non-zero value marks a counted length; mpegLength and mpegLoadSample then use it
        // instead of estimating or scanning again.
        s->totalBytes = int(std::min<int64_t>(total, INT_MAX));
    }
    if (total > INT_MAX) {
        return fail(SND_ERR_FILE_FORMAT);
    }
    *pcmLength = int(total);

    *readBlock = 5000;
    // Bytes to sample frames to milliseconds: 460800 bytes of stereo are 115200 frames, which at
    // 44100 Hz last 2612 ms.
    const int64_t frames = total / 2 / channels;
    *lengthMs = int(frames * 1000 / rate);
    // The trial decode left history of the first frame in the decoder, and that same frame is
    // decoded again when playing starts.
    sndMpegResetDecoder(&s->decoder);
    // From the first frame to the end of the data (for a bare stream: the file less the bytes
    // before the first frame).
    *dataLength = int(dataEnd - *dataStart);
    sndFileSeek(file, *dataStart, SEEK_SET);
    *state = s;
    return true;
}

// Decodes a whole file into one sample: open, count the frames exactly, allocate, decode into the
// locked memory, then shorten the sample to what was really written. Each exit after the open
// frees the reader state, and a failure after the allocation frees the sample too.
sndSample* mpegLoadSample(int index, sndFile* file, uint32_t mode) {
    int frequency = 0, dataLength = 0, pcmLength = 0, readBlock = 0, dataStart = 0, lengthMs = 0;
    sndMpegReaderState* state = nullptr;
    sndReaderLoop loop{};
    if (!mpegOpen(file, &mode, &frequency, &dataLength, &pcmLength, &state, &readBlock, &dataStart,
                  &lengthMs, nullptr, &loop, nullptr)) {
        return nullptr;
    }
    const bool stereo = (mode & SND_STEREO) != 0;
    const int channels = stereo ? 2 : 1;
    // The decoded bytes of a frame as the first frame gave them: a low-sampling-frequency frame
    // holds half as many as an MPEG-1 frame.
    const int bytesPerFrame = state->bytesPerFrame;
    const int64_t dataEnd = int64_t(dataStart) + dataLength;
    int64_t total = state->totalBytes;
    // Without the accurate mode the open gives only an estimate, which could make the sample too
    // short or too long, so the frames are counted here.
    if (total == 0) {
        sndFileSeek(file, dataStart, SEEK_SET);
        total = mpegScanFrames(file, dataEnd, bytesPerFrame, nullptr);
    }
    if (total <= 0 || total > INT_MAX) {
        mpegStateFree(state);
        sndSetError(total < 0 ? SND_ERR_MEMORY : SND_ERR_FILE_FORMAT);
        return nullptr;
    }
    const int frames = int(total / 2 / channels);
    // The two tests work as a chain: stereo with SND_HW2D first gains SND_FORCE_MONO, and that
    // flag then removes SND_HW2D. This is settled before the fit check and the allocation, since
    // both take the mode.
    if (stereo && (mode & SND_HW2D)) {
        mode |= SND_FORCE_MONO;
    }
    if (stereo && (mode & SND_FORCE_MONO)) {
        mode &= ~uint32_t(SND_HW2D);
    }
    if (!sndSampleLoadFits(frames, mode)) {
        mpegStateFree(state);
        return nullptr;
    }
    sndSample* sample = sndSampleAlloc(index, frames, mode, frequency, 255, stereo ? -1 : 128, 255);
    if (sample == nullptr) {
        mpegStateFree(state);
        return nullptr;
    }
    void* region = nullptr;
    void* wrapped = nullptr;
    int regionBytes = 0, wrappedBytes = 0;
    if (!sndSampleLock(sample, 0, int(total), &region, &wrapped, &regionBytes, &wrappedBytes) ||
        region == nullptr) {
        sndSampleFree(sample);
        mpegStateFree(state);
        sndSetError(SND_ERR_MEMORY);
        return nullptr;
    }
    auto* out = static_cast<uint8_t*>(region);
    // Writing stays within the first locked region, even if that is smaller than the size asked
    // for.
    const int64_t capacity = std::min<int64_t>(total, regionBytes);
    std::vector<uint8_t> frame(4 + 4096);
    int16_t pcm[2304];
    int64_t offset = dataStart, written = 0;
    int failedAttempts = 0;
    // Frames are decoded while the next one fits whole: every frame of the stream, the last
    // included, lands in the sample. Memory a frame does not write stays silent.
    while (offset < dataEnd && written + bytesPerFrame <= capacity) {
        uint8_t header[4];
        if (!readHeaderAt(file, offset, header)) {
            break;
        }
        int frameSize = 0;
        // A header whose frame would not fit the 4100-byte buffer is treated like a false one, and
        // the search goes on one byte further.
        if (!sndMpegDecodeHeader(&state->decoder, header, nullptr, nullptr, &frameSize) ||
            frameSize + 4 > int(frame.size())) {
            ++failedAttempts;
            ++offset;
            continue;
        }
        if (failedAttempts > 0) {
            // After lost sync, a header counts only when the next frame's sync follows it.
            if (!nextSyncFollows(file, offset + 4 + frameSize)) {
                ++failedAttempts;
                ++offset;
                continue;
            }
            // The sync check moved the file position, so it goes back to the frame's body.
            sndFileSeek(file, int(offset + 4), SEEK_SET);
        }
        std::memcpy(frame.data(), header, 4);
        if (sndFileRead(frame.data() + 4, 1, frameSize, file) != frameSize) {
            break;
        }
        int bytes = 0;
        // A frame that fails to decode ends the loading; what was decoded before it is kept.
        if (!sndMpegDecodeFrame(&state->decoder, frame.data(), pcm, &bytes)) {
            break;
        }
        std::memcpy(out + written, pcm, size_t(std::min(bytes, bytesPerFrame)));
        // Advances by the fixed frame size even if the decoder gave less, so each frame keeps the
        // place that the scan counted for it.
        written += bytesPerFrame;
        offset += 4 + frameSize;
        failedAttempts = 0;
    }
    sndSampleUnlock(sample, region, wrapped, regionBytes, wrappedBytes);
    mpegStateFree(state);
    const int64_t decodedFrames = written / 2 / channels;
    if (decodedFrames == 0) {
        sndSampleFree(sample);
        sndSetError(SND_ERR_FILE_DECODING);
        return nullptr;
    }
    // Decoding stopped early, so the length is cut. If three stereo frames were counted (3456
    // sample frames) and two decoded, 9216 bytes were written and the length becomes 2304.
    if (decodedFrames < frames) {
        sample->length = uint32_t(decodedFrames);
    }
    // Called after the cut, so it sees the sample's final length.
    sndReaderApplyLoop(sample, loop, mode);
    return sample;
}

// ---- The stream parts: seek, length, close, open and fill --------------------------------

namespace {

using namespace sndStreamParts;

// Hangs on stream->readerState and owns both the reader state and the table's array;
// mpegCloseReader frees them. The table stays empty unless the stream was opened with
// SND_MPEG_ACCURATE.
struct MpegStreamState {
    sndMpegReaderState* mpeg;
    sndMpegFrameTable table;
    int64_t dataEnd;
    double averageFrameBytes; // file bytes per frame, for seeking without a frame table
    int channels;
};

// Takes a position in sample frames, moves the file to an MPEG frame somewhat before it and notes
// how many decoded bytes lie in between. For stereo with 4608 bytes per frame, position 10000 is
// byte 40000, inside frame 8; reading restarts at frame 6 (byte 27648) and skipBytes is 12352.
// Near the beginning the start is held at frame 0.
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
        // The average gives only an approximate place, which may lie inside a frame;
        // mpegStreamFill then searches for the next header.
        offset = stream->dataStart + int64_t(double(start) * state->averageFrameBytes);
    }
    // The history of the old position does not fit the frames that follow the jump.
    sndMpegResetDecoder(&state->mpeg->decoder);
    return offset <= INT_MAX && sndFileSeek(stream->file, int(offset), SEEK_SET) >= 0;
}

// Gives the decoded length in bytes: the counted one if there is one, otherwise whole average
// frames in the rest of the file times the bytes per frame. It returns 0 when no estimate is
// possible.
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

// The parts are freed before the structure that holds their pointers. A stream without a reader
// state is accepted.
void mpegCloseReader(sndStream* stream) {
    auto* state = static_cast<MpegStreamState*>(stream->readerState);
    if (state != nullptr) {
        mpegStateFree(state->mpeg);
        mpegFrameTableFree(&state->table);
        sndMemFree(nullptr, state);
    }
}

} // namespace

namespace sndStreamParts {

// Sets up a stream for this reader. The state is attached to the stream only after mpegOpen has
// succeeded, so the close function never meets a half-opened one.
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
        // mpegOpen has already freed its reader state and the table, so only the outer structure
        // is left.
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
    // File bytes for one decoded frame: 41800 bytes that decode to 460800 give 418. Zero marks it
    // as unknown, and mpegLength tests for that.
    state->averageFrameBytes =
        pcm > 0 ? double(state->dataEnd - dataStart) * perFrame / double(pcm) : 0.0;
    stream->dataStart = dataStart;
    stream->dataLength = int(state->dataEnd - dataStart);
    stream->readBlock = readBlock;
    stream->readBufferSize = roundUpBlocks(readBlock, 2048);
    // Exactly one full frame: 1152 samples, two channels, two bytes each.
    stream->decodeBufferSize = 4608;
    out->pcmBytes = pcm;
    return true;
}

} // namespace sndStreamParts

using namespace sndStreamParts;

// Delivers one decoded frame for each call, using source as the buffer for the compressed frame.
// On entry bytes holds the room in destination, on return the bytes produced. False means the end
// of the data, a short read or a missing buffer, and bytes is then 0.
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
        // Stops at the end of the MPEG data, so chunks that follow it in a WAV wrapper are not
        // searched for frames.
        if (at + 4 > state->dataEnd || sndFileRead(frame, 1, 4, stream->file) != 4) {
            return false;
        }
        int frameSize = 0;
        // The size test protects the source buffer, which has to hold the header and the body
        // together.
        if (sndMpegDecodeHeader(decoder, frame, nullptr, nullptr, &frameSize) && frameSize > 0 &&
            frameSize + 4 <= sourceBytes) {
            bool trusted = true;
            if (lostSync) {
                // After a lost sync a header counts only when the next frame's sync follows it.
                uint8_t next[2] = {0, 0};
                trusted = sndFileSeek(stream->file, int(at + 4 + frameSize), SEEK_SET) >= 0 &&
                          sndFileRead(next, 1, 2, stream->file) == 2 && next[0] == 0xFF &&
                          (next[1] & 0xE0) == 0xE0;
                // The check read past the frame, so the position returns to its body, whether the
                // header is accepted or not.
                sndFileSeek(stream->file, int(at + 4), SEEK_SET);
            }
            if (trusted) {
                if (sndFileRead(frame + 4, 1, frameSize, stream->file) != frameSize) {
                    return false;
                }
                int perFrame = state->mpeg->bytesPerFrame > 0 ? state->mpeg->bytesPerFrame : 4608;
                int produced = 0;
                // The room is tested first because the decoder may write a full 4608 bytes; a
                // smaller destination gets silence and no decoding.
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
        // Stays set until this call returns, so each later candidate needs the following sync. The
        // next call starts without it, right behind a frame that was accepted.
        lostSync = true;
        // Counts from the start of the rejected header, not from where reading stopped, so a real
        // header that overlaps it is still found.
        sndFileSeek(stream->file, int(at + 1), SEEK_SET);
    }
}
