// The RIFF WAVE reader (see format_wav.h).
#include "sound/format_wav.h"

#include "sound/rorozu.h"
#include "sound/rorozu_sample.h"
#include "sound/rorozu_stream.h"
#include "sound/rorozu_stream_parts.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Built byte by byte, so it works at any alignment and on any byte order. The casts come before
// the shifts because a top byte of 0x80 or more shifted as an int would reach the sign bit.
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
// The low byte comes first: 0x55, 0x00 gives 0x0055.
uint16_t le16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}

// All or nothing: a short read and a failed one both answer false, though the buffer may then be
// partly written.
bool readExact(sndFile* file, void* buffer, int bytes) {
    return sndFileRead(buffer, 1, bytes, file) == bytes;
}

// Seeks are clamped to the file by the file layer; a read there then comes up short.
bool seekTo(sndFile* file, int64_t offset) {
    if (offset < 0 || offset > INT_MAX) {
        return false;
    }
    sndFileSeek(file, int(offset), SEEK_SET);
    return true;
}

// The format record holds at most the 18-byte record and the largest extra data its cbSize can
// name; a chunk that claims more carries nothing this reader needs.
const int maxFormatBytes = 18 + 0xFFFF;

// Reads a "fmt " chunk of `size` bytes into a new zero-filled record of at least 40 bytes, and
// keeps cbSize within the bytes the chunk really holds, so no decoder reads past them.
WAVEFORMATEX* readFormat(sndFile* file, uint32_t size) {
    // The limit is applied while the size is still unsigned, so a chunk size of 0xFFFFFFFF gives
    // 65553 bytes and not a negative count.
    const int bytes = int(std::min<uint32_t>(size, maxFormatBytes));
    // The 40 bytes are the size of an extensible record, so resolvedTag can look at byte 24 even
    // when the chunk was short. What the file does not fill stays zero.
    auto* format = static_cast<WAVEFORMATEX*>(
        sndMemCalloc(nullptr, std::max(bytes, 40), "src\\format_wav", 99));
    if (format == nullptr) {
        return nullptr;
    }
    const int got = std::max(0, sndFileRead(format, 1, bytes, file));
    // A plain 16-byte PCM record ends before cbSize, so there is no extra data to count.
    if (got < int(sizeof(WAVEFORMATEX))) {
        format->cbSize = 0;
    } else {
        // With 20 bytes read and a cbSize of 32, cbSize becomes 2, the bytes that really follow
        // the 18-byte record.
        format->cbSize = WORD(std::min<int>(format->cbSize, got - int(sizeof(WAVEFORMATEX))));
    }
    return format;
}

// Cue points: a count, then 24 bytes each (identifier, position, chunk id, chunk start, block
// start, sample offset). The count is bounded by what the chunk can hold.
void readCuePoints(sndFile* file, uint32_t size, sndStream* stream) {
    uint8_t countBytes[4];
    // The test for 4 bytes also keeps size - 4 below from wrapping around.
    if (size < 4 || !readExact(file, countBytes, 4)) {
        return;
    }
    // A chunk of 52 bytes has room for (52 - 4) / 24 = 2 cues, so a stated count of 1000 becomes
    // 2.
    const uint32_t count = std::min(le32(countBytes), (size - 4) / 24);
    if (count == 0) {
        return;
    }
    // The old points go only once there are new ones to take their place, so an empty cue chunk
    // leaves them alone. A later cue chunk replaces the points of an earlier one.
    sndStreamDeleteSyncPoints(stream);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t cue[24];
        if (!readExact(file, cue, 24)) {
            return;
        }
        // The position comes from the last field, the sample offset at byte 20. The name starts
        // empty and is filled by readLabels if a label follows.
        sndSyncPoint* point = sndStreamAddSyncPoint(stream, le32(cue + 20), "");
        if (point == nullptr) {
            return;
        }
        // The identifier is what readLabels matches on, so labels find their points only when the
        // cue chunk comes before the list.
        point->identifier = le32(cue);
    }
}

// An associated-data list: each "labl" names the sync point with its cue identifier.
void readLabels(sndFile* file, int64_t body, uint32_t size, sndStream* stream) {
    // The first 4 bytes of the body are the list type, which the caller has already checked.
    int64_t sub = 4;
    while (sub + 8 <= int64_t(size)) {
        uint8_t header[8];
        // The place is sought afresh for each entry, so it does not matter how much of the last
        // one was read.
        if (!seekTo(file, body + sub) || !readExact(file, header, 8)) {
            return;
        }
        const uint32_t subSize = le32(header + 4);
        uint8_t identifier[4];
        // A label needs 4 bytes for its identifier; the test also keeps subSize - 4 below from
        // wrapping around.
        if (std::memcmp(header, "labl", 4) == 0 && subSize >= 4 && readExact(file, identifier, 4)) {
            char text[SND_SYNC_NAME] = {};
            // One byte is left for the terminator, so longer names are cut to SND_SYNC_NAME - 1
            // bytes.
            const int length = int(std::min<uint32_t>(subSize - 4, SND_SYNC_NAME - 1));
            const int got = std::max(0, sndFileRead(text, 1, length, file));
            text[got] = 0;
            const uint32_t id = le32(identifier);
            // syncHead and syncTail are end markers and not points, so an empty list runs no
            // round. The first point with the identifier takes the name.
            for (sndSyncPoint* point = stream->syncHead.next; point != &stream->syncTail;
                 point = point->next) {
                if (point->identifier == id) {
                    sndStrNCpy(point->name, text, SND_SYNC_NAME);
                    break;
                }
            }
        }
        // Entries are padded to an even length: a subSize of 7 moves on by 8 + 7 + 1 = 16. The sum
        // is made in 64 bits so that a huge size ends the walk instead of wrapping back.
        sub += 8 + int64_t(subSize) + (subSize & 1);
    }
}

// An extensible record keeps the real format in a GUID at byte 24, whose first two bytes are the
// ordinary tag. The GUID is there only if cbSize counts at least 22 extra bytes, and readFormat
// has already cut cbSize to what was read.
uint16_t resolvedTag(const WAVEFORMATEX* format) {
    if (format->wFormatTag == WAVE_FORMAT_EXTENSIBLE && format->cbSize >= 22) {
        return le16(reinterpret_cast<const uint8_t*>(format) + 24);
    }
    return format->wFormatTag;
}

} // namespace

// Walks the chunks of a RIFF file once, in file order, and fills the outputs whose pointers are
// given; the others may be null. When a format is asked for, success needs both a format and a
// data chunk, and the caller then owns *format and frees it with sndMemFree. On failure *format is
// null. The file position is not restored.
bool wavParseChunks(sndFile* file, WAVEFORMATEX** format, int* dataStart, int* dataLength,
                    int* factSamples, sndStream* syncStream, sndReaderLoop* loop) {
    if (format != nullptr) {
        *format = nullptr;
    }
    // Chunk offsets are counted from the position at the call, so the RIFF data need not begin at
    // the start of the file. The data start handed out is still an absolute file offset.
    const int64_t base = sndFileTell(file);
    uint8_t riff[12];
    if (!readExact(file, riff, 12) || std::memcmp(riff, "RIFF", 4) != 0) {
        sndSetError(SND_ERR_FILE_FORMAT);
        return false;
    }
    if (dataStart != nullptr) {
        *dataStart = -1;
    }
    if (loop != nullptr) {
        *loop = sndReaderLoop{0, 0};
    }
    const int64_t riffSize = le32(riff + 4);
    // The bytes the file really has: no chunk may claim more (damaged or cut-off files).
    sndFileSeek(file, 0, SEEK_END);
    const int64_t end = sndFileTell(file);

    WAVEFORMATEX* found = nullptr;
    bool haveData = false;
    // The first chunk follows the 12 bytes of "RIFF", the size and the form type.
    int64_t offset = 12;
    // A chunk is looked at only if its 8-byte header lies wholly in the file, whatever the RIFF
    // size claims.
    while (offset < riffSize && base + offset + 8 <= end) {
        uint8_t header[8];
        if (!seekTo(file, base + offset) || !readExact(file, header, 8)) {
            break;
        }
        // Sizes are unsigned: 0xFFFFFFFF ("length unknown") and other sizes past 2 GiB are
        // clamped to the file like any over-long size.
        const uint32_t size = le32(header + 4);
        const int64_t body = base + offset + 8;
        if (std::memcmp(header, "fmt ", 4) == 0) {
            // A format chunk below 16 bytes lacks the basic fields and is passed over as if it
            // were absent.
            if (format != nullptr && size >= 16) {
                WAVEFORMATEX* read = readFormat(file, size);
                if (read == nullptr) {
                    sndMemFree(nullptr, found);
                    sndSetError(SND_ERR_MEMORY);
                    return false;
                }
                sndMemFree(nullptr, found); // a later format chunk replaces an earlier one
                found = read;
            }
        } else if (std::memcmp(header, "cue ", 4) == 0) {
            if (syncStream != nullptr) {
                readCuePoints(file, size, syncStream);
            }
        } else if (std::memcmp(header, "fact", 4) == 0) {
            uint8_t samples[4];
            if (factSamples != nullptr && size >= 4 && readExact(file, samples, 4)) {
                *factSamples = int32_t(le32(samples));
            }
        } else if (std::memcmp(header, "LIST", 4) == 0) {
            uint8_t type[4];
            // Lists of other types are left alone. readLabels gets the body offset and seeks by
            // itself, so having read the type here does not disturb it.
            if (syncStream != nullptr && size >= 4 && readExact(file, type, 4) &&
                std::memcmp(type, "adtl", 4) == 0) {
                readLabels(file, body, size, syncStream);
            }
        } else if (std::memcmp(header, "smpl", 4) == 0) {
            // The 36-byte sampler header, then the first loop record (cue id, type, start, end,
            // fraction, play count), used when the header counts at least one loop.
            uint8_t sampler[60];
            if (loop != nullptr && size >= 60 && readExact(file, sampler, 60) &&
                le32(sampler + 28) >= 1) {
                loop->start = le32(sampler + 36 + 8);
                loop->end = le32(sampler + 36 + 12);
            }
        } else if (std::memcmp(header, "data", 4) == 0) {
            // The first data chunk wins and later ones are ignored. If it states 1000 bytes and
            // 600 are left in the file, the length is 600. A body past INT_MAX cannot be given as
            // an int offset and is not taken.
            if (!haveData && body <= INT_MAX) {
                haveData = true;
                // Data the file does not hold is not claimed.
                const int64_t length =
                    std::min<int64_t>(int64_t(size), std::max<int64_t>(0, end - body));
                if (dataLength != nullptr) {
                    *dataLength = int(length);
                }
                if (dataStart != nullptr) {
                    *dataStart = int(body);
                }
            }
        }
        // Chunks are padded to an even length, so a size of 5 moves on by 14. In 64 bits a size of
        // 0xFFFFFFFF leads past the end of the file and ends the loop; in 32 bits it would wrap to
        // a small step.
        offset += 8 + int64_t(size) + (size & 1);
    }
    if (format != nullptr && found == nullptr) {
        sndSetError(SND_ERR_FILE_FORMAT);
        return false;
    }
    if (!haveData) {
        sndMemFree(nullptr, found);
        if (dataStart != nullptr) {
            *dataStart = 0;
        }
        return false;
    }
    if (format != nullptr) {
        *format = found;
    }
    return true;
}

// Parses the chunks, then either takes plain PCM as it is or opens an ACM conversion to PCM. On
// success the caller owns *conversion, which exists for plain PCM too but with a null stream, and
// must pass it to wavCloseConversion. The file is left wherever parsing ended, so readers must
// seek to *dataStart first.
bool wavOpen(sndFile* file, uint32_t* mode, int* frequency, int* dataLength, int* pcmLength,
             sndWavConversion** conversion, int* readBlock, int* dataStart, sndReaderLoop* loop,
             sndStream* syncStream) {
    *dataStart = -1;
    *conversion = nullptr;
    sndFileSeek(file, 0, SEEK_SET);
    WAVEFORMATEX* format = nullptr;
    // The one way out on failure. Sync points go as well, because parsing may have added some
    // before the file was refused. The error is set last, so it is the one the caller sees.
    auto fail = [&](int error) {
        sndMemFree(nullptr, format);
        if (syncStream != nullptr) {
            sndStreamDeleteSyncPoints(syncStream);
        }
        sndSetError(error);
        return false;
    };
    if (!wavParseChunks(file, &format, dataStart, dataLength, nullptr, syncStream, loop)) {
        // A RIFF file without format or data is not a WAV this reader can play.
        return fail(sndGetError() == SND_ERR_MEMORY ? SND_ERR_MEMORY : SND_ERR_FILE_FORMAT);
    }
    const uint16_t tag = resolvedTag(format);
    if (tag == WAVE_FORMAT_MPEG || tag == WAVE_FORMAT_MPEGLAYER3) {
        return fail(SND_ERR_FILE_FORMAT); // the MPEG reader takes these
    }
    // Samples and streams hold one or two channels.
    if (format->nChannels < 1 || format->nChannels > 2) {
        return fail(SND_ERR_FILE_FORMAT);
    }
    auto* state = static_cast<sndWavConversion*>(
        sndMemCalloc(nullptr, sizeof(sndWavConversion), "src\\format_wav", 402));
    if (state == nullptr) {
        return fail(SND_ERR_MEMORY);
    }
    // Only the tag is filled in before the ACM is asked, which limits its suggestion to PCM and
    // leaves rate, channels and sample size to it.
    WAVEFORMATEX destination{};
    destination.wFormatTag = WAVE_FORMAT_PCM;
    // PCM of another sample size, such as 24 bits, takes the ACM branch. For 16-bit stereo the
    // block must be 2 * 16 / 8 = 4 bytes.
    if (tag == WAVE_FORMAT_PCM && (format->wBitsPerSample == 8 || format->wBitsPerSample == 16)) {
        // Plain PCM is read as it is; its frames must be whole samples per channel.
        if (format->nBlockAlign != format->nChannels * format->wBitsPerSample / 8) {
            sndMemFree(nullptr, state);
            return fail(SND_ERR_FILE_FORMAT);
        }
        *pcmLength = *dataLength;
        std::memcpy(&destination, format, sizeof(PCMWAVEFORMAT));
        // The copied record may carry the extensible tag, so PCM is set again.
        destination.wFormatTag = WAVE_FORMAT_PCM;
        destination.cbSize = 0;
    } else {
        HACMSTREAM stream = nullptr;
        DWORD decoded = 0;
        // The order matters: the suggestion fills the destination that the open needs, and the
        // size query needs the open stream. The last test keeps the decoded length within an int.
        const bool ready = acmFormatSuggest(nullptr, format, &destination, sizeof(WAVEFORMATEX),
                                            ACM_FORMATSUGGESTF_WFORMATTAG) == MMSYSERR_NOERROR &&
                           acmStreamOpen(&stream, nullptr, format, &destination, nullptr, 0, 0,
                                         ACM_STREAMOPENF_NONREALTIME) == MMSYSERR_NOERROR &&
                           acmStreamSize(stream, DWORD(*dataLength), &decoded,
                                         ACM_STREAMSIZEF_SOURCE) == MMSYSERR_NOERROR &&
                           decoded <= DWORD(INT_MAX);
        if (!ready) {
            // The stream is set here if opening worked and a later step failed, and it must then
            // be closed.
            if (stream != nullptr) {
                acmStreamClose(stream, 0);
            }
            sndMemFree(nullptr, state);
            return fail(SND_ERR_FILE_FORMAT);
        }
        state->stream = stream;
        *pcmLength = int(decoded);
    }
    *mode &= ~uint32_t(SND_8BITS | SND_16BITS | SND_UNSIGNED | SND_SIGNED | SND_MONO | SND_STEREO);
    *mode |=
        destination.wBitsPerSample == 8 ? (SND_8BITS | SND_UNSIGNED) : (SND_16BITS | SND_SIGNED);
    *mode |= destination.nChannels == 1 ? SND_MONO : SND_STEREO;
    *frequency = int(destination.nSamplesPerSec);
    *readBlock = format->nBlockAlign;
    // The block size taken just above was the last use of the format record, so it is freed and
    // not kept in the conversion.
    sndMemFree(nullptr, format);
    state->format = nullptr;
    *conversion = state;
    return true;
}

// On entry *destinationBytes is the room in the destination, and on success with a stream it
// becomes the bytes produced. Plain PCM has no stream: the call answers true and touches neither
// buffer nor count.
bool wavConvert(sndWavConversion* conversion, void* source, int sourceBytes, void* destination,
                int* destinationBytes) {
    if (conversion == nullptr || conversion->stream == nullptr) {
        return true;
    }
    // A negative count would turn into a huge DWORD length below.
    if (sourceBytes < 0 || *destinationBytes < 0) {
        return false;
    }
    ACMSTREAMHEADER header{};
    header.cbStruct = sizeof(header);
    header.pbSrc = static_cast<LPBYTE>(source);
    header.cbSrcLength = DWORD(sourceBytes);
    header.pbDst = static_cast<LPBYTE>(destination);
    header.cbDstLength = DWORD(*destinationBytes);
    if (acmStreamPrepareHeader(conversion->stream, &header, 0) != MMSYSERR_NOERROR) {
        return false;
    }
    const bool converted = acmStreamConvert(conversion->stream, &header, 0) == MMSYSERR_NOERROR;
    // The header has to be unprepared whether or not the conversion worked, so the result is kept
    // and tested afterwards.
    acmStreamUnprepareHeader(conversion->stream, &header, 0);
    if (!converted) {
        return false;
    }
    *destinationBytes = int(header.cbDstLengthUsed);
    return true;
}

// Accepts null. The stream is null for plain PCM; otherwise it is closed before the memory that
// holds its handle is freed.
void wavCloseConversion(sndWavConversion* conversion) {
    if (conversion == nullptr) {
        return;
    }
    if (conversion->stream != nullptr) {
        acmStreamClose(conversion->stream, 0);
    }
    sndMemFree(nullptr, conversion->format);
    sndMemFree(nullptr, conversion);
}

// Loop points of a loaded sample: the whole sample, or the file's sampler loop when it lies in
// the sample, which also makes the loop normal unless loop off was asked.
void sndReaderApplyLoop(sndSample* sample, const sndReaderLoop& loop, uint32_t mode) {
    const uint32_t frames = sample->length;
    // In a sample of 1000 frames a loop from 200 to 5000 becomes 200 to 999, while one starting at
    // 1000 or later is ignored. The end is the last frame played, hence frames - 1. An end of 0
    // means the file gave no loop.
    if (loop.end > 0 && loop.start < loop.end && loop.start < frames) {
        sndSampleSetLoopPoints(sample, int(loop.start), int(std::min(loop.end, frames - 1)));
        if (!(mode & SND_LOOP_OFF)) {
            sndSampleSetMode(sample, SND_LOOP_NORMAL);
        }
    } else {
        sndSampleSetLoopPoints(sample, 0, int(frames) - 1);
    }
}

// Opens the file, allocates a sample of the decoded length, then reads or converts the data
// straight into its locked memory. From the successful open on, each way out closes the
// conversion, and those after the lock succeeded unlock the sample before freeing it.
sndSample* wavLoadSample(int index, sndFile* file, uint32_t mode) {
    int frequency = 0, dataLength = 0, pcmLength = 0, readBlock = 0, dataStart = 0;
    sndWavConversion* conversion = nullptr;
    sndReaderLoop loop{};
    if (!wavOpen(file, &mode, &frequency, &dataLength, &pcmLength, &conversion, &readBlock,
                 &dataStart, &loop, nullptr)) {
        return nullptr;
    }
    const bool stereo = (mode & SND_STEREO) != 0;
    // Starts as a byte count and is halved for 2-byte samples and again for stereo: 4000 bytes of
    // 16-bit stereo are 1000 frames.
    int frames = pcmLength;
    if (mode & (SND_16BITS | SND_ADPCM_36)) {
        frames /= 2;
    }
    if (stereo) {
        frames /= 2;
        // Done before sndSampleAlloc, which is given the mode.
        if (mode & SND_FORCE_MONO) {
            mode &= ~uint32_t(SND_HW2D);
        }
    }
    if (!sndSampleLoadFits(frames, mode)) {
        wavCloseConversion(conversion);
        return nullptr;
    }
    sndSample* sample = sndSampleAlloc(index, frames, mode, frequency, 255, stereo ? -1 : 128, 255);
    if (sample == nullptr) {
        wavCloseConversion(conversion);
        return nullptr;
    }
    // Parsing read chunk headers up to the end of the file, so the position must be set to the
    // data again.
    sndFileSeek(file, dataStart, SEEK_SET);
    void* region = nullptr;
    void* wrapped = nullptr;
    int regionBytes = 0, wrappedBytes = 0;
    // Worked out from the whole frames, so a broken last frame is dropped: 4003 bytes of 16-bit
    // stereo lock 4000.
    const int bytes = frames * (stereo ? 2 : 1) * ((mode & SND_16BITS) ? 2 : 1);
    if (!sndSampleLock(sample, 0, bytes, &region, &wrapped, &regionBytes, &wrappedBytes) ||
        region == nullptr) {
        sndSampleFree(sample);
        wavCloseConversion(conversion);
        sndSetError(SND_ERR_MEMORY);
        return nullptr;
    }
    // The sample's memory starts zero-filled, so data the file lacks stays silent.
    if (conversion->stream != nullptr && !(mode & SND_ADPCM_36)) {
        // The whole compressed data is converted in one call, so both it and the decoded sample
        // are in memory for a while. The minimum of 1 avoids asking for a block of 0 bytes.
        auto* compressed = static_cast<uint8_t*>(
            sndMemCalloc(nullptr, std::max(dataLength, 1), "src\\format_wav", 785));
        if (compressed == nullptr) {
            sndSampleUnlock(sample, region, wrapped, regionBytes, wrappedBytes);
            sndSampleFree(sample);
            wavCloseConversion(conversion);
            sndSetError(SND_ERR_MEMORY);
            return nullptr;
        }
        // A short read is let through; the zero-filled rest of the buffer is converted with what
        // was read.
        sndFileRead(compressed, 1, dataLength, file);
        // Passed in as the room in the locked region, which bounds what the conversion may write.
        int produced = regionBytes;
        const bool converted = wavConvert(conversion, compressed, dataLength, region, &produced);
        sndMemFree(nullptr, compressed);
        if (!converted) {
            sndSampleUnlock(sample, region, wrapped, regionBytes, wrappedBytes);
            sndSampleFree(sample);
            wavCloseConversion(conversion);
            sndSetError(SND_ERR_FILE_DECODING);
            return nullptr;
        }
    } else if (mode & SND_16BITS) {
        // As 2-byte values, so that a byte-swapping file layer swaps them.
        sndFileRead(region, 2, std::min(dataLength, regionBytes) / 2, file);
    } else {
        // The smaller of the two lengths is read, so data beyond the last whole frame does not run
        // past the region.
        sndFileRead(region, 1, std::min(dataLength, regionBytes), file);
    }
    // 8-bit WAV samples are unsigned around 0x80. Flipping the top bit makes them signed: 0x80
    // becomes 0x00 and 0xFF becomes 0x7F.
    if ((mode & SND_8BITS) && (mode & SND_UNSIGNED)) {
        auto* data = static_cast<uint8_t*>(region);
        for (int i = 0; i < regionBytes; ++i) {
            data[i] ^= 0x80;
        }
        // The sample's mode has to follow the flipped data; the local mode keeps the old bits and
        // from here on serves just the loop-off test.
        sample->mode = (sample->mode & ~uint32_t(SND_UNSIGNED)) | SND_SIGNED;
    }
    sndSampleUnlock(sample, region, wrapped, regionBytes, wrappedBytes);
    sndReaderApplyLoop(sample, loop, mode);
    wavCloseConversion(conversion);
    return sample;
}

// ---- The stream parts: seek, length, close, open and fill --------------------------------

namespace {

using namespace sndStreamParts;

// Kept in the stream's readerState from openWav until wavClose frees it. For plain PCM
// decodedPerBlock stays 0.
struct WavStreamState {
    sndWavConversion* conversion;
    int decodedPerBlock; // decoded bytes of one source block (compressed data)
};

// Plain PCM is sought to the byte. Compressed data can be entered only at a block start, so the
// seek goes to the block that holds the frame and skipBytes says how much decoded sound lies
// before it. With 5000 decoded bytes per block and a target of 12000, it goes to block 2 and skips
// 2000.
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
    // Up to here the offset counted from the start of the data; the file needs it absolute.
    byte += stream->dataStart;
    return byte <= INT_MAX && sndFileSeek(stream->file, int(byte), SEEK_SET) >= 0;
}

// The length in decoded bytes. The data is limited to what the file holds after dataStart, and for
// plain PCM that count is already the answer.
int64_t wavLength(sndStream* stream) {
    auto* state = static_cast<WavStreamState*>(stream->readerState);
    int64_t data =
        std::min<int64_t>(stream->dataLength, fileBytes(stream->file) - stream->dataStart);
    DWORD decoded = 0;
    if (state->conversion->stream == nullptr) {
        return data;
    }
    // The sign is tested before the cast, since a negative length would become a huge DWORD. An
    // empty or failed query gives 0.
    if (data <= 0 || acmStreamSize(state->conversion->stream, DWORD(data), &decoded,
                                   ACM_STREAMSIZEF_SOURCE) != MMSYSERR_NOERROR) {
        return 0;
    }
    return decoded;
}

void wavClose(sndStream* stream) {
    auto* state = static_cast<WavStreamState*>(stream->readerState);
    if (state != nullptr) {
        // The conversion goes first because the state holds the only pointer to it used here.
        wavCloseConversion(state->conversion);
        sndMemFree(nullptr, state);
    }
}

} // namespace

namespace sndStreamParts {

// Opens the file as wavOpen does, with sync points going to the stream, and sets up the stream's
// reader functions and buffers. Until readerState is set the conversion has to be closed here by
// hand; after that it belongs to the stream and wavClose releases it, also when a later step
// fails.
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
    // The block size comes from the file and may be 0, so at least 1 is kept for the block
    // arithmetic that follows.
    stream->readBlock = readBlock > 0 ? readBlock : 1;
    out->pcmBytes = pcm;
    out->lengthMs = 0;
    if (conversion->stream != nullptr) {
        stream->readBufferSize = roundUpBlocks(stream->readBlock, 2048);
        DWORD perBlock = 0;
        DWORD converted = 0;
        // Two sizes are asked for: one block, by which wavSeek finds its place, and the whole read
        // buffer, which sizes the decode buffer. A block that decodes to nothing is refused, since
        // wavSeek could not divide by it.
        if (acmStreamSize(conversion->stream, DWORD(stream->readBlock), &perBlock,
                          ACM_STREAMSIZEF_SOURCE) != MMSYSERR_NOERROR ||
            acmStreamSize(conversion->stream, DWORD(stream->readBufferSize), &converted,
                          ACM_STREAMSIZEF_SOURCE) != MMSYSERR_NOERROR ||
            perBlock == 0 || converted > DWORD(INT_MAX / 2)) {
            sndSetError(SND_ERR_FILE_FORMAT);
            return false;
        }
        state->decodedPerBlock = int(perBlock);
        // Half as much again is reserved over the ACM's figure: 8000 bytes give 12000. The limit
        // of INT_MAX / 2 above keeps the sum within an int.
        stream->decodeBufferSize = int(converted) + int(converted) / 2;
    }
    return true;
}

} // namespace sndStreamParts

using namespace sndStreamParts;

// Fills the destination with the next decoded bytes from the current file position. For plain PCM
// a false answer can still come with bytes, the last ones of the data, so *bytes has to be looked
// at as well.
bool wavStreamFill(sndStream* stream, void* source, int sourceBytes, void* destination,
                   int* bytes) {
    // *bytes brings in the room and takes out the count, so it is saved and then zeroed; the early
    // returns below then report no bytes.
    int capacity = *bytes;
    *bytes = 0;
    auto* state = static_cast<WavStreamState*>(stream->readerState);
    if (destination == nullptr || state == nullptr) {
        return false;
    }
    // Worked out from the file position on each call, so a seek needs no other bookkeeping. It is
    // negative when the position lies past the data.
    int64_t left = int64_t(stream->dataStart) + stream->dataLength - sndFileTell(stream->file);
    if (state->conversion->stream == nullptr) {
        int request = capacity;
        bool cut = false;
        // Chunks may follow the data and must not be played as sound. With room for 4096 bytes and
        // 1000 left, 1000 are read and the answer is false. When exactly 4096 are left the answer
        // is true, and the next call gives 0 bytes and false.
        if (request > left) {
            request = int(std::max<int64_t>(left, 0));
            cut = true;
        }
        // 16-bit data is read as 2-byte items, as in wavLoadSample, and the result is still taken
        // as a byte count.
        int got = (stream->mode.load() & SND_16BITS)
                      ? sndFileRead(destination, 2, request / 2, stream->file)
                      : sndFileRead(destination, 1, request, stream->file);
        *bytes = std::max(got, 0);
        return !cut && got == request;
    }
    // The last read may be shorter than the source buffer. With nothing left, or a position past
    // the data, the request is 0 or less and the fill ends.
    int request = int(std::min<int64_t>(sourceBytes, left));
    if (request <= 0 || source == nullptr) {
        return false;
    }
    // For compressed data a short read fails the whole fill, and nothing of the partial source is
    // converted.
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
