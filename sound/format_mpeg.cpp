// The MPEG audio reader (see format_mpeg.h).
#include "sound/format_mpeg.h"

#include "sound/rorozu.h"
#include "sound/rorozu_stream.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// How far the first frame is looked for.
const int searchPositions = 4096;
const int frameTableStep = 4096;

bool readHeaderAt(sndFile* file, int64_t offset, uint8_t header[4]) {
    if (offset < 0 || offset > INT_MAX - 4) {
        return false;
    }
    sndFileSeek(file, int(offset), SEEK_SET);
    return sndFileRead(header, 1, 4, file) == 4;
}

uint16_t resolvedTag(const WAVEFORMATEX* format) {
    if (format->wFormatTag == WAVE_FORMAT_EXTENSIBLE && format->cbSize >= 22) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(format) + 24;
        return uint16_t(p[0] | (p[1] << 8));
    }
    return format->wFormatTag;
}

bool tableAppend(sndMpegFrameTable* table, int offset) {
    if (table->count == table->capacity) {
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

void mpegFrameTableFree(sndMpegFrameTable* frameTable) {
    if (frameTable != nullptr) {
        sndMemFree(nullptr, frameTable->offsets);
        *frameTable = sndMpegFrameTable{nullptr, 0, 0};
    }
}

int64_t mpegScanFrames(sndFile* file, int64_t dataEnd, int bytesPerFrame,
                       sndMpegFrameTable* frameTable) {
    const int saved = sndFileTell(file);
    // A decoder of its own: the scan must not disturb the one that will play.
    std::vector<uint8_t> scratch(sizeof(sndMpegDecoder), 0);
    auto* decoder = reinterpret_cast<sndMpegDecoder*>(scratch.data());
    int64_t total = 0;
    int64_t offset = saved;
    uint8_t header[4];
    while (readHeaderAt(file, offset, header)) {
        int frameSize = 0;
        if (sndMpegDecodeHeader(decoder, header, nullptr, nullptr, &frameSize) &&
            offset + 4 + frameSize <= dataEnd) {
            if (frameTable != nullptr && !tableAppend(frameTable, int(offset))) {
                sndSetError(SND_ERR_MEMORY);
                total = -1;
                break;
            }
            total += bytesPerFrame;
            offset += 4 + frameSize;
        } else {
            ++offset; // not a frame here: try one byte further
        }
    }
    sndFileSeek(file, saved, SEEK_SET);
    return total;
}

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
    const int64_t dataEnd = std::min<int64_t>(fileLength, int64_t(*dataStart) + *dataLength);

    // The first header, confirmed by the one after its frame.
    int64_t position = *dataStart;
    int rate = 0, channels = 0, frameSize = 0;
    bool found = false;
    for (int tries = 0; tries < searchPositions && position < dataEnd; ++tries, ++position) {
        uint8_t header[4], next[4];
        if (!readHeaderAt(file, position, header) ||
            !sndMpegDecodeHeader(&s->decoder, header, &rate, &channels, &frameSize)) {
            continue;
        }
        if (readHeaderAt(file, position + 4 + frameSize, next) &&
            sndMpegDecodeHeader(&s->decoder, next, nullptr, nullptr, nullptr)) {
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
    int16_t pcm[2304];
    int bytes = 0;
    sndFileSeek(file, *dataStart, SEEK_SET);
    if (sndFileRead(frame, 1, frameSize + 4, file) == frameSize + 4) {
        sndMpegDecodeFrame(&s->decoder, frame, pcm, &bytes);
    }
    sndMemFree(nullptr, frame);
    frame = nullptr;
    if (bytes <= 0) {
        bytes = channels == 1 ? 2304 : 4608;
    }
    s->bytesPerFrame = bytes;
    const int wholeFrame = (frameSize + 4 + 1) & ~1;

    // The length: estimated from the bit rate (multiplying before dividing, so nothing is lost
    // to the integer division), or every frame counted.
    const int64_t mpegBytes = dataEnd - *dataStart;
    int64_t total;
    if (!(*mode & SND_MPEG_ACCURATE)) {
        total = int64_t(bytes) * mpegBytes / wholeFrame;
        total -= total % (channels * 2);
    } else {
        sndFileSeek(file, *dataStart, SEEK_SET);
        total = mpegScanFrames(file, dataEnd, bytes, frameTable);
        if (total < 0) {
            return fail(SND_ERR_MEMORY);
        }
        if (total == 0) {
            return fail(SND_ERR_FILE_FORMAT);
        }
        s->totalBytes = int(std::min<int64_t>(total, INT_MAX));
    }
    if (total > INT_MAX) {
        return fail(SND_ERR_FILE_FORMAT);
    }
    *pcmLength = int(total);

    *readBlock = 5000;
    const int64_t frames = total / 2 / channels;
    *lengthMs = int(frames * 1000 / rate);
    sndMpegResetDecoder(&s->decoder);
    if (s->headerless) {
        *dataLength -= *dataStart;
    }
    sndFileSeek(file, *dataStart, SEEK_SET);
    *state = s;
    return true;
}
