// Streams' double buffer: its sample and block records, decoding into a half, the fill, the
// prefill and seek, the service pass with its end countdown and the sync pass.
#include "sound/rorozu_stream.h"

#include "sound/format_mpeg.h"
#include "sound/rorozu_dsp.h"
#include "sound/rorozu_sample.h"
#include "sound/rorozu_stream_parts.h"
#include "sound/sound_software.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace sndStreamParts {

// Puts the record's sample, rings and list membership in place (the stream's "create" step).
bool createStreamSample(sndStream* stream, int bufferFrames) {
    // The stream's mode also carries bits that concern opening, raw data, mono mixing and stream
    // looping. They are stripped here because the buffer sample has its own fixed loop: a stream
    // that plays once still needs a buffer that loops.
    uint32_t mode = stream->mode.load();
    uint32_t sampleMode =
        mode & ~uint32_t(SND_LOAD_MEMORY | SND_LOAD_RAW | SND_FORCE_MONO | SND_NONBLOCKING |
                         SND_MPEG_ACCURATE | SND_LOOP_BIDI | SND_LOOP_OFF);
    if (stream->monoMix) {
        sampleMode = (sampleMode & ~uint32_t(SND_STEREO)) | SND_MONO;
    }
    bool stereo = (sampleMode & SND_STEREO) != 0;
    // Two halves of bufferFrames each, so one can be refilled while the channel plays the other.
    // The frequency is held to at least 1 for a stream that has none.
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
    // The second ring exists only for software samples, whose sound is heard later than it is
    // mixed. Without it mixBlocks stays null and the sync pass takes the channel's own position.
    int mixCount = (!sample->hardware && sndState->mixBufferSamples > 0)
                       ? sndState->mixBufferSamples / block
                       : 0;
    auto* blocks = static_cast<sndStreamBlock*>(
        sndMemCalloc(nullptr, std::max(count, 1) * int(sizeof(sndStreamBlock)), moduleName, 0));
    auto* mixBlocks = mixCount > 0
                          ? static_cast<sndStreamBlock*>(sndMemCalloc(
                                nullptr, mixCount * int(sizeof(sndStreamBlock)), moduleName, 0))
                          : nullptr;
    // Either allocation failing undoes the whole step. Nothing has been stored in the stream yet,
    // so the caller's record is left as it was.
    if (blocks == nullptr || (mixCount > 0 && mixBlocks == nullptr)) {
        sndMemFree(nullptr, blocks);
        sndMemFree(nullptr, mixBlocks);
        sndSampleFree(sample);
        sndSetError(SND_ERR_MEMORY);
        return false;
    }
    // The zeroed memory holds no atomic objects until they are constructed in place.
    for (int i = 0; i < count; ++i) {
        new (&blocks[i]) sndStreamBlock();
    }
    for (int i = 0; i < mixCount; ++i) {
        new (&mixBlocks[i]) sndStreamBlock();
    }
    // Sample, rings and counts change together under the list lock, which the sync pass also holds
    // while it reads them.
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
    // Rounds up to the next block start, since a block that began earlier was recorded by an
    // earlier call. With blocks of 256 and sampleFrame 1000, first is 1024, and that block gets
    // the stream position plus 24.
    uint32_t first = (sampleFrame + block - 1) / block * block;
    int loops = stream->loopsDone.load();
    for (uint32_t f = first; f < sampleFrame + frames; f += block) {
        uint32_t index = f / block;
        // A buffer that is not a whole number of blocks ends in a partial one that has no record.
        if (int(index) < stream->blockCount) {
            stream->blocks[index].position.store(stream->position + (f - sampleFrame));
            stream->blocks[index].loops.store(loops);
        }
    }
    stream->position += frames;
}

// Converts between unsigned and signed samples by inverting the top bit: the 8-bit value 128
// becomes 0, and 0 becomes -128. For words, data must begin on a word boundary, or the low bytes
// would be changed instead.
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
    // Only whole stereo frames are mixed, limited by both sides. With 16-bit data, room for 10
    // bytes and 18 available, min(5, 4) gives 4 frames: 16 bytes consumed and 8 returned. Less
    // than one frame on either side returns 0.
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
            // The sum is taken as int because two words can exceed 16 bits: 30000 and 10000 add to
            // 40000 and halve to 20000.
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
            // Bytes still to be skipped are taken off before anything is copied, and may span
            // several decoded blocks.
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
        // Large requests are decoded straight into the destination. The decode buffer takes the
        // tail, where a whole block might not fit, and the cases that need work on the bytes
        // first. With a 4096-byte buffer and a 10000-byte request, direct fills go on until fewer
        // than 4096 bytes remain; what the last block has left over serves the next call.
        bool viaBuffer = stream->decodeBufferSize > 0 && (left < stream->decodeBufferSize ||
                                                          stream->monoMix || stream->skipBytes > 0);
        if (viaBuffer) {
            // n goes in as the room and comes back as the bytes produced. The reader's bool answer
            // is not used: only a count of zero or less ends the loop, so a last block delivered
            // together with "end" is still played.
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
            // The ranges overlap whenever less than half the block is dropped, hence memmove. If
            // the whole block is dropped, got does not grow and the loop asks the reader again.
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

// Forgets decoded bytes that belong to the old position, so they are not played after a seek.
// skipBytes is left untouched.
void clearDecodeState(sndStream* stream) {
    stream->decodeFill = 0;
    stream->decodeOffset = 0;
}

} // namespace sndStreamParts

using namespace sndStreamParts;

// ---- Filling
// -------------------------------------------------------------------------------------

bool sndStreamDecode(sndStream* stream, uint8_t* buffer, int bytes, bool prefill) {
    // Fills one half completely, with data, looped data or silence. True means the data has ended
    // and the countdown is set; false means the half is full and more may follow.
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
            // loopEnd is inclusive: at position 900 with loopEnd 999, 100 frames remain, or 400
            // bytes at 4 bytes a frame. A position already past the end gives 0, so the stream
            // loops back without reading.
            int64_t toEnd = stream->position > stream->loopEnd
                                ? 0
                                : (int64_t(stream->loopEnd) + 1 - stream->position) * width;
            // Equality counts as a cut too. When the half ends exactly on the loop end, the jump
            // back is made now and the next half begins at loopStart.
            if (chunk >= toEnd) {
                chunk = int(toEnd);
                cut = true;
            }
        }
        int got = chunk > 0 ? produce(stream, buffer + written, chunk) : 0;
        // Only whole frames count, otherwise the data after this point would be shifted against
        // the channels.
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
            // The silence advances the position as well, so the records of these blocks do not
            // keep values from the buffer's previous round.
            advance(stream, sampleBase + uint32_t(written / width),
                    uint32_t((bytes - written) / width));
            int countdown = 0;
            if (!(mode & SND_ADPCM_16)) {
                // The countdown covers what is still to be heard, in 1/256 ms. With halves of 200
                // ms and data filling 50% of this one, that is 100 ms. Outside a prefill the other
                // half plays first, adding 200 ms, and a software sample adds the mix buffer's
                // length.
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
        // Without loop points the whole stream repeats. Decoded leftovers go before the seek, so
        // that nothing from beyond the loop end follows the jump.
        uint32_t restart = loopPoints ? stream->loopStart : 0;
        clearDecodeState(stream);
        stream->reader.seek(stream, restart);
        if (stream->reader.reset != nullptr) {
            stream->reader.reset(stream);
        }
        stream->position = restart;
        // An endless loop (-1) is not counted down. A count of 2 plays the loop region three
        // times: after two jumps the count is 0, the cut no longer applies and playback runs on to
        // the end of the data.
        if (stream->loopCount > 0) {
            --stream->loopCount;
        }
        // Raised after the old pass was recorded and before the new one is, so each block carries
        // the count of its own pass. The sync pass rewinds its cursor when this value changes.
        stream->loopsDone.fetch_add(1);
        justLooped = true;
    }
    return false;
}

// Fills currentHalf and then switches to the other one. If the lock fails, the half is not
// switched, so the service tries the same one again on its next pass.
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
        // The data has ended but the channel still runs until the countdown expires. The half must
        // be silenced, or the buffer's loop would repeat old sound.
        std::memset(data, 0, size_t(length1));
        uint32_t halfFrames = sample->length / 2;
        advance(stream, uint32_t(stream->currentHalf) * halfFrames, halfFrames);
    }
    void* current = data;
    int frames = length1 / frameBytes(stream);
    // Each unit gets the untouched half and the output of the unit before it. A null result passes
    // the previous output on. A unit may answer with a buffer of its own, which is why the final
    // result may have to be copied back.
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

// Restarts the buffer from the stream's present position: both halves are silenced, all progress
// state is reset and the first half is filled. The reader must already stand where playback is to
// begin.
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
    // Must be cleared before the fill below, which would otherwise write only silence.
    stream->flags.fetch_and(~uint32_t(SND_STREAM_DATA_ENDED | SND_STREAM_NEEDS_PREFILL));
    stream->currentHalf = 0;
    clearDecodeState(stream);
    {
        // Playback starts here: the points from this position on are still to be passed.
        ListHold hold;
        sndSyncPoint* point = stream->syncHead.next;
        // A point exactly at the start position is kept: with points at 0, 500 and 1000 and a
        // start at 500, the cursor stops on 500.
        while (point != &stream->syncTail && point->offset < stream->position) {
            point = point->next;
        }
        stream->syncCursor = point;
        stream->syncLoops = stream->loopsDone.load();
    }
    int loops = stream->loopsDone.load();
    // Every block gets the start position, so the sync pass cannot read a position left by earlier
    // playback from a block not yet rewritten.
    for (int i = 0; i < stream->blockCount; ++i) {
        stream->blocks[i].position.store(stream->position);
        stream->blocks[i].loops.store(loops);
    }
    for (int i = 0; i < stream->mixBlockCount; ++i) {
        stream->mixBlocks[i].position.store(stream->position);
        stream->mixBlocks[i].loops.store(INT_MIN); // nothing of this play is audible yet
    }
    // Leaves currentHalf at 1 while the channel stands in half 0, so the next service pass fills
    // the second half.
    sndStreamFillHalf(stream, true);
}

// Moves the reader to a frame and either refills the buffer at once or, with noPrefill, only marks
// that it is needed. A frame at or past the length is refused, so an empty stream cannot even seek
// to 0.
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
        // The service skips a stream with this flag, but a pass already running may have read the
        // flags before it was set; force waits for that pass. On the stream thread the wait would
        // never end, as the thread would be waiting for itself.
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
    // Position, cursor and buffer are set even when the reader's seek failed; the failure is
    // reported only at the end, once the channel has its pause state back.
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
        // Cleared only after the prefill, so the service cannot fill a half in between. The
        // channel then returns to its earlier pause state, and a paused stream stays paused.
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
    // A stream closed by an end callback during this walk stays linked until the loop further
    // down, so stream->next remains valid.
    for (sndStream* stream = listHead.next; stream != &listHead; stream = stream->next) {
        uint32_t flags = stream->flags.load(std::memory_order_acquire);
        int channel = stream->channel.load();
        if (!(flags & SND_STREAM_PLAYING) || (flags & (SND_STREAM_SEEKING | SND_STREAM_CLOSING)) ||
            channel < 0 || stream->reader.fill == nullptr) {
            continue;
        }
        uint32_t half = stream->sample->length / 2;
        // currentHalf is the next half to fill, and it is free once the channel is in the other
        // one. With halves of 8820 frames and the channel at 9000, index is 1 and half 0 is
        // filled; then currentHalf is 1 and nothing happens until the channel wraps. At most one
        // half is filled per pass, so passes must come more often than halves go by.
        int index = half > 0 ? int(uint32_t(sndChannelGetPosition(channel)) / half) : 0;
        if (sndChannelGetFrequency(channel) > 0 && index != stream->currentHalf) {
            sndCpuTimerStart(&stream->cpuTimer);
            sndStreamFillHalf(stream, false);
            stream->cpuUse = float(sndCpuTimerEnd(&stream->cpuTimer, 80));
        }
        int countdown = stream->endCountdown.load();
        // The countdown stands still while the channel is paused, since the remaining sound is not
        // being played. A pass after 10 ms takes off 2560.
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
                        // Rounded up: 44101 frames at 44100 Hz give 1001 ms. A length of -1 stays,
                        // as it is computed from the frames on request.
                        stream->lengthMs = int(std::min<int64_t>(
                            (frames * 1000 + frequency - 1) / frequency, INT_MAX));
                    }
                }
                stream->flags.fetch_or(SND_STREAM_ENDED);
            }
            stream->endCountdown = countdown;
        }
        // The flags are read afresh, because the copy taken above predates an end found in this
        // pass.
        if (hasFlag(stream, SND_STREAM_ENDED)) {
            sndStreamStopEx(stream, true);
        }
        // A stream that needed no fill in this pass counts with the share of its last one.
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
    // Without software channels the sync pass is driven from here, on the stream thread, once per
    // service pass.
    if (sndState->softwareChannels <= 0) {
        sndStreamSyncCallback(nullptr, nullptr, 0, nullptr);
    }
}

// Runs as a DSP callback but leaves the audio alone, handing the current buffer back. It works out
// the stream position being heard and fires the points up to it.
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
        // The low 12 bits only choose the slot; the full handle must match as well, or the slot
        // now belongs to another sound.
        if (record->handle != channel || (record->flags & SND_CHANNEL_PAUSED)) {
            continue;
        }
        int position = record->ops.getPosition(record);
        // With blocks of 256 and the channel at 1030, index is 4 and the position is that block's
        // record plus 6. The clamp lets a partial block at the buffer's end count on from the last
        // record.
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
        // A changed count means playback jumped back, so the points are walked again from the
        // first.
        if (loops != stream->syncLoops) {
            stream->syncCursor = stream->syncHead.next;
            stream->syncLoops = loops;
        }
        sndStreamCallback callback = stream->syncCallback.load();
        // One pass may fire several points: with points at 100, 200 and 900 and position 256, the
        // first two fire in order. The cursor advances even without a callback, so one set later
        // is not called for points already passed.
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
