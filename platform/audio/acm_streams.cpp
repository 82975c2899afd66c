// The audio compression calls over our own decoders: a stream is a codec and its output format.
#include "platform/audio/acm.h"
#include "platform/audio/acm_codec.h"

#include <cstring>
#include <mutex>
#include <new>
#include <set>

namespace {

// Holds only the codec, because acmStreamOpen has already checked that the output format follows
// from it. Conversions read it without changing it.
struct AcmStream {
    acm::Codec codec;
};

// Open streams, so that a stale or foreign handle is refused rather than followed.
std::mutex& streamsLock() {
    // A local static is built on first use, so the lock exists even for a call made during static
    // initialisation.
    static std::mutex lock;
    return lock;
}
// Callers must hold streamsLock while they use the returned set.
std::set<AcmStream*>& openStreams() {
    static std::set<AcmStream*> streams;
    return streams;
}

// Looks the handle up by its pointer value and never dereferences it before it is found. The lock
// is released on return, so the stream must not be closed while another call is still using the
// result.
AcmStream* findStream(HACMSTREAM handle) {
    std::lock_guard<std::mutex> guard(streamsLock());
    AcmStream* stream = reinterpret_cast<AcmStream*>(handle);
    return openStreams().count(stream) ? stream : nullptr;
}

// The PCM format a codec decodes to: 16-bit, its channels and rate.
WAVEFORMATEX outputFormat(const acm::Codec& codec) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = WORD(codec.channels());
    format.nSamplesPerSec = codec.rate();
    format.nBlockAlign = WORD(codec.channels() * 2);
    // For stereo at 22050 Hz this is 22050 * 4 = 88200 bytes per second.
    format.nAvgBytesPerSec = codec.rate() * format.nBlockAlign;
    format.wBitsPerSample = 16;
    format.cbSize = 0;
    return format;
}

// There is no resampling or channel mixing, so these fields must match exactly. The average byte
// rate and cbSize are not compared.
bool producible(const acm::Codec& codec, const WAVEFORMATEX& destination) {
    return destination.wFormatTag == WAVE_FORMAT_PCM && destination.wBitsPerSample == 16 &&
           destination.nChannels == codec.channels() &&
           destination.nSamplesPerSec == codec.rate() &&
           destination.nBlockAlign == codec.channels() * 2;
}

uint32_t frameBytes(const acm::Codec& codec) {
    return uint32_t(codec.channels()) * 2;
}

} // namespace

MMRESULT acmFormatSuggest(HACMDRIVER driver, LPWAVEFORMATEX source, LPWAVEFORMATEX destination,
                          DWORD destinationBytes, DWORD flags) {
    // No drivers exist here, so any driver handle is refused. The shorter PCM record without
    // cbSize is the smallest destination accepted.
    if (driver || !source || !destination || destinationBytes < sizeof(PCMWAVEFORMAT)) {
        return driver ? MMSYSERR_INVALHANDLE : MMSYSERR_INVALPARAM;
    }
    if (flags & ~DWORD(ACM_FORMATSUGGESTF_TYPEMASK)) {
        return MMSYSERR_INVALFLAG;
    }
    acm::Codec codec;
    if (!acm::Codec::describe(source, &codec)) {
        return ACMERR_NOTPOSSIBLE;
    }
    WAVEFORMATEX suggestion = outputFormat(codec);
    // A field is compared only when its flag is set; the others are overwritten whatever they
    // held. Asking for one channel from a stereo source therefore fails.
    if (((flags & ACM_FORMATSUGGESTF_WFORMATTAG) &&
         destination->wFormatTag != suggestion.wFormatTag) ||
        ((flags & ACM_FORMATSUGGESTF_NCHANNELS) &&
         destination->nChannels != suggestion.nChannels) ||
        ((flags & ACM_FORMATSUGGESTF_NSAMPLESPERSEC) &&
         destination->nSamplesPerSec != suggestion.nSamplesPerSec) ||
        ((flags & ACM_FORMATSUGGESTF_WBITSPERSAMPLE) &&
         destination->wBitsPerSample != suggestion.wBitsPerSample)) {
        return ACMERR_NOTPOSSIBLE;
    }
    // A destination too small for the full record gets the shorter one, so cbSize is not written
    // past its end.
    std::memcpy(destination, &suggestion,
                destinationBytes < sizeof(WAVEFORMATEX) ? sizeof(PCMWAVEFORMAT)
                                                        : sizeof(WAVEFORMATEX));
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamOpen(LPHACMSTREAM stream, HACMDRIVER driver, LPWAVEFORMATEX source,
                       LPWAVEFORMATEX destination, LPWAVEFILTER filter, DWORD_PTR callback,
                       DWORD_PTR instance, DWORD flags) {
    (void)instance;
    // A query runs the same checks as a real open but creates nothing, so it may come without a
    // place for the handle.
    const bool query = flags & ACM_STREAMOPENF_QUERY;
    // Cleared before any check, so that a failed open or a query leaves a null handle behind.
    if (stream) {
        *stream = nullptr;
    }
    if (driver) {
        return MMSYSERR_INVALHANDLE;
    }
    if (!source || !destination || (!query && !stream)) {
        return MMSYSERR_INVALPARAM;
    }
    if (flags &
        ~DWORD(ACM_STREAMOPENF_QUERY | ACM_STREAMOPENF_ASYNC | ACM_STREAMOPENF_NONREALTIME)) {
        return MMSYSERR_INVALFLAG;
    }
    acm::Codec codec;
    // The order matters: describe fills the codec that producible then compares with the
    // destination. Filters and callbacks get the same answer as an unknown format.
    if (filter || callback || (flags & ACM_STREAMOPENF_ASYNC) ||
        !acm::Codec::describe(source, &codec) || !producible(codec, *destination)) {
        return ACMERR_NOTPOSSIBLE;
    }
    if (query) {
        return MMSYSERR_NOERROR;
    }
    AcmStream* created = new (std::nothrow) AcmStream{std::move(codec)};
    if (!created) {
        return MMSYSERR_NOMEM;
    }
    {
        // The stream is registered before the caller receives its handle, since the other calls
        // refuse a handle missing from the set.
        std::lock_guard<std::mutex> guard(streamsLock());
        openStreams().insert(created);
    }
    *stream = reinterpret_cast<HACMSTREAM>(created);
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamSize(HACMSTREAM handle, DWORD inputBytes, LPDWORD outputBytes, DWORD flags) {
    AcmStream* stream = findStream(handle);
    if (!stream) {
        return MMSYSERR_INVALHANDLE;
    }
    if (!outputBytes) {
        return MMSYSERR_INVALPARAM;
    }
    const acm::Codec& codec = stream->codec;
    switch (flags & ACM_STREAMSIZEF_QUERYMASK) {
    case ACM_STREAMSIZEF_SOURCE: {
        // Plans with unlimited room to learn the full output. For mono IMA blocks of 256 bytes, an
        // input of 256 gives 505 frames, or 1010 bytes.
        const uint64_t bytes = codec.plan(inputBytes, UINT64_MAX).frames * frameBytes(codec);
        if (bytes > 0xFFFFFFFFu) {
            return ACMERR_NOTPOSSIBLE; // more than one conversion can ever report
        }
        *outputBytes = DWORD(bytes);
        return MMSYSERR_NOERROR;
    }
    // Rounds down twice, to whole frames and then to whole units. With the same format, 1200
    // destination bytes are room for 600 frames, which one block of 256 source bytes fills in
    // part.
    case ACM_STREAMSIZEF_DESTINATION:
        *outputBytes = codec.sourceBytesFor(inputBytes / frameBytes(codec));
        return MMSYSERR_NOERROR;
    default:
        return MMSYSERR_INVALFLAG;
    }
}

// Preparing only checks the header and marks it; the stream keeps no record of it. A null buffer
// is accepted when its length is zero.
MMRESULT acmStreamPrepareHeader(HACMSTREAM handle, LPACMSTREAMHEADER header, DWORD flags) {
    if (!findStream(handle)) {
        return MMSYSERR_INVALHANDLE;
    }
    if (!header || header->cbStruct < sizeof(ACMSTREAMHEADER) ||
        (!header->pbSrc && header->cbSrcLength) || (!header->pbDst && header->cbDstLength)) {
        return MMSYSERR_INVALPARAM;
    }
    if (flags) {
        return MMSYSERR_INVALFLAG;
    }
    header->fdwStatus |= ACMSTREAMHEADER_STATUSF_PREPARED;
    // Clears the mark of an earlier conversion so that a reused header doesn't look finished.
    header->fdwStatus &= ~DWORD(ACMSTREAMHEADER_STATUSF_DONE);
    return MMSYSERR_NOERROR;
}

// The work is complete on return. Header, buffers and used counts are touched only after the
// handle, flags and prepared mark have been checked.
MMRESULT acmStreamConvert(HACMSTREAM handle, LPACMSTREAMHEADER header, DWORD flags) {
    AcmStream* stream = findStream(handle);
    if (!stream) {
        return MMSYSERR_INVALHANDLE;
    }
    if (!header || header->cbStruct < sizeof(ACMSTREAMHEADER)) {
        return MMSYSERR_INVALPARAM;
    }
    if (flags &
        ~DWORD(ACM_STREAMCONVERTF_BLOCKALIGN | ACM_STREAMCONVERTF_START | ACM_STREAMCONVERTF_END)) {
        return MMSYSERR_INVALFLAG;
    }
    if (!(header->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED)) {
        return ACMERR_UNPREPARED;
    }
    // Every block is decoded on its own, so there is no state to start or end; block-aligned
    // conversion leaves a trailing partial block for the next call.
    const acm::Codec& codec = stream->codec;
    // With units of 256 bytes, a source of 600 is cut to 512 and the last 88 bytes are reported as
    // unused.
    const DWORD sourceBytes = (flags & ACM_STREAMCONVERTF_BLOCKALIGN)
                                  ? header->cbSrcLength - header->cbSrcLength % codec.unitBytes()
                                  : header->cbSrcLength;
    // Room is counted in whole frames, so bytes at the end of the destination too few for a frame
    // stay unwritten.
    const acm::Codec::Plan plan = codec.plan(sourceBytes, header->cbDstLength / frameBytes(codec));
    // The destination of 16-bit samples need not be aligned for them.
    if (plan.frames > 0) {
        if (reinterpret_cast<uintptr_t>(header->pbDst) % alignof(int16_t) == 0) {
            codec.decode(header->pbSrc, plan, reinterpret_cast<int16_t*>(header->pbDst));
        } else {
            // Decoding writes through an int16_t pointer, which must be aligned, so the samples go
            // to a temporary array first. If it can't be allocated, the used counts and the done
            // mark stay as they were.
            int16_t* aligned = new (std::nothrow) int16_t[plan.frames * uint64_t(codec.channels())];
            if (!aligned) {
                return MMSYSERR_NOMEM;
            }
            codec.decode(header->pbSrc, plan, aligned);
            std::memcpy(header->pbDst, aligned, plan.frames * frameBytes(codec));
            delete[] aligned;
        }
    }
    // Success doesn't mean that something was decoded. When not even one unit fits, both counts
    // are 0, and a caller that loops must check them to avoid repeating the call endlessly.
    header->cbSrcLengthUsed = plan.sourceBytes;
    header->cbDstLengthUsed = DWORD(plan.frames * frameBytes(codec));
    header->fdwStatus |= ACMSTREAMHEADER_STATUSF_DONE;
    return MMSYSERR_NOERROR;
}

// Needs an open stream, so headers have to be unprepared before acmStreamClose. The done mark is
// kept, and a second call on the same header returns ACMERR_UNPREPARED.
MMRESULT acmStreamUnprepareHeader(HACMSTREAM handle, LPACMSTREAMHEADER header, DWORD flags) {
    if (!findStream(handle)) {
        return MMSYSERR_INVALHANDLE;
    }
    if (!header || header->cbStruct < sizeof(ACMSTREAMHEADER)) {
        return MMSYSERR_INVALPARAM;
    }
    if (flags) {
        return MMSYSERR_INVALFLAG;
    }
    if (!(header->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED)) {
        return ACMERR_UNPREPARED;
    }
    header->fdwStatus &= ~DWORD(ACMSTREAMHEADER_STATUSF_PREPARED);
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamClose(HACMSTREAM handle, DWORD flags) {
    if (flags) {
        return MMSYSERR_INVALFLAG;
    }
    AcmStream* stream = reinterpret_cast<AcmStream*>(handle);
    {
        std::lock_guard<std::mutex> guard(streamsLock());
        // Erasing under the lock decides the winner when two threads close the same handle: one
        // deletes the stream, the other gets an invalid handle result.
        if (!openStreams().erase(stream)) {
            return MMSYSERR_INVALHANDLE;
        }
    }
    delete stream;
    return MMSYSERR_NOERROR;
}
