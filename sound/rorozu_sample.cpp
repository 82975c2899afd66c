// Samples: the table, creation with mode normalisation, writing with conversion, loops with the
// guard frame that interpolating mixers read past a loop's end, and raw loading.
#include "sound/rorozu_sample.h"

#include "sound/rorozu_music.h"
#include "sound/rorozu_sample_load.h"
#include "sound/sound_software.h"

#include <cstring>
#include <vector>

namespace {

// These bits are handled as one group: normaliseMode adds SND_LOOP_OFF when none is given, and
// sndSampleSetMode clears all three before setting the requested ones.
const uint32_t loopBits = SND_LOOP_OFF | SND_LOOP_NORMAL | SND_LOOP_BIDI;
const uint32_t adpcmSourceBits = SND_ADPCM_36 | SND_ADPCM_16 | SND_ADPCM_8;

// Turns a caller's mode into a consistent one by running rules in order. Later steps rely on
// earlier ones: the defaults for channel layout and width go in first, then the wider or stereo
// choice removes its rivals. A mode with no layout or width bits therefore ends as mono, 8 bits,
// loop off.
uint32_t normaliseMode(uint32_t mode) {
    // Without hardware 2D channels a request for one falls back to software. SND_HW3D_SELECT must
    // go with it, or the later step would turn the request into SND_HW3D.
    if (sndState->hardware2DChannels <= 0) {
        if (mode & SND_HW2D) {
            mode &= ~SND_HW3D_SELECT;
        }
        mode &= ~SND_HW2D;
    }
    if (!(mode & (SND_MONO | SND_STEREO | SND_MULTICHANNEL))) {
        mode |= SND_MONO;
    }
    if (!(mode & (SND_8BITS | SND_16BITS))) {
        mode |= SND_8BITS;
    }
    if (!(mode & loopBits)) {
        mode |= SND_LOOP_OFF;
    }
    if ((mode & SND_HW3D_SELECT) && !(mode & (SND_HW3D | SND_HW2D))) {
        mode |= SND_HW3D;
    }
    if (mode & (SND_HW3D | SND_2D)) {
        mode &= ~SND_HW2D;
    }
    // 16 bits wins over 8, so a mode carrying both is 16-bit. Stereo likewise beats mono and
    // multichannel just below.
    if (mode & SND_16BITS) {
        mode &= ~SND_8BITS;
    }
    if (mode & SND_STEREO) {
        mode &= ~(SND_MONO | SND_MULTICHANNEL);
    }
    if (mode & SND_HW3D) {
        mode |= SND_2D;
    }
    if (mode & SND_HW3D_SELECT) {
        mode |= SND_STOP_PREVIOUS;
    }
    // This comes after SND_HW3D has added SND_2D and stop-previous, so a sample that loses
    // hardware 3D here still keeps those two bits. SND_MODE_PRIVATE exempts a mode from the
    // removal.
    bool hardware3D = sndState->driver != nullptr && sndState->driver->useHardware3D != 0;
    if (!(mode & SND_MODE_PRIVATE) && !hardware3D) {
        mode &= ~SND_HW3D;
    }
    // A sample of this coding is stored as 16-bit values, so the coding bit is swapped for the
    // width; sndSampleLoadFits counts it as two bytes for the same reason.
    if (mode & SND_ADPCM_36) {
        mode = (mode & ~(SND_ADPCM_36 | SND_8BITS)) | SND_16BITS;
    }
    return mode;
}

// Adds 256 slots at a time. The state's pointer and slot count change only after the reallocation
// has succeeded, so on failure the caller sees the old count and a memory error.
bool growTable() {
    int slots = sndState->sampleSlots + 256;
    sndSample** table = static_cast<sndSample**>(
        sndMemRealloc(nullptr, sndState->samples, slots * static_cast<int>(sizeof(sndSample*)),
                      "src\\rorozu_sample", 0));
    if (table == nullptr) {
        sndSetError(SND_ERR_MEMORY);
        return false;
    }
    // Empty slots are recognised by null, both in the search for a free slot and when a slot is
    // reused, so the new tail must be cleared before the count covers it.
    for (int i = sndState->sampleSlots; i < slots; ++i) {
        table[i] = nullptr;
    }
    sndState->samples = table;
    sndState->sampleSlots = slots;
    return true;
}

// Gate for the guard code, which reads and writes sample->data directly: hardware samples and
// samples without a buffer are left alone.
bool softwareData(const sndSample* sample) {
    return !sample->hardware && sample->data != nullptr && sample->allocation != nullptr;
}

// True for samples whose channels lie in separate blocks one after another. Stereo is excluded
// because its frames are interleaved, even if the multichannel bit is also set.
bool multichannel(const sndSample* sample) {
    return (sample->mode & SND_MULTICHANNEL) && !(sample->mode & SND_STEREO) &&
           sample->channelCount > 1;
}

int widthOf(uint32_t mode) {
    return (mode & SND_16BITS) ? 2 : 1;
}

// Where each sound channel's frames start, the bytes of one frame there, and where the saved
// copy of the guard frame lives (in the spare bytes behind that channel's data).
struct GuardLayout {
    int channels;
    int frameBytes;
    int stride;
    int copyOffset;
};

// Multichannel example: 100 frames of 16 bits make a 200-byte block, the next channel starts at
// 208, a guard at the end sits at 200 and its saved copy at 204. Interleaved stereo of the same
// length has 4-byte frames, an end guard at 400 and the copy at 408. The buffer must therefore
// have spare bytes behind the data, 12 of them in the stereo case.
GuardLayout guardLayout(const sndSample* sample) {
    int width = widthOf(sample->mode);
    if (multichannel(sample)) {
        int block = static_cast<int>(sample->length) * width;
        return {sample->channelCount, width, block + 8, block + 4};
    }
    int frame = width * ((sample->mode & SND_STEREO) ? 2 : 1);
    return {1, frame, 0, static_cast<int>(sample->length) * frame + 8};
}

// Table and sample point at each other; sndSampleFree uses the index to find the slot it must
// empty.
void placeInSlot(sndSample* sample, int index) {
    sndState->samples[index] = sample;
    sample->index = index;
}

void setName(sndSample* sample, const char* name) {
    std::memset(sample->name, 0, sizeof(sample->name));
    if (name != nullptr) {
        sndStrNCpy(sample->name, name, 255);
    }
}

template <typename T> void runningSum(T* values, int count) {
    T sum = 0;
    for (int i = 0; i < count; ++i) {
        sum = static_cast<T>(sum + values[i]);
        values[i] = sum;
    }
}

// Converts `count` source values into the destination's width, then undoes delta coding and
// flips the sign of unsigned sources. `sum` carries the running sum across locked parts.
void convertValues(uint8_t* out, const uint8_t* in, int count, uint32_t sourceMode,
                   uint32_t sampleMode, int32_t& sum) {
    // With both width bits set, 16 wins on either side. The caller has to keep `sum` from one part
    // to the next, since a delta value is meaningless without the total before it.
    bool src16 = (sourceMode & SND_16BITS) != 0;
    bool dst16 = (sampleMode & SND_16BITS) != 0;
    bool delta = (sourceMode & SND_DELTA) != 0;
    bool flip = (sourceMode & SND_UNSIGNED) != 0;
    for (int i = 0; i < count; ++i) {
        uint16_t value;
        // Source bytes are read low byte first, whatever the alignment of the buffer. Narrowing
        // keeps the high byte (0x1234 becomes 0x12) and widening puts the byte on top (0x7F
        // becomes 0x7F00), so loudness is kept.
        if (src16) {
            value = static_cast<uint16_t>(in[2 * i] | (in[2 * i + 1] << 8));
            if (!dst16) {
                value = static_cast<uint16_t>(value >> 8);
            }
        } else {
            value = in[i];
            if (dst16) {
                value = static_cast<uint16_t>(value << 8);
            }
        }
        // The total wraps at the destination's width: 8-bit deltas 5, 3 and 0xFE give 5, 8 and 262
        // & 0xFF = 6, so 0xFE acts as -2.
        if (delta) {
            sum += value;
            value = static_cast<uint16_t>(dst16 ? (sum & 0xFFFF) : (sum & 0xFF));
        }
        // Moves the midpoint of unsigned data to zero: 0x80 becomes 0 and 0xFF becomes 0x7F. It
        // follows the delta step because the sums, not the differences, carry the offset.
        if (flip) {
            value ^= dst16 ? 0x8000 : 0x80;
        }
        if (dst16) {
            out[2 * i] = static_cast<uint8_t>(value);
            out[2 * i + 1] = static_cast<uint8_t>(value >> 8);
        } else {
            out[i] = static_cast<uint8_t>(value);
        }
    }
}

// Treats the whole file window as headerless sample data in the layout given by the mode. The
// caller keeps ownership of the file and closes it.
sndSample* loadRaw(int index, sndFile* file, const void* nameOrData, uint32_t mode) {
    sndFileSeek(file, 0, SEEK_END);
    int size = sndFileTell(file);
    sndFileSeek(file, 0, SEEK_SET);
    if (size <= 0) {
        sndSetError(SND_ERR_FILE_DECODING);
        return nullptr;
    }
    // Bytes become frames by halving for stereo and again for 16 bits: 400 bytes of 16-bit stereo
    // are 100 frames.
    int frames = size;
    bool stereo = (mode & SND_STEREO) != 0;
    if (stereo) {
        frames /= 2;
    }
    if (mode & SND_16BITS) {
        frames /= 2;
    }
    // toMono later reads the stored frames through sample->data, so the request for a hardware 2D
    // buffer is dropped first.
    if ((mode & SND_FORCE_MONO) && stereo) {
        mode &= ~SND_HW2D;
    }
    if (!sndSampleLoadFits(frames, mode)) {
        return nullptr;
    }
    // Stereo gets a default pan of -1 in place of the centre value 128; toMono turns it back into
    // 128.
    sndSample* sample = sndSampleAlloc(index, frames, mode, 44100, 255, stereo ? -1 : 128, 255);
    if (sample == nullptr) {
        return nullptr;
    }
    sndSampleSetLoopPoints(sample, 0, frames - 1);
    setName(sample,
            (mode & SND_LOAD_MEMORY) ? "Memory file" : static_cast<const char*>(nameOrData));
    sample->baseNoteRate = 8363;
    uint8_t* buffer = static_cast<uint8_t*>(sndMemAlloc(nullptr, size, "src\\rorozu_sample", 0));
    if (buffer == nullptr) {
        // The sample is freed before the error is set because sndSampleFree resets the error
        // state.
        sndSampleFree(sample);
        sndSetError(SND_ERR_MEMORY);
        return nullptr;
    }
    int got = sndFileRead(buffer, 1, size, file);
    // After a short or failed read the rest of the buffer is zeroed, so the upload, which takes
    // its size from the sample's length, doesn't copy uninitialised bytes.
    if (got < size) {
        std::memset(buffer + (got > 0 ? got : 0), 0,
                    static_cast<size_t>(size - (got > 0 ? got : 0)));
    }
    sndSampleUploadAll(sample, buffer, mode);
    sndMemFree(nullptr, buffer);
    return sample;
}

// Frames of a stored sample as signed values of its width, for the post-load conversions.
int32_t storedValue(const sndSample* sample, uint32_t index) {
    if (sample->mode & SND_16BITS) {
        return reinterpret_cast<const int16_t*>(sample->data)[index];
    }
    return static_cast<int8_t>(sample->data[index]);
}

// A converted copy made outside the table takes the old sample's name and slot; the old one is
// freed only after the copy is complete (it is the copy's source).
sndSample* replaceSample(sndSample* old, sndSample* copy) {
    std::memcpy(copy->name, old->name, sizeof(copy->name));
    copy->loopStart = old->loopStart;
    copy->loopLength = old->loopLength;
    copy->baseNoteRate = old->baseNoteRate;
    // The index is read before the free, which destroys the record and empties its slot. A sample
    // outside the table has a negative index, and its copy then stays outside as well.
    int index = old->index;
    sndSampleFree(old);
    if (index >= 0 && index < sndState->sampleSlots) {
        placeInSlot(copy, index);
    }
    // The copy got its guard when it was allocated, with the loop covering the whole length. The
    // loop fields have changed since, so the guard must be placed again.
    sndSampleRefreshGuard(copy);
    return copy;
}

// Builds an 8-bit copy outside the table and swaps it in with replaceSample. The caller must go on
// with the returned pointer: the old sample is freed on success, and returned unchanged if the
// copy can't be allocated.
sndSample* toEightBits(sndSample* sample) {
    uint32_t mode = (sample->mode & ~(SND_16BITS | SND_SIGNED)) | SND_8BITS;
    sndSample* copy = sndSampleAllocEx(
        -2, static_cast<int>(sample->length), mode, sample->defaultFrequency, sample->defaultVolume,
        sample->defaultPan, sample->defaultPriority, sample->channelCount);
    if (copy == nullptr) {
        return sample;
    }
    int values = static_cast<int>(sample->length) * ((sample->mode & SND_STEREO) ? 2 : 1);
    // A loop guard may lie over a real frame inside the data. Without putting that frame back
    // first, the copy would keep the guard's duplicate as sound.
    sndSampleRestoreGuard(sample);
    for (int i = 0; i < values; ++i) {
        // Keeps the high byte of each signed value: 0x1234 becomes 0x12 and -256 becomes -1.
        copy->data[i] = static_cast<uint8_t>(storedValue(sample, static_cast<uint32_t>(i)) >> 8);
    }
    return replaceSample(sample, copy);
}

// Same scheme as toEightBits: the result replaces the argument, which is freed unless the
// allocation failed.
sndSample* toMono(sndSample* sample) {
    uint32_t mode = (sample->mode & ~(SND_STEREO | SND_SIGNED)) | SND_MONO;
    sndSample* copy = sndSampleAllocEx(
        -2, static_cast<int>(sample->length), mode, sample->defaultFrequency, sample->defaultVolume,
        sample->defaultPan == -1 ? 128 : sample->defaultPan, sample->defaultPriority, 1);
    if (copy == nullptr) {
        return sample;
    }
    sndSampleRestoreGuard(sample);
    for (uint32_t f = 0; f < sample->length; ++f) {
        // The average is formed in 32 bits, so two full-scale 16-bit values can't overflow. The
        // shift rounds down: 100 and -50 give 25, 0 and -1 give -1.
        int32_t mixed = (storedValue(sample, 2 * f) + storedValue(sample, 2 * f + 1)) >> 1;
        if (sample->mode & SND_16BITS) {
            reinterpret_cast<int16_t*>(copy->data)[f] = static_cast<int16_t>(mixed);
        } else {
            copy->data[f] = static_cast<uint8_t>(mixed);
        }
    }
    return replaceSample(sample, copy);
}

} // namespace

// Size of the sound data alone, without the spare guard bytes. It is computed in 64 bits and
// capped at the largest int; sndSampleLock uses it as the upper limit for offsets.
int sndSampleBytes(const sndSample* sample) {
    int64_t bytes = static_cast<int64_t>(sample->length) * widthOf(sample->mode);
    if (sample->mode & SND_STEREO) {
        bytes *= 2;
    } else if (multichannel(sample)) {
        bytes *= sample->channelCount;
    }
    return bytes > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(bytes);
}

// An index of -1 takes the first free slot, 0 or more names a slot, and -2 makes a sample outside
// the table, which is why -2 is accepted before a table exists. The record has no data yet;
// sndSampleAllocEx adds length and buffer.
sndSample* sndSampleCreate(int index, uint32_t mode) {
    sndResetError();
    if (sndState->driver == nullptr || (sndState->samples == nullptr && index != -2)) {
        sndSetError(SND_ERR_UNINITIALISED);
        return nullptr;
    }
    if (index < -2) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return nullptr;
    }
    mode = normaliseMode(mode);
    if (index == -1) {
        // Searches for the first empty slot; if there is none, the table grows and the search runs
        // again, now finding the first new slot. The loop ends with index still -1 only when
        // growing failed.
        for (;;) {
            for (int i = 0; i < sndState->sampleSlots; ++i) {
                if (sndState->samples[i] == nullptr) {
                    index = i;
                    break;
                }
            }
            if (index >= 0 || !growTable()) {
                break;
            }
        }
        if (index < 0) {
            return nullptr;
        }
    } else if (index >= 0) {
        while (index >= sndState->sampleSlots) {
            if (!growTable()) {
                return nullptr;
            }
        }
        // Creating in an occupied slot frees the sample there, so pointers to it held elsewhere
        // become invalid.
        if (sndState->samples[index] != nullptr) {
            sndSampleFree(sndState->samples[index]);
        }
    }
    sndSample* sample =
        static_cast<sndSample*>(sndMemCalloc(nullptr, sizeof(sndSample), "src\\rorozu_sample", 0));
    if (sample == nullptr) {
        sndSetError(SND_ERR_MEMORY);
        return nullptr;
    }
    // The record counts as outside the table until placeInSlot runs at the end, and -1 marks that
    // no guard frame is in place.
    sample->index = -2;
    sample->guardPosition = -1;
    sample->maxPlays = -1;
    sample->channelCount = 1;
    // Stored data is signed whatever the caller asked for; unsigned sources are converted while
    // being written.
    sample->mode = (mode & ~SND_UNSIGNED) | SND_SIGNED;
    sample->defaultFrequency = 44100;
    sample->defaultVolume = 255;
    sample->defaultPan = 128;
    sample->defaultPriority = 255;
    sample->baseNoteRate = 8363;
    sample->minDistance = 1.0f;
    sample->maxDistance = 1000000.0f;
    // Uses the normalised mode, so a hardware request that was dropped there gets the software
    // operations.
    if (!(mode & (SND_HW2D | SND_HW3D))) {
        sndSoftwareSetSampleOps(sample);
    } else {
        sample->hardware = true;
        sndState->driver->setSampleOps(sample);
    }
    if (index >= 0) {
        placeInSlot(sample, index);
    }
    return sample;
}

// Makes a sample and, for a positive length, its buffer. A negative length counts as 0, which
// gives a valid record without data. The loop covers the whole length at first.
sndSample* sndSampleAllocEx(int index, int length, uint32_t mode, int frequency, int volume,
                            int pan, int priority, int channelCount) {
    sndResetError();
    if (length < 0) {
        length = 0;
    }
    sndSample* sample = sndSampleCreate(index, mode);
    if (sample == nullptr) {
        return nullptr;
    }
    sample->length = static_cast<uint32_t>(length);
    sample->loopStart = 0;
    sample->loopLength = static_cast<uint32_t>(length);
    sample->defaultFrequency = frequency;
    sample->defaultVolume = volume;
    sample->defaultPan = pan;
    sample->defaultPriority = priority;
    // Set before createBuffer, which is handed only the sample and so has to find length and
    // channel count in it.
    sample->channelCount = channelCount > 0 ? channelCount : 1;
    if (length > 0 && sample->ops.createBuffer != nullptr) {
        if (!sample->ops.createBuffer(sample)) {
            // Freeing the sample resets the error, so the buffer's error is saved and set again
            // afterwards.
            int error = sndGetError();
            sndSampleFree(sample);
            sndSetError(error);
            return nullptr;
        }
        sndSampleRefreshGuard(sample);
    }
    return sample;
}

// Stricter form for callers that need data: a length below 1 is an error here, and the sample has
// one channel in the sense of channelCount.
sndSample* sndSampleAlloc(int index, int length, uint32_t mode, int frequency, int volume, int pan,
                          int priority) {
    sndResetError();
    if (length < 1) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return nullptr;
    }
    return sndSampleAllocEx(index, length, mode, frequency, volume, pan, priority, 1);
}

// Blocks until no channel uses the sample, then removes the references to it and releases buffer
// and record. Null is accepted and does nothing.
void sndSampleFree(sndSample* sample) {
    sndResetError();
    if (sample == nullptr) {
        return;
    }
    // Every channel playing it lets go before its data goes.
    auto stopUsers = [sample]() {
        // The channels are checked and stopped under the mixer lock. The result tells whether a
        // channel still held the sample after its stop.
        sndMixerLock();
        bool any = false;
        if (sndState->channels != nullptr) {
            for (int i = 0; i < sndState->totalChannels; ++i) {
                sndChannel* channel = &sndState->channels[i];
                if (channel->currentSample == sample) {
                    sndChannelStop(channel->index);
                    any = any || channel->currentSample == sample;
                }
            }
        }
        sndChannel* output = sndState->mixBufferChannel;
        if (output != nullptr && output->currentSample == sample) {
            sndChannelStop(SND_MIXBUFFER_CHANNEL);
            any = any || output->currentSample == sample;
        }
        sndMixerUnlock();
        return any;
    };
    // The lock is released during the sleep, giving a channel that hasn't let go yet a chance to
    // do so before the next try.
    while (stopUsers()) {
        sndSleep(1);
    }
    // Songs must drop the pointer while the record still exists, before the buffer and then the
    // record are released.
    sndMusicForgetSample(sample);
    if (sample->ops.freeBuffer != nullptr) {
        sample->ops.freeBuffer(sample);
    }
    // The slot is emptied only if it still holds this very sample, so a free can't remove another
    // one.
    if (sample->index >= 0 && sample->index < sndState->sampleSlots &&
        sndState->samples[sample->index] == sample) {
        sndState->samples[sample->index] = nullptr;
    }
    if (sndState->mixBuffer == sample) {
        sndState->mixBuffer = nullptr;
    }
    sndMemFree(nullptr, sample);
}

// Offset and byte count are measured in the source's format and converted to the sample's. Writing
// 400 bytes of 16-bit data at offset 100 into an 8-bit sample fills 200 bytes from offset 50.
bool sndSampleWrite(sndSample* sample, const void* data, int offset, int bytes,
                    uint32_t sourceMode) {
    sndResetError();
    if (sample == nullptr || data == nullptr || offset < 0 || bytes < 0) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    // No decoder exists for these block-coded sources: refusing them keeps the copy within the
    // caller's buffer.
    if (sourceMode & adpcmSourceBits) {
        sndSetError(SND_ERR_FILE_FORMAT);
        return false;
    }
    if (sourceMode & SND_16BITS) {
        sourceMode &= ~SND_8BITS;
    }
    if (sourceMode & SND_STEREO) {
        sourceMode &= ~(SND_MONO | SND_MULTICHANNEL);
    }
    // A sample with its own write operation takes over completely, conversion included; the lock
    // path below serves the others.
    if (sample->ops.write != nullptr) {
        return sample->ops.write(sample, data, offset, bytes, sourceMode);
    }
    if (sample->ops.lock == nullptr) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    int srcWidth = widthOf(sourceMode);
    int dstWidth = widthOf(sample->mode);
    int values = bytes / srcWidth;
    int destOffset = offset / srcWidth * dstWidth;
    void* part[2] = {nullptr, nullptr};
    int length[2] = {0, 0};
    if (!sample->ops.lock(sample, destOffset, values * dstWidth, &part[0], &part[1], &length[0],
                          &length[1])) {
        return false;
    }
    const uint8_t* in = static_cast<const uint8_t*>(data);
    // Locking may split the range into two parts. Input position and running sum carry on from the
    // first into the second, so delta data stays continuous over the split.
    int32_t sum = 0;
    for (int k = 0; k < 2; ++k) {
        if (part[k] == nullptr) {
            continue;
        }
        int count = length[k] / dstWidth;
        convertValues(static_cast<uint8_t*>(part[k]), in, count, sourceMode, sample->mode, sum);
        in += static_cast<size_t>(count) * srcWidth;
    }
    return sample->ops.unlock == nullptr ||
           sample->ops.unlock(sample, part[0], part[1], length[0], length[1]);
}

// Works out from the sample's length how many source bytes fill it, so the caller's buffer must
// hold at least that many: 100 frames from a 16-bit stereo source need 400.
bool sndSampleUploadAll(sndSample* sample, const void* data, uint32_t sourceMode) {
    sndResetError();
    if (sample == nullptr) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    // 64-bit arithmetic keeps the doublings from wrapping before the result is compared with the
    // largest int.
    int64_t bytes = sample->length;
    if (sourceMode & SND_ADPCM_16) {
        bytes = bytes * 16 / 28;
    } else if (sourceMode & SND_ADPCM_36) {
        bytes = bytes * 36 / 64;
    } else if (sourceMode & SND_ADPCM_8) {
        bytes = bytes * 8 / 14;
    } else if ((sourceMode & SND_16BITS) && !(sourceMode & 0xC00)) {
        bytes *= 2;
    }
    if (sourceMode & SND_STEREO) {
        bytes *= 2;
    } else if (sourceMode & SND_MULTICHANNEL) {
        bytes *= sample->channelCount;
    }
    if (bytes > 0x7FFFFFFF) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    return sndSampleWrite(sample, data, 0, static_cast<int>(bytes), sourceMode);
}

// The results are collected in locals, so after a failed parameter check the caller's outputs hold
// null and 0 instead of old values. An offset equal to the data size is accepted, and null output
// pointers are skipped.
bool sndSampleLock(sndSample* sample, int offset, int length, void** part1, void** part2,
                   int* length1, int* length2) {
    sndResetError();
    void* p1 = nullptr;
    void* p2 = nullptr;
    int l1 = 0;
    int l2 = 0;
    bool ok = false;
    if (sample == nullptr || offset < 0 || offset > sndSampleBytes(sample) ||
        sample->ops.lock == nullptr) {
        sndSetError(SND_ERR_INVALID_PARAM);
    } else {
        ok = sample->ops.lock(sample, offset, length, &p1, &p2, &l1, &l2);
    }
    if (part1 != nullptr) {
        *part1 = p1;
    }
    if (part2 != nullptr) {
        *part2 = p2;
    }
    if (length1 != nullptr) {
        *length1 = l1;
    }
    if (length2 != nullptr) {
        *length2 = l2;
    }
    return ok;
}

bool sndSampleUnlock(sndSample* sample, void* part1, void* part2, int length1, int length2) {
    sndResetError();
    if (sample == nullptr || sample->ops.unlock == nullptr) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    return sample->ops.unlock(sample, part1, part2, length1, length2);
}

// Changes the loop kind and the 2D bit; other bits of the mode, such as width and channels, have
// no effect on an existing sample.
bool sndSampleSetMode(sndSample* sample, uint32_t mode) {
    sndResetError();
    if (sample == nullptr) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    if (mode & loopBits) {
        sample->mode &= ~loopBits;
        // With both loop kinds given, the forward loop wins.
        if (mode & SND_LOOP_NORMAL) {
            sample->mode |= SND_LOOP_NORMAL;
        } else if (mode & SND_LOOP_BIDI) {
            sample->mode |= SND_LOOP_BIDI;
        }
        if (mode & SND_LOOP_OFF) {
            sample->mode |= SND_LOOP_OFF;
        }
        // The guard's contents depend on the loop kind, so they must follow the change.
        sndSampleRefreshGuard(sample);
    }
    // The 2D bit is copied, not added: a call that passes just loop bits also clears it.
    if (!(mode & (SND_HW2D | SND_HW3D))) {
        sample->mode = (sample->mode & ~SND_2D) | (mode & SND_2D);
    }
    return true;
}

// Both points are frames and the end is inclusive: 0 and 99 give a loop length of 100. An end past
// the data is pulled back to the last frame, so start 99 and end 150 in a 100-frame sample leave a
// loop of one frame.
bool sndSampleSetLoopPoints(sndSample* sample, int start, int end) {
    sndResetError();
    if (sample == nullptr || start < 0 || end < 0 ||
        static_cast<uint32_t>(start) >= sample->length || start >= end) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    if (static_cast<uint32_t>(end) >= sample->length) {
        end = static_cast<int>(sample->length) - 1;
    }
    sample->loopStart = static_cast<uint32_t>(start);
    sample->loopLength = static_cast<uint32_t>(end - start + 1);
    sndSampleRefreshGuard(sample);
    return true;
}

bool sndSampleGetDefaults(sndSample* sample, int* frequency, int* volume, int* pan, int* priority) {
    return sndSampleGetDefaultsEx(sample, frequency, volume, pan, priority, nullptr, nullptr,
                                  nullptr);
}

// Each null output pointer is skipped, so callers can ask for just the values they need.
bool sndSampleGetDefaultsEx(sndSample* sample, int* frequency, int* volume, int* pan, int* priority,
                            int* frequencyVariation, int* volumeVariation, int* panVariation) {
    sndResetError();
    if (sample == nullptr) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    const std::pair<int*, int> outputs[] = {{frequency, sample->defaultFrequency},
                                            {volume, sample->defaultVolume},
                                            {pan, sample->defaultPan},
                                            {priority, sample->defaultPriority},
                                            {frequencyVariation, sample->frequencyVariation},
                                            {volumeVariation, sample->volumeVariation},
                                            {panVariation, sample->panVariation}};
    for (const auto& out : outputs) {
        if (out.first != nullptr) {
            *out.first = out.second;
        }
    }
    return true;
}

// Puts the real frame back where the guard lies, and does nothing if no guard is in place. It uses
// the recorded position, not the loop fields, so it still works after the loop has changed.
// Length, width and channel layout must be the same as when the guard was set, or the copy is
// sought in the wrong place.
void sndSampleRestoreGuard(sndSample* sample) {
    if (sample == nullptr || !softwareData(sample) || sample->guardPosition < 0) {
        return;
    }
    GuardLayout g = guardLayout(sample);
    for (int c = 0; c < g.channels; ++c) {
        uint8_t* block = sample->data + c * g.stride;
        std::memcpy(block + sample->guardPosition * g.frameBytes, block + g.copyOffset,
                    static_cast<size_t>(g.frameBytes));
    }
    sample->guardPosition = -1;
}

void sndSampleRefreshGuard(sndSample* sample) {
    if (sample == nullptr || !softwareData(sample) || sample->length == 0) {
        return;
    }
    // The old guard has to come out first; otherwise its duplicate could be saved as if it were
    // real data and the true frame lost.
    sndSampleRestoreGuard(sample);
    GuardLayout g = guardLayout(sample);
    uint32_t loopEnd = sample->loopStart + sample->loopLength;
    // A loop that is empty or runs past the data is treated as one-shot.
    bool looping = (sample->mode & (SND_LOOP_NORMAL | SND_LOOP_BIDI)) && sample->loopLength > 0 &&
                   loopEnd <= sample->length;
    // A one-shot sample's guard is the frame just after its data, which holds silence.
    uint32_t position = looping ? loopEnd : sample->length;
    for (int c = 0; c < g.channels; ++c) {
        uint8_t* block = sample->data + c * g.stride;
        uint8_t* frame = block + position * g.frameBytes;
        // The real frame is saved before it is overwritten. With a loop of 90 frames from frame
        // 10, frame 100 is saved and then receives frame 10 for a forward loop, or frame 99 for a
        // bidirectional one, which turns round there.
        std::memcpy(block + g.copyOffset, frame, static_cast<size_t>(g.frameBytes));
        if (!looping) {
            std::memset(frame, 0, static_cast<size_t>(g.frameBytes));
        } else if (sample->mode & SND_LOOP_NORMAL) {
            std::memcpy(frame, block + sample->loopStart * g.frameBytes,
                        static_cast<size_t>(g.frameBytes));
        } else {
            std::memcpy(frame, block + (loopEnd - 1) * g.frameBytes,
                        static_cast<size_t>(g.frameBytes));
        }
    }
    sample->guardPosition = static_cast<int>(position);
}

// Refreshing starts by restoring the saved frame, so the guard must be taken out with
// sndSampleRestoreGuard before new data is written; otherwise the old frame would overwrite the
// new one.
void sndSampleAfterUpload(sndSample* sample) {
    sndSampleRefreshGuard(sample);
}

// Dividing the limit instead of multiplying the frame count avoids overflow with huge counts.
bool sndSampleLoadFits(int64_t frames, uint32_t mode) {
    const int64_t frameBytes =
        ((mode & (SND_16BITS | SND_ADPCM_36)) ? 2 : 1) * ((mode & SND_STEREO) ? 2 : 1);
    if (frames > SND_MAX_LOADED_BYTES / frameBytes) {
        sndSetError(SND_ERR_MEMORY);
        return false;
    }
    return true;
}

// Opens the source, narrows it to the requested window, reads it raw or through the format
// readers, then applies the requested conversions. The returned pointer may differ from the one
// first created, since a conversion replaces the sample.
sndSample* sndSampleLoad(int index, const void* nameOrData, uint32_t mode, int offset, int length) {
    sndResetError();
    if (!sndState->initialised) {
        sndSetError(SND_ERR_UNINITIALISED);
        return nullptr;
    }
    if (nameOrData == nullptr) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return nullptr;
    }
    // A memory block holds the view: `length` bytes from `offset`.
    int blockLength = (offset > 0 ? offset : 0) + length;
    sndFile* file = (mode & SND_LOAD_MEMORY) ? sndFileOpen(nameOrData, SND_FILE_MEMORY, blockLength)
                                             : sndFileOpen(nameOrData, SND_FILE_DISK, 0);
    if (file == nullptr) {
        sndSetError(SND_ERR_FILE_NOT_FOUND);
        return nullptr;
    }
    if (offset > 0) {
        sndFileSetWindowStart(file, offset);
    }
    // The window end is inclusive: offset 100 and length 50 end at byte 149. A length of 0 sets no
    // end.
    if (length > 0) {
        sndFileSetWindowEnd(file, (offset > 0 ? offset : 0) + length - 1);
    }
    // Set in advance, so a reader that returns null without touching the error state reports an
    // unknown format.
    sndSetError(SND_ERR_FILE_FORMAT);
    sndSample* sample = nullptr;
    if (mode & SND_LOAD_RAW) {
        sample = loadRaw(index, file, nameOrData, mode);
    } else {
        sample = sndSampleLoadReaders(index, file, mode);
    }
    sndFileClose(file);
    if (sample == nullptr) {
        return nullptr;
    }
    // The conversions read plain 8- or 16-bit values, so samples still in a block coding skip
    // them. Width goes first, then toMono works on whichever sample toEightBits returned.
    if (!(sample->mode & (SND_ADPCM_36 | SND_ADPCM_16))) {
        sndClearError();
        if ((mode & SND_8BITS) && (sample->mode & SND_16BITS)) {
            sample = toEightBits(sample);
        }
        if ((mode & SND_FORCE_MONO) && (sample->mode & SND_STEREO)) {
            sample = toMono(sample);
        }
    }
    return sample;
}
