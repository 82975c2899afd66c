// The Ogg Vorbis reader (see format_oggvorbis.h).
#include "sound/format_oggvorbis.h"

#include "sound/format_wav.h"
#include "sound/rorozu.h"
#include "sound/rorozu_sample.h"
#include "sound/rorozu_stream_parts.h"

#include <vorbis/vorbisfile.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

namespace {

// libvorbisfile reads with fread's contract: a count, never negative. A failed read of the file
// layer is reported as no bytes with errno set, so it cannot turn into a huge count.
size_t readCallback(void* buffer, size_t size, size_t count, void* source) {
    // The file layer takes its count as an int, so a request above INT_MAX is cut to INT_MAX and
    // comes back as a short read, which fread's contract allows.
    const size_t bytes = size * count;
    const int request = bytes > size_t(INT_MAX) ? INT_MAX : int(bytes);
    const int got = sndFileRead(buffer, 1, request, static_cast<sndFile*>(source));
    if (got < 0) {
        errno = EIO;
        return 0;
    }
    // The answer is in items, not bytes: 10 bytes got with a size of 4 answer 2. A size of 0
    // answers 0 rather than dividing by zero.
    return size == 0 ? 0 : size_t(got) / size;
}

// The file layer works in 32-bit offsets; a seek beyond them fails.
int seekCallback(void* source, ogg_int64_t offset, int whence) {
    if (offset > INT_MAX || offset < INT_MIN) {
        return -1;
    }
    return sndFileSeek(static_cast<sndFile*>(source), int(offset), whence) < 0 ? -1 : 0;
}

// libvorbisfile learns the length of a seekable source by seeking to its end and asking here, so
// the answer must be the absolute file position.
long tellCallback(void* source) {
    return sndFileTell(static_cast<sndFile*>(source));
}

// The most frames the file's pages can decode to: each packet that ends on a page gives at most
// half the long block. A last granule that states more is a lie a whole-sample load must not
// allocate for.
int64_t framesThePagesHold(sndFile* file, int fileLength, const vorbis_info* info) {
    // Index 1 asks for the long block; a long block of 2048 gives at most 1024 frames per packet.
    const int64_t perPacket = vorbis_info_blocksize(const_cast<vorbis_info*>(info), 1) / 2;
    const int resume = sndFileTell(file); // the decoder reads on from where it left the file
    int64_t packets = 0;
    int64_t at = 0;
    uint8_t header[27];
    uint8_t lacing[255];
    // Walks from page to page starting at offset 0 and stops at the first place that holds no
    // whole page header, so packets behind damage are not counted.
    while (at + 27 <= fileLength) {
        sndFileSeek(file, int(at), SEEK_SET);
        if (sndFileRead(header, 1, 27, file) != 27 || std::memcmp(header, "OggS", 4) != 0) {
            break;
        }
        // The segment count is one byte, so it is at most 255 and fits the lacing array.
        const int segments = header[26];
        if (sndFileRead(lacing, 1, segments, file) != segments) {
            break;
        }
        int64_t body = 0;
        for (int i = 0; i < segments; ++i) {
            // A lacing value of 255 says that the packet goes on in the next segment, and a
            // smaller one ends it: 255, 255, 40 is one packet of 550 bytes. A packet that spans
            // pages is therefore counted once, on the page where it ends.
            body += lacing[i];
            packets += lacing[i] < 255 ? 1 : 0;
        }
        // The body is stepped over unread. The step is at least 27 bytes, so the walk ends even on
        // pages without segments.
        at += 27 + segments + body;
    }
    sndFileSeek(file, resume, SEEK_SET);
    // Header packets are counted like audio packets and short blocks like long ones, so this is an
    // upper bound and not the exact length.
    return packets * (perPacket > 0 ? perPacket : 0);
}

} // namespace

void oggInit() {}

// The four magic bytes are tested before anything is allocated, so other formats are refused
// early. On success the caller owns *state and must give it to oggClose; on failure *state stays
// null and the decoder is already released.
bool oggOpen(sndFile* file, uint32_t* mode, int* frequency, int* fileLength, int* pcmLength,
             OggVorbis_File** state, int* readBlock, int* rawStart, int* lengthMs) {
    *state = nullptr;
    sndFileSeek(file, 0, SEEK_SET);
    char magic[4];
    if (sndFileRead(magic, 1, 4, file) != 4 || std::memcmp(magic, "OggS", 4) != 0) {
        sndSetError(SND_ERR_FILE_FORMAT);
        return false;
    }
    auto* vorbis = static_cast<OggVorbis_File*>(
        sndMemCalloc(nullptr, sizeof(OggVorbis_File), "src\\format_oggvorbis", 161));
    if (vorbis == nullptr) {
        sndSetError(SND_ERR_MEMORY);
        return false;
    }
    // The length is found by seeking to the end. The file must then go back to the start, because
    // libvorbisfile begins reading at the current position.
    sndFileSeek(file, 0, SEEK_END);
    *fileLength = sndFileTell(file);
    sndFileSeek(file, 0, SEEK_SET);

    // The close callback is null, so libvorbisfile does not close the file.
    const ov_callbacks callbacks = {readCallback, seekCallback, nullptr, tellCallback};
    // A failed open has already cleared what it built inside the structure, so just the block
    // itself is freed here.
    if (ov_open_callbacks(file, vorbis, nullptr, 0, callbacks) < 0) {
        sndMemFree(nullptr, vorbis);
        sndSetError(SND_ERR_FILE_FORMAT);
        return false;
    }
    // The way out for a file that opened but cannot be used. ov_clear must run before the memory
    // is freed, since it releases what the structure points to.
    auto refuse = [&]() {
        vorbis->datasource = nullptr;
        ov_clear(vorbis);
        sndMemFree(nullptr, vorbis);
        sndSetError(SND_ERR_FILE_FORMAT);
        return false;
    };
    const vorbis_info* info = ov_info(vorbis, -1);
    if (info == nullptr || info->channels < 1 || info->channels > 2 || info->rate <= 0) {
        return refuse();
    }
    ov_comment(vorbis, -1);
    *mode &= ~uint32_t(SND_8BITS | SND_16BITS | SND_UNSIGNED | SND_SIGNED | SND_MONO | SND_STEREO);
    *mode |= SND_16BITS | SND_SIGNED | (info->channels == 1 ? SND_MONO : SND_STEREO);
    *frequency = int(info->rate);

    // Link 0 is the first logical stream. The limit of INT_MAX / 4 keeps the byte count within an
    // int at the largest frame, 4 bytes for 16-bit stereo. A negative answer is an error code and
    // is refused with the empty stream.
    const ogg_int64_t frames = ov_pcm_total(vorbis, 0);
    if (frames <= 0 || frames > INT_MAX / 4) {
        return refuse();
    }
    *pcmLength = int(frames);
    *readBlock = 0;
    *rawStart = int(ov_raw_tell(vorbis));
    // Seconds become whole milliseconds, 2.5 giving 2500. An error, which is negative, or a length
    // too large for an int gives 0.
    const double seconds = ov_time_total(vorbis, -1);
    *lengthMs = seconds > 0 && seconds * 1000.0 < double(INT_MAX) ? int(seconds * 1000.0) : 0;
    *state = vorbis;
    return true;
}

bool oggRead(OggVorbis_File* state, void* destination, int* bytes) {
    // The arguments 0, 2, 1 ask for little-endian, 2-byte, signed samples. One call decodes at
    // most one packet, so fewer bytes than asked for do not mean the end; 0 does.
    const long got = ov_read(state, static_cast<char*>(destination), *bytes, 0, 2, 1, nullptr);
    if (got < 0) {
        *bytes = 0;
        return false;
    }
    *bytes = int(got);
    return true;
}

bool oggClose(OggVorbis_File* state) {
    if (state == nullptr) {
        return false;
    }
    state->datasource = nullptr; // the file stays the caller's
    ov_clear(state);
    sndMemFree(nullptr, state);
    return true;
}

// Both length checks come before sndSampleAlloc, so a false length costs no memory. Each way out
// after oggOpen has succeeded closes the decoder.
sndSample* oggLoadSample(int index, sndFile* file, uint32_t mode) {
    int frequency = 0, fileLength = 0, frames = 0, readBlock = 0, rawStart = 0, lengthMs = 0;
    OggVorbis_File* state = nullptr;
    if (!oggOpen(file, &mode, &frequency, &fileLength, &frames, &state, &readBlock, &rawStart,
                 &lengthMs)) {
        return nullptr;
    }
    if (frames > framesThePagesHold(file, fileLength, ov_info(state, -1))) {
        oggClose(state);
        sndSetError(SND_ERR_FILE_FORMAT);
        return nullptr;
    }
    if (!sndSampleLoadFits(frames, mode)) {
        oggClose(state);
        return nullptr;
    }
    const bool stereo = (mode & SND_STEREO) != 0;
    // This cannot overflow, since oggOpen refuses more than INT_MAX / 4 frames: 1000 stereo frames
    // give 4000 bytes.
    const int bytes = frames * 2 * (stereo ? 2 : 1);
    // The bit has to go before sndSampleAlloc is called, because the sample is created with this
    // mode.
    if (stereo && (mode & SND_FORCE_MONO)) {
        mode &= ~uint32_t(SND_HW2D);
    }
    sndSample* sample = sndSampleAlloc(index, frames, mode, frequency, 255, stereo ? -1 : 128, 255);
    if (sample == nullptr) {
        oggClose(state);
        return nullptr;
    }
    void* region = nullptr;
    void* wrapped = nullptr;
    int regionBytes = 0, wrappedBytes = 0;
    if (!sndSampleLock(sample, 0, bytes, &region, &wrapped, &regionBytes, &wrappedBytes) ||
        region == nullptr) {
        sndSampleFree(sample);
        oggClose(state);
        sndSetError(SND_ERR_MEMORY);
        return nullptr;
    }
    // A hole in the stream ends the load early; the rest of the sample stays silent.
    auto* out = static_cast<uint8_t*>(region);
    int filled = 0;
    while (filled < regionBytes) {
        // Since ov_read gives one packet at most, the loop goes on until the region is full, and
        // the space passed shrinks with it.
        const long got = ov_read(state, reinterpret_cast<char*>(out + filled), regionBytes - filled,
                                 0, 2, 1, nullptr);
        if (got <= 0) {
            break;
        }
        filled += int(got);
    }
    sndSampleUnlock(sample, region, wrapped, regionBytes, wrappedBytes);
    // The loop end is the last frame itself, not the one after it.
    sndSampleSetLoopPoints(sample, 0, frames - 1);
    oggClose(state);
    return sample;
}

// ---- The stream parts: seek, length, close, open and fill --------------------------------

namespace {

using namespace sndStreamParts;

// ov_pcm_seek lands on the exact frame, so nothing has to be skipped after it, and a skip count
// left from before is cleared.
bool oggSeek(sndStream* stream, uint32_t frame) {
    stream->skipBytes = 0;
    return ov_pcm_seek(static_cast<OggVorbis_File*>(stream->readerState), frame) == 0;
}

// Link -1 sums the whole physical stream, and the frames are turned into bytes. An error code,
// being negative, gives 0.
int64_t oggLength(sndStream* stream) {
    ogg_int64_t frames = ov_pcm_total(static_cast<OggVorbis_File*>(stream->readerState), -1);
    return frames > 0 ? frames * sourceFrameBytes(stream) : 0;
}

void oggCloseReader(sndStream* stream) {
    if (stream->readerState != nullptr) {
        oggClose(static_cast<OggVorbis_File*>(stream->readerState));
    }
}

} // namespace

namespace sndStreamParts {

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
    // From here the decoder belongs to the stream and is released through oggCloseReader, so the
    // later failure below returns without closing it.
    stream->readerState = vorbis;
    stream->reader = {oggStreamFill, oggSeek, nullptr, oggCloseReader, oggLength};
    // The first "TITLE=" comment (the field name in any case) names the stream.
    if (vorbis_comment* comment = ov_comment(vorbis, -1)) {
        for (int i = 0; i < comment->comments; ++i) {
            const char* text = comment->user_comments[i];
            // The length must exceed 6, so a bare "TITLE=" with no text is passed over and the
            // search goes on.
            if (text != nullptr && comment->comment_lengths[i] > 6 &&
                sndStrNICmp(text, "TITLE=", 6) == 0) {
                // At most 255 bytes are copied and a terminator follows, so the title buffer needs
                // 256 bytes.
                int length = std::min(comment->comment_lengths[i] - 6, 255);
                std::memcpy(out->title, text + 6, size_t(length));
                out->title[length] = '\0';
                break;
            }
        }
    }
    // Both values are in bytes of the compressed file, unlike pcmBytes, which is in decoded bytes.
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

} // namespace sndStreamParts

using namespace sndStreamParts;

// The source buffer goes unused because libvorbisfile reads the file through its callbacks.
bool oggStreamFill(sndStream* stream, void*, int, void* destination, int* bytes) {
    if (destination == nullptr || stream->readerState == nullptr) {
        *bytes = 0;
        return false;
    }
    // The result can be ignored: oggRead sets *bytes to 0 on damage, so the test below answers
    // false for both damage and the end.
    oggRead(static_cast<OggVorbis_File*>(stream->readerState), destination, bytes);
    return *bytes > 0;
}
