// The software output: kernel choice, the mix buffer in blocks, the mixer thread, the per-block
// DSP chain and the software buffer and voice operations.
#include "sound/sound_software.h"

#include "sound/mixer_fpui.h"
#include "sound/mixer_thread.h"
#include "sound/output_winmm.h"
#include "sound/rorozu_dsp.h"
#include "sound/rorozu_init.h"
#include "sound/rorozu_music.h"
#include "sound/rorozu_sample.h"
#include "sound/rorozu_testing.h"

#include <algorithm>
#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

// Gain for one side by pan position. applyVolumes reads the right side at pan and the left at 255
// - pan, so one table serves both: pan 0 gives left 255 and right 0.
const uint8_t sndPanTable[256] = {
    0,   16,  22,  27,  32,  35,  39,  42,  45,  48,  50,  53,  55,  57,  59,  61,  64,  65,  67,
    69,  71,  73,  75,  76,  78,  80,  81,  83,  84,  86,  87,  89,  90,  91,  93,  94,  96,  97,
    98,  99,  101, 102, 103, 104, 106, 107, 108, 109, 110, 112, 113, 114, 115, 116, 117, 118, 119,
    120, 121, 122, 123, 124, 125, 126, 128, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138,
    139, 140, 141, 142, 143, 144, 144, 145, 146, 147, 148, 149, 150, 150, 151, 152, 153, 154, 155,
    155, 156, 157, 158, 159, 160, 160, 161, 162, 163, 163, 164, 165, 166, 167, 167, 168, 169, 170,
    170, 171, 172, 173, 173, 174, 175, 176, 176, 177, 178, 178, 179, 180, 181, 181, 182, 183, 183,
    184, 185, 185, 186, 187, 187, 188, 189, 189, 190, 191, 192, 192, 193, 193, 194, 195, 195, 196,
    197, 197, 198, 199, 199, 200, 201, 201, 202, 203, 203, 204, 204, 205, 206, 206, 207, 208, 208,
    209, 209, 210, 211, 211, 212, 212, 213, 214, 214, 215, 215, 216, 217, 217, 218, 218, 219, 219,
    220, 221, 221, 222, 222, 223, 224, 224, 225, 225, 226, 226, 227, 227, 228, 229, 229, 230, 230,
    231, 231, 232, 232, 233, 234, 234, 235, 235, 236, 236, 237, 237, 238, 238, 239, 240, 240, 241,
    241, 242, 242, 243, 243, 244, 244, 245, 245, 246, 246, 247, 247, 248, 248, 249, 249, 250, 250,
    251, 251, 252, 252, 253, 253, 254, 254, 255};

// Indexed by mixer type, so the order must match the numbers resolveMixerType returns. Types 5, 6
// and 7 have a mix function; sndSoftwareInit replaces a choice without one by type 5. The chosen
// entry also holds live state, namely the mix buffer, the lock and the block index.
sndMixer sndMixers[SND_MIXER_TYPES] = {
    {"ROROZU_MIXER_AUTODETECT", nullptr, nullptr, nullptr, nullptr, nullptr, 16, 2, nullptr,
     nullptr, 0, 0, nullptr},
    {"ROROZU_MIXER_BLENDMODE", nullptr, nullptr, nullptr, nullptr, nullptr, 16, 2, nullptr, nullptr,
     0, 0, nullptr},
    {"ROROZU_MIXER_MMXP5", nullptr, nullptr, nullptr, nullptr, nullptr, 16, 2, nullptr, nullptr, 0,
     0, nullptr},
    {"ROROZU_MIXER_MMXP6", nullptr, nullptr, nullptr, nullptr, nullptr, 16, 2, nullptr, nullptr, 0,
     0, nullptr},
    {"ROROZU_MIXER_QUALITY_AUTODETECT", nullptr, nullptr, nullptr, nullptr, nullptr, 16, 2, nullptr,
     nullptr, 0, 0, nullptr},
    {"ROROZU_MIXER_QUALITY_FPU", fpuInit, fpuClose, fpuClear, fpuMix, fpuClipCopy, 32, 2, nullptr,
     nullptr, 0, 7, nullptr},
    {"ROROZU_MIXER_QUALITY_MMXP5", fpuInit, fpuClose, fpuClear, fpuMix, fpuClipCopy, 32, 2, nullptr,
     nullptr, 0, 7, nullptr},
    {"ROROZU_MIXER_QUALITY_MMXP6", fpuInit, fpuClose, fpuClear, fpuMix, fpuClipCopy, 32, 2, nullptr,
     nullptr, 0, 7, nullptr},
    {"ROROZU_MIXER_MONO", nullptr, nullptr, nullptr, nullptr, nullptr, 16, 2, nullptr, nullptr, 0,
     0, nullptr},
    {"ROROZU_MIXER_QUALITY_MONO", nullptr, nullptr, nullptr, nullptr, nullptr, 16, 2, nullptr,
     nullptr, 0, 0, nullptr},
    {"ROROZU_MIXER_C", nullptr, nullptr, nullptr, nullptr, nullptr, 16, 2, nullptr, nullptr, 0, 0,
     nullptr},
    {"ROROZU_MIXER_QUALITY_C", nullptr, nullptr, nullptr, nullptr, nullptr, 16, 2, nullptr, nullptr,
     0, 0, nullptr},
    {"ROROZU_MIXER_QUALITY_C_CUBIC", nullptr, nullptr, nullptr, nullptr, nullptr, 16, 2, nullptr,
     nullptr, 0, 0, nullptr},
    {"ROROZU_MIXER_QUALITY_C_SPLINE", nullptr, nullptr, nullptr, nullptr, nullptr, 16, 2, nullptr,
     nullptr, 0, 0, nullptr},
};

namespace {

// A negative value means no override; zero is a real override that stands for a processor without
// any of the flags.
int cpuFlagsOverride = -1;

// The flags are read and written by the game's and the mixer's threads.
uint8_t loadFlag(volatile uint8_t* flag) {
    // Acquire pairs with the release in storeFlag: a thread that sees the new flag also sees what
    // was written before it was set.
    return __atomic_load_n(flag, __ATOMIC_ACQUIRE);
}

void storeFlag(volatile uint8_t* flag, uint8_t value) {
    __atomic_store_n(flag, value, __ATOMIC_RELEASE);
}

// Returns 0 on other processors, which leads resolveMixerType to the choices that need no
// processor feature.
uint32_t probeCpu() {
    if (cpuFlagsOverride >= 0) {
        return static_cast<uint32_t>(cpuFlagsOverride);
    }
    uint32_t flags = 0;
#if defined(__i386__) || defined(__x86_64__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        flags |= SND_CPU_CPUID;
        // CPUID leaf 1 reports MMX in bit 23 of EDX and the base family in bits 8 to 11 of EAX, so
        // 0x600 and above means family 6 or later.
        if (edx & (1u << 23)) {
            flags |= SND_CPU_MMX;
        }
        if ((eax & 0xF00) >= 0x600) {
            flags |= SND_CPU_FAMILY6;
        }
    }
#endif
    return flags;
}

// Turns the two automatic types into their best variant, then steps down while the processor lacks
// what it needs. Type 4 becomes 7, then 6 below family 6, then 5 without MMX; type 0 goes 3, 2, 1
// in the same way. Other values pass through unchecked, so the caller tests the range.
int resolveMixerType(int type, uint32_t cpu) {
    if (type == 0) {
        type = 3;
    } else if (type == 4) {
        type = 7;
    }
    if (type == 3 && !(cpu & SND_CPU_FAMILY6)) {
        type = 2;
    }
    if ((type == 2 || type == 3) && !(cpu & SND_CPU_MMX)) {
        type = 1;
    }
    if (type == 7 && !(cpu & SND_CPU_FAMILY6)) {
        type = 6;
    }
    if ((type == 6 || type == 7) && !(cpu & SND_CPU_MMX)) {
        type = 5;
    }
    return type;
}

// Whole blocks in the mix buffer, or 0 before the block length is known; callers must test for 0
// before dividing by it.
int blockCount() {
    return sndState->blockLength > 0 ? sndState->mixBufferSamples / sndState->blockLength : 0;
}

// Bytes of the software data of a sample (all sound channels, no guard space).
int64_t dataBytes(const sndSample* sample) {
    // Works in 64 bits so that swCreateBuffer can refuse a size too large for an int. 1000 frames
    // of 16-bit stereo give 1000 * 2 * 2 = 4000.
    int64_t bytes = sample->length;
    if (sample->mode & SND_16BITS) {
        bytes *= 2;
    }
    if (sample->mode & SND_STEREO) {
        bytes *= 2;
    } else if (sample->mode & SND_MULTICHANNEL) {
        bytes *= sample->channelCount > 0 ? sample->channelCount : 1;
    }
    return bytes;
}

// The stereo flag wins over the multichannel one, and a single channel needs no splitting; both
// cases keep the plain interleaved layout.
bool isMultichannel(const sndSample* sample) {
    return (sample->mode & SND_MULTICHANNEL) != 0 && (sample->mode & SND_STEREO) == 0 &&
           sample->channelCount > 1;
}

// Per-channel block of a multichannel sample: its frames' bytes, then 8 guard bytes.
int channelBlockBytes(const sndSample* sample) {
    // splitInterleaved and swStart add the 8 guard bytes to get the stride from one channel to the
    // next. The two must agree with the 8 bytes per channel that swCreateBuffer allocates.
    return static_cast<int>(sample->length) * ((sample->mode & SND_16BITS) ? 2 : 1);
}

// Copies interleaved frames written at byte `offset` of the interleaved image into the
// per-channel blocks.
void splitInterleaved(sndSample* sample, const uint8_t* interleaved, int offset, int bytes) {
    int width = (sample->mode & SND_16BITS) ? 2 : 1;
    int channels = sample->channelCount;
    int frameBytes = width * channels;
    int stride = channelBlockBytes(sample) + 8;
    // Copies whole values; an odd byte at the end of a 16-bit piece is dropped.
    for (int b = 0; b + width <= bytes; b += width) {
        // With 6 channels of 16 bits a frame is 12 bytes, so byte 26 belongs to frame 2, channel 1
        // (26 % 12 / 2), and goes 4 bytes into the second channel's block.
        int at = offset + b;
        int frame = at / frameBytes;
        int channel = at % frameBytes / width;
        // A frame past the end would land in the guard bytes or in the next channel's block.
        if (frame >= static_cast<int>(sample->length)) {
            break;
        }
        std::memcpy(sample->data + channel * stride + frame * width, interleaved + b,
                    static_cast<size_t>(width));
    }
}

// Brings both widths to the 16-bit scale: an 8-bit value of -128 becomes -32768. A mono sample
// gives the same value for either side.
int32_t peakValue(const sndSample* sample, const uint8_t* data, uint32_t frame, int side) {
    bool stereo = (sample->mode & SND_STEREO) != 0;
    uint32_t index = stereo ? frame * 2 + static_cast<uint32_t>(side) : frame;
    if (sample->mode & SND_16BITS) {
        return reinterpret_cast<const int16_t*>(data)[index];
    }
    return static_cast<int32_t>(static_cast<int8_t>(data[index])) * 256;
}

} // namespace

namespace rorozu_testing {

void overrideCpuFlags(int flags) {
    cpuFlagsOverride = flags;
}

} // namespace rorozu_testing

// An empty ring is a head that points at itself, so links never hold null once set up.
void sndRingInit(sndChannelRing* ring) {
    ring->next = ring;
    ring->prev = ring;
}

bool sndRingEmpty(const sndChannelRing* ring) {
    return ring->next == ring;
}

// A zero-filled link that was never on a ring has null neighbours and skips the splice. Pointing
// the link at itself afterwards lets a second unlink do no harm.
void sndRingUnlink(sndChannelRing* link) {
    if (link->next != nullptr && link->prev != nullptr) {
        link->prev->next = link->next;
        link->next->prev = link->prev;
    }
    link->next = link;
    link->prev = link;
}

// Adds at the tail. The link must be off its old ring first, or the old neighbours would go on
// pointing at it; callers therefore unlink just before.
void sndRingAppend(sndChannelRing* ring, sndChannelRing* link) {
    link->prev = ring->prev;
    link->next = ring;
    ring->prev->next = link;
    ring->prev = link;
}

// Does nothing while there is no mixer. The matching unlock makes the same test, so
// sndState->mixer must not change between the two.
void sndMixerLock() {
    if (sndState->mixer != nullptr) {
        sndLockEnter(sndState->mixer->lock);
    }
}

void sndMixerUnlock() {
    if (sndState->mixer != nullptr) {
        sndLockLeave(sndState->mixer->lock);
        // What changed under the lock may end the silence a resting mixer waits in.
        sndMixerWake();
    }
}

// Picks the kernel, sizes the blocks and the buffer, then builds the DSP chain that sndMixBlock
// walks. With no software channels there is nothing to set up, and that counts as success.
bool sndSoftwareInit() {
    if (sndState->softwareChannels <= 0) {
        return true;
    }
    sndState->cpuFlags = probeCpu();
    int type = resolveMixerType(sndState->mixerType, sndState->cpuFlags);
    // A family 6 processor with MMX turns type 0 into 3, which has no mix function, and so ends up
    // here with type 5.
    if (type < 0 || type >= SND_MIXER_TYPES || sndMixers[type].mix == nullptr) {
        // Only the quality types mix; any other choice gets the float kernel.
        type = 5;
    }
    sndState->mixerType = type;
    sndMixer* mixer = &sndMixers[type];
    if (mixer->init != nullptr && !mixer->init()) {
        return false;
    }
    int rate = sndState->mixRate;
    // Scales 128 frames at 44100 Hz to the mix rate, which keeps the ramp's duration about the
    // same: 22050 Hz gives 64.
    sndState->rampLength = rate * 128 / 44100;
    if (sndState->blockLength <= 0) {
        // About 25 ms, lowered to a multiple of 256 frames: 44100 Hz gives 1102, then 1024. At
        // 8000 Hz the 200 frames would fall to 0, so 256 is the least. A block length set
        // beforehand is kept.
        int block = (rate * 25 / 1000) & ~0xFF;
        sndState->blockLength = block < 256 ? 256 : block;
    }
    sndState->blockMs = static_cast<float>(sndState->blockLength) * 1000.0f / rate;

    // Buffer sizing always runs (every type needs blocks to mix into), from a bounded length in
    // 64 bits: twice a request of 25 to 2000 ms.
    int64_t bufferMs = sndState->bufferLength > 0 ? sndState->bufferLength : 100;
    if (bufferMs < 50) {
        bufferMs = 50;
    } else if (bufferMs > 4000) {
        bufferMs = 4000;
    }
    // Whole blocks, two at the least. 100 ms at 44100 Hz is 4410 frames, which four blocks of 1024
    // bring to 4096; the length reported is then 92 ms.
    int64_t samples = bufferMs * rate / 1000;
    samples = samples / sndState->blockLength * sndState->blockLength;
    if (samples < 2 * sndState->blockLength) {
        samples = 2 * sndState->blockLength;
    }
    sndState->mixBufferSamples = static_cast<int>(samples);
    sndState->bufferMs = static_cast<int>(samples * 1000 / rate);

    // The kernel's own sample width counts here, not the output's: 4096 frames of two 32-bit
    // channels take 32768 bytes. The extra 256 leave room to move the start up to a 16-byte
    // boundary.
    int64_t bytes = samples * mixer->channels * mixer->bits / 8 + 256;
    mixer->mixBuffer = static_cast<uint8_t*>(
        sndMemCalloc(nullptr, static_cast<int>(bytes), "src\\sound_software", 701));
    if (mixer->mixBuffer == nullptr) {
        sndSetError(SND_ERR_MEMORY);
        if (mixer->close != nullptr) {
            mixer->close();
        }
        return false;
    }
    uintptr_t address = reinterpret_cast<uintptr_t>(mixer->mixBuffer);
    // An address that ends in 8 moves up by 8 and an aligned one by 0. The unmoved pointer stays
    // in mixBuffer, because that is the one to free.
    mixer->alignedMixBuffer = mixer->mixBuffer + ((16 - address % 16) % 16);
    mixer->lock = sndLockCreate();
    mixer->blockIndex = 0;
    // From here on sndMixerLock takes the new lock; until this store it does nothing, so the lock
    // has to exist first.
    sndState->mixer = mixer;
    sndState->nonRealTimeBlock = 0;

    // The block has to be cleared before anything is mixed into it and copied out after the last
    // mix, and the numbers 0, 100, 200 and 1000 follow that order.
    sndState->clearUnit = sndDspCreate(swClearUnit, 0, nullptr);
    sndState->channelMixUnit = sndDspCreate(swChannelMixUnit, 100, nullptr);
    sndState->musicMixUnit = sndDspCreate(swMusicMixUnit, 200, nullptr);
    sndState->clipCopyUnit = sndDspCreate(swClipCopyUnit, 1000, nullptr);
    // Bit 8 of the init flags asks for level meters; swAllocVoice and swGetLevels test the same
    // bit.
    if (sndState->initFlags & 8) {
        sndState->levelUnit = sndDspCreate(swLevelUnit, 0, nullptr);
    }
    if (sndState->clearUnit == nullptr || sndState->channelMixUnit == nullptr ||
        sndState->musicMixUnit == nullptr || sndState->clipCopyUnit == nullptr ||
        ((sndState->initFlags & 8) && !sndState->levelUnit)) {
        sndSetError(SND_ERR_MEMORY);
        sndSoftwareClose();
        return false;
    }
    // The unit is its own parameter, which is how swChannelMixUnit finds the ring of channels to
    // mix.
    sndState->channelMixUnit->userValue = sndState->channelMixUnit;
    for (sndDspUnit* unit : {sndState->clearUnit, sndState->channelMixUnit, sndState->musicMixUnit,
                             sndState->clipCopyUnit, sndState->levelUnit}) {
        if (unit != nullptr) {
            sndDspSetActive(unit, true);
        }
    }
    // An empty ring must be in place before sndSoftwareSetChannelOps appends channels to it.
    sndRingInit(&sndState->idleChannels);
    return true;
}

// Mixes one block, with offset and samples counted in frames, by passing the buffer through the
// active units in list order.
void sndMixBlock(int offset, int samples) {
    sndMixer* mixer = sndState->mixer;
    if (sndState->mixBuffer == nullptr || mixer == nullptr || mixer->alignedMixBuffer == nullptr) {
        return;
    }
    // Raised before the lock is taken and lowered after its release, so sndSoftwareClose can wait
    // out the whole block.
    storeFlag(&sndState->mixing, 1);
    // The whole chain runs under the mixer lock, so no other thread can insert or free a unit,
    // or relink a channel, while the chain is being walked.
    sndLockEnter(mixer->lock);
    sndMixerNoteBlockLocked();
    // With two 32-bit channels, frame 2048 starts 16384 bytes in.
    void* first =
        mixer->alignedMixBuffer + static_cast<size_t>(offset) * mixer->channels * mixer->bits / 8;
    // swClipCopyUnit finds its place in the output by this index, and swLevelUnit its slot in the
    // history. Offset 2048 with blocks of 1024 is block 2.
    mixer->blockIndex = sndState->blockLength > 0 ? offset / sndState->blockLength : 0;
    void* current = first;
    for (sndDspUnit* unit = sndState->dspUnits; unit != nullptr; unit = unit->next) {
        if (unit->active && unit->callback != nullptr) {
            // Each unit receives what the one before it returned, so a unit can pass on a buffer
            // of its own; first stays the block's place in the mix buffer.
            current = unit->callback(first, current, samples, unit->userValue);
        }
    }
    sndLockLeave(mixer->lock);
    storeFlag(&sndState->mixing, 0);
}

void* swClearUnit(void* firstBuffer, void* currentBuffer, int samples, void*) {
    if (firstBuffer != nullptr && currentBuffer != nullptr && sndState->mixer != nullptr) {
        sndState->mixer->clear(currentBuffer, samples);
    }
    return currentBuffer;
}

void* swChannelMixUnit(void*, void* currentBuffer, int samples, void* parameter) {
    sndDspUnit* unit = static_cast<sndDspUnit*>(parameter);
    if (unit != nullptr && currentBuffer != nullptr && !sndRingEmpty(&unit->channels) &&
        sndState->mixer != nullptr) {
        // sndMixBlock already holds this lock when it calls here, so the lock must let one thread
        // enter it again.
        sndMixerLock();
        sndState->mixer->mix(currentBuffer, &unit->channels, samples);
        sndMixerUnlock();
    }
    return currentBuffer;
}

// Converts the finished block to 16 bits in the output's sample and passes the mix buffer on
// unchanged.
void* swClipCopyUnit(void*, void* currentBuffer, int, void*) {
    sndSample* output = sndState->mixBuffer;
    sndMixer* mixer = sndState->mixer;
    if (output == nullptr || mixer == nullptr || output->ops.lock == nullptr) {
        return currentBuffer;
    }
    int channels = mixer->channels;
    // Two bytes per output value: a stereo block of 1024 frames takes 4096 bytes, so block 3
    // starts at 12288.
    int blockBytes = sndState->blockLength * channels * 2;
    void* ptr1 = nullptr;
    void* ptr2 = nullptr;
    int len1 = 0;
    int len2 = 0;
    if (!output->ops.lock(output, mixer->blockIndex * blockBytes, blockBytes, &ptr1, &ptr2, &len1,
                          &len2)) {
        return currentBuffer;
    }
    // The output may hand out the block in two pieces. If the first holds 2400 bytes, that is 600
    // stereo frames, and the second copy starts 600 * 2 * 32 / 8 = 4800 bytes into the mix buffer.
    int frames1 = len1 / channels / 2;
    if (ptr1 != nullptr) {
        mixer->clipCopy(ptr1, currentBuffer, frames1);
    }
    if (ptr2 != nullptr) {
        const uint8_t* rest = static_cast<const uint8_t*>(currentBuffer) +
                              static_cast<size_t>(frames1) * channels * mixer->bits / 8;
        mixer->clipCopy(ptr2, rest, len2 / channels / 2);
    }
    if (output->ops.unlock != nullptr) {
        output->ops.unlock(output, ptr1, ptr2, len1, len2);
    }
    return currentBuffer;
}

void* swLevelUnit(void*, void* currentBuffer, int samples, void*) {
    if (sndState->channels == nullptr || sndState->mixer == nullptr) {
        return currentBuffer;
    }
    int blocks = blockCount();
    // The modulo keeps the slot inside the history that swAllocVoice sized by the same block
    // count.
    int index = blocks > 0 ? sndState->mixer->blockIndex % blocks : 0;
    for (int i = 0; i < sndState->softwareChannels; ++i) {
        sndChannel* channel = &sndState->channels[i];
        if (channel->levelHistory == nullptr) {
            continue;
        }
        // A channel without a sample still stores zeros, so a peak from an earlier round does not
        // linger in the slot.
        int32_t left = 0;
        int32_t right = 0;
        if (channel->currentSample != nullptr) {
            swMeasurePeaks(channel, samples, &left, &right);
        }
        channel->levelHistory[2 * index] = left;
        channel->levelHistory[2 * index + 1] = right;
    }
    return currentBuffer;
}

// Walks over the frames the next block would play and keeps the largest sample times volume for
// each side. It moves a local copy of the position, so the channel itself does not advance.
void swMeasurePeaks(const sndChannel* channel, int frames, int32_t* left, int32_t* right) {
    *left = 0;
    *right = 0;
    const sndSample* sample = channel->currentSample;
    const uint8_t* data = channel->sampleData;
    if (sample == nullptr || data == nullptr || sample->length == 0) {
        return;
    }
    // Position and step are 32.32 fixed point: whole frames in the upper half, the fraction in the
    // lower. A step of 1.5 is integer 1 with fraction 0x80000000.
    uint64_t position = (uint64_t(channel->samplePosition) << 32) | channel->positionFraction;
    uint64_t step = (uint64_t(channel->stepInteger) << 32) | channel->stepFraction;
    bool looping =
        (sample->mode & (SND_LOOP_NORMAL | SND_LOOP_BIDI)) != 0 && sample->loopLength > 0;
    uint32_t loopEnd = sample->loopStart + sample->loopLength;
    bool stereo = (sample->mode & SND_STEREO) != 0;
    for (int i = 0; i < frames; ++i) {
        uint32_t frame = static_cast<uint32_t>(position >> 32);
        if (frame >= sample->length || (looping && frame >= loopEnd)) {
            if (!looping) {
                break;
            }
            // The meter follows a loop as a plain wrap, whatever its kind.
            frame = sample->loopStart + (frame - loopEnd) % sample->loopLength;
            // Puts the wrapped frame back and keeps the fraction, so the pitch stays even across
            // the loop.
            position = (uint64_t(frame) << 32) | static_cast<uint32_t>(position);
        }
        // A full 16-bit value at volume 255 is 32768 * 255 = 8355840, well within 32 bits.
        int32_t l = peakValue(sample, data, frame, 0) * channel->leftVolume;
        int32_t r = peakValue(sample, data, frame, stereo ? 1 : 0) * channel->rightVolume;
        if (l < 0) {
            l = -l;
        }
        if (r < 0) {
            r = -r;
        }
        if (l > *left) {
            *left = l;
        }
        if (r > *right) {
            *right = r;
        }
        if (channel->direction == 2) {
            // Playing backwards ends at the sample's start; the subtraction would otherwise wrap
            // the unsigned position round to a huge frame.
            if (position < step) {
                break;
            }
            position -= step;
        } else {
            position += step;
        }
    }
}

void sndSoftwareSetSampleOps(sndSample* sample) {
    sample->ops.createBuffer = swCreateBuffer;
    sample->ops.freeBuffer = swFreeBuffer;
    // With no write operation here, sample data goes in between lock and unlock.
    sample->ops.write = nullptr;
    sample->ops.lock = swLock;
    sample->ops.unlock = swUnlock;
}

void sndSoftwareSetChannelOps(sndChannel* channel) {
    // The defaults go in first, since they would otherwise overwrite the software operations set
    // below.
    sndSetDefaultChannelOps(channel);
    sndVoiceOps& ops = channel->ops;
    ops.allocVoice = swAllocVoice;
    ops.freeVoice = swFreeVoice;
    ops.setCurrentSample = swSetCurrentSample;
    ops.start = swStart;
    ops.stop = swStop;
    ops.setFrequency = swSetFrequency;
    ops.setFrequencyF = swSetFrequencyF;
    ops.setVolume = swSetVolume;
    ops.setPan = swSetPan;
    ops.setPosition = swSetPosition;
    ops.getPosition = swGetPosition;
    ops.getLevels = swGetLevels;
    ops.isPlaying = swIsPlaying;
    ops.set3DAttributes = swSet3DAttributes;
    sndMixerLock();
    // A new channel waits on the idle ring until swStart moves it to a mix unit's ring.
    sndRingUnlink(&channel->ring);
    sndRingAppend(&sndState->idleChannels, &channel->ring);
    sndMixerUnlock();
}

bool swCreateBuffer(sndSample* sample) {
    if (sample->mode & (SND_ADPCM_36 | SND_ADPCM_16)) {
        sndSetError(SND_ERR_FILE_FORMAT);
        return false;
    }
    int64_t bytes = dataBytes(sample);
    // The old buffer goes before the new one is requested, so a failure below leaves the sample
    // without data rather than with its former contents.
    swFreeBuffer(sample);
    bool multichannel = isMultichannel(sample);
    // 1000 frames of 16-bit stereo take 4000 + 72 bytes: 16 ahead of the data and 56 behind it.
    // Six such channels take 12000 + 64 + 48, where the 48 are 8 guard bytes for each channel's
    // block.
    int64_t total = multichannel ? bytes + 64 + 8 * sample->channelCount : bytes + 72;
    if (total > 0x7FFFFFFF) {
        sndSetError(SND_ERR_MEMORY);
        return false;
    }
    // Zero-filled: any part a loader leaves unwritten plays as silence.
    sample->allocation = static_cast<uint8_t*>(
        sndMemCalloc(nullptr, static_cast<int>(total), "src\\sound_software", 1019));
    if (sample->allocation == nullptr) {
        sndSetError(SND_ERR_MEMORY);
        return false;
    }
    // Since data starts 16 bytes into the block, the free must go through allocation and never
    // through data.
    sample->data = sample->allocation + 16;
    // With this flag a multichannel sample keeps a full interleaved copy for its whole life;
    // without it, swLock allocates a piece for each lock and swUnlock frees it.
    if (multichannel && (sample->mode & SND_STOP_PREVIOUS)) {
        sample->interleave = static_cast<uint8_t*>(
            sndMemCalloc(nullptr, static_cast<int>(bytes), "src\\sound_software", 1029));
        if (sample->interleave == nullptr) {
            swFreeBuffer(sample);
            sndSetError(SND_ERR_MEMORY);
            return false;
        }
    }
    // From here on the data counts as signed, which is how peakValue reads 8-bit samples.
    sample->mode = (sample->mode & ~SND_UNSIGNED) | SND_SIGNED;
    return true;
}

void swFreeBuffer(sndSample* sample) {
    sndMemFree(nullptr, sample->allocation);
    sndMemFree(nullptr, sample->interleave);
    sample->allocation = nullptr;
    sample->interleave = nullptr;
    sample->interleaveOutstanding = false;
    sample->data = nullptr;
}

// Hands out a range of bytes in the interleaved layout, in two pieces when it runs past the end. A
// multichannel sample is stored channel by channel, so its caller writes to an interleaved buffer
// that swUnlock then splits.
bool swLock(sndSample* sample, int offset, int length, void** ptr1, void** ptr2, int* len1,
            int* len2) {
    *ptr1 = *ptr2 = nullptr;
    *len1 = *len2 = 0;
    if (sample->data == nullptr) {
        return false;
    }
    int64_t bytes = dataBytes(sample);
    bool multichannel = isMultichannel(sample);
    bool keepsInterleave = (sample->mode & SND_STOP_PREVIOUS) != 0;
    // A length beyond the whole sample is cut to it, but an offset outside the sample is refused.
    if (length > bytes) {
        length = static_cast<int>(bytes);
    }
    if (offset < 0 || offset >= bytes || length < 0) {
        return false;
    }
    uint8_t* base = sample->data;
    if (multichannel) {
        if (!keepsInterleave) {
            // One temporary buffer can be out at a time; a second lock fails until swUnlock has
            // taken the first one back.
            if (sample->interleaveOutstanding) {
                return false;
            }
            sample->interleave = static_cast<uint8_t*>(
                sndMemCalloc(nullptr, length > 0 ? length : 1, "src\\sound_software", 1126));
            if (sample->interleave == nullptr) {
                sndSetError(SND_ERR_MEMORY);
                return false;
            }
            sample->interleaveOutstanding = true;
        } else {
            base = sample->interleave;
        }
    }
    sndSampleRestoreGuard(sample);
    // A fresh interleave buffer starts at the lock offset; a kept one mirrors the whole sample.
    bool fresh = multichannel && !keepsInterleave;
    *ptr1 = fresh ? sample->interleave : base + offset;
    // For 4000 bytes, a lock of 2000 at offset 3000 gives 1000 bytes at the end and 1000 more from
    // the sample's start.
    if (static_cast<int64_t>(offset) + length <= bytes) {
        *len1 = length;
    } else {
        *len1 = static_cast<int>(bytes - offset);
        *ptr2 = fresh ? sample->interleave + *len1 : base;
        *len2 = static_cast<int>(offset + length - bytes);
    }
    // swUnlock is given no offset, so it learns from here where the first piece belongs; a second
    // piece begins at 0.
    sample->lockOffset = offset;
    return true;
}

bool swUnlock(sndSample* sample, void* ptr1, void* ptr2, int len1, int len2) {
    // Other samples were written in place through the lock's pointers and have nothing to copy.
    if (isMultichannel(sample) && sample->interleave != nullptr) {
        bool keepsInterleave = (sample->mode & SND_STOP_PREVIOUS) != 0;
        if (ptr1 != nullptr) {
            splitInterleaved(sample, static_cast<const uint8_t*>(ptr1), sample->lockOffset, len1);
        }
        if (ptr2 != nullptr) {
            splitInterleaved(sample, static_cast<const uint8_t*>(ptr2), 0, len2);
        }
        // Returning the temporary buffer clears the mark that makes swLock refuse; a kept buffer
        // stays for the next lock.
        if (!keepsInterleave) {
            sndMemFree(nullptr, sample->interleave);
            sample->interleave = nullptr;
            sample->interleaveOutstanding = false;
        }
    }
    sndSampleAfterUpload(sample);
    return true;
}

bool swAllocVoice(sndChannel* channel) {
    if (sndState->initFlags & 8) {
        // One left and one right peak for each block, 8 bytes in all: four blocks take 32. With no
        // block count yet there is still room for one pair. The old history goes first, so a
        // repeated call does not leak it.
        int blocks = blockCount();
        sndMemFree(nullptr, channel->levelHistory);
        channel->levelHistory = static_cast<int32_t*>(
            sndMemCalloc(nullptr, (blocks > 0 ? blocks : 1) * 8, "src\\sound_software", 1379));
        if (channel->levelHistory == nullptr) {
            sndSetError(SND_ERR_MEMORY);
            return false;
        }
    }
    return true;
}

bool swFreeVoice(sndChannel* channel) {
    sndMemFree(nullptr, channel->levelHistory);
    channel->levelHistory = nullptr;
    return true;
}

bool swSetCurrentSample(sndChannel* channel, sndSample* sample) {
    // The lock keeps the sample from changing while a block is being mixed.
    sndMixerLock();
    channel->currentSample = sample;
    sndMixerUnlock();
    return true;
}

// Puts a channel at its start position and moves it onto the given ring, where the mixer finds it.
// For a multichannel sample the linked channels start under one hold of the lock, so they cannot
// begin in different blocks.
bool swStart(sndChannelRing* list, sndChannel* channel, sndSample* sample) {
    if (list == nullptr || sample == nullptr) {
        return false;
    }
    sndMixerLock();
    int stride = channelBlockBytes(sample) + 8;
    bool multichannel = isMultichannel(sample);
    int k = 0;
    for (sndChannel* c = channel; c != nullptr; c = multichannel ? c->nextLinked : nullptr, ++k) {
        // Each linked channel plays its own block: with a stride of 2008 bytes, the third one (k =
        // 2) starts 4016 bytes in.
        c->sampleData =
            sample->data == nullptr ? nullptr : sample->data + (multichannel ? k * stride : 0);
        if (c->currentSample == nullptr) {
            c->currentSample = sample;
        }
        // A start offset at or past the loop's end falls back to 0. The sum is made in 64 bits so
        // that it cannot wrap.
        if (static_cast<uint64_t>(c->startOffset) >=
            uint64_t(sample->loopStart) + sample->loopLength) {
            c->startOffset = 0;
        }
        c->samplePosition = c->startOffset;
        // The offset serves one start; the next begins at 0 unless it is set again.
        c->startOffset = 0;
        c->positionFraction = 0;
        // Each start plays forwards, so a negative frequency has to be set after it to play
        // backwards.
        c->direction = 1;
        // Clears the ramp that the channel's previous sound may have left half done.
        c->rampLeft = 0;
        c->rampRight = 0;
        c->rampTargetLeft = 0;
        c->rampTargetRight = 0;
        c->rampIncrementLeft = 0.0f;
        c->rampIncrementRight = 0.0f;
        c->rampSamplesLeft = 0;
        // A channel with this flag keeps its present ring, though its owner is still recorded
        // below.
        if (!(c->flags & SND_CHANNEL_LINKED_ELSEWHERE)) {
            sndRingUnlink(&c->ring);
            sndRingAppend(list, &c->ring);
        }
        c->owner = list;
    }
    sndMixerUnlock();
    return true;
}

bool swStop(sndChannel* channel) {
    if (sndState->mixer == nullptr) {
        return false;
    }
    sndMixerLock();
    // The idle ring takes the channel back, so the mixer no longer meets it; clearing the flag
    // below lets the next swStart link it as usual.
    sndRingUnlink(&channel->ring);
    sndRingAppend(&sndState->idleChannels, &channel->ring);
    channel->owner = &sndState->idleChannels;
    channel->samplePosition = 0;
    channel->positionFraction = 0;
    channel->flags &= ~SND_CHANNEL_LINKED_ELSEWHERE;
    sndMixerUnlock();
    return true;
}

namespace {

// Expects a speed that is not negative, as the backwards case is carried by direction 2. Direction
// and step change under one lock, so a block never mixes the old one with the new.
void setStep(sndChannel* channel, int64_t speed, int direction) {
    int64_t rate = sndState->mixRate > 0 ? sndState->mixRate : 44100;
    sndMixerLock();
    channel->direction = direction;
    channel->stepInteger = static_cast<uint32_t>(speed / rate);
    // 66150 Hz on a 44100 Hz mix gives integer 1 and remainder 22050, whose fraction is
    // 0x80000000, a step of 1.5 frames.
    channel->stepFraction = static_cast<uint32_t>(((speed % rate) << 32) / rate);
    sndMixerUnlock();
}

} // namespace

bool swSetFrequency(sndChannel* channel, int hz) {
    int64_t speed = static_cast<int64_t>(static_cast<double>(hz) * channel->doppler);
    // Holds the speed between 100 and 705600 in either direction, so a channel never stands still;
    // 0 becomes 100 forwards. At -22050 Hz with a doppler of 1, setStep gets 22050 and direction
    // 2.
    if (speed < -705600) {
        speed = -705600;
    } else if (speed < 0 && speed > -100) {
        speed = -100;
    } else if (speed >= 0 && speed < 100) {
        speed = 100;
    } else if (speed > 705600) {
        speed = 705600;
    }
    setStep(channel, speed < 0 ? -speed : speed, speed < 0 ? 2 : 1);
    return true;
}

bool swSetFrequencyF(sndChannel* channel, float hz) {
    // Stays in floating point to keep the part of a hertz that swSetFrequency's conversion to an
    // integer drops.
    double speed = static_cast<double>(hz) * channel->doppler;
    if (speed < -705600.0) {
        speed = -705600.0;
    } else if (speed >= -100.0 && speed <= 0.0) {
        speed = -100.0;
    } else if (speed > 0.0 && speed < 100.0) {
        speed = 100.0;
    } else if (speed > 705600.0) {
        speed = 705600.0;
    }
    int direction = speed < 0 ? 2 : 1;
    if (speed < 0) {
        speed = -speed;
    }
    double rate = sndState->mixRate > 0 ? sndState->mixRate : 44100;
    double steps = speed / rate;
    double whole = static_cast<double>(static_cast<uint32_t>(steps));
    sndMixerLock();
    channel->direction = direction;
    channel->stepInteger = static_cast<uint32_t>(whole);
    // The remainder is below 1, so scaling by 2 to the 32nd fits the field: 0.5 becomes
    // 2147483648.
    channel->stepFraction = static_cast<uint32_t>((steps - whole) * 4294967296.0);
    sndMixerUnlock();
    return true;
}

namespace {

// Works out the side volumes the mixer uses from the stored volume and pan, so swSetVolume and
// swSetPan can be called in either order.
void applyVolumes(sndChannel* channel) {
    int volume = channel->swVolume;
    int left;
    int right;
    // Pan -1 means no panning: both sides get the plain volume, and neither the table nor volume3D
    // is applied.
    if (channel->swPan == -1) {
        left = right = volume;
    } else {
        int pan = channel->swPan < 0 ? 0 : (channel->swPan > 255 ? 255 : channel->swPan);
        // With volume 200, volume3D 255 and pan 255, s is 200, the left side 0 * 200 / 255 = 0,
        // the right 200 and the middle 100.
        int s = channel->volume3D * volume / 255;
        left = sndPanTable[255 - pan] * s / 255;
        right = sndPanTable[pan] * s / 255;
    }
    sndMixerLock();
    channel->leftVolume = left;
    channel->rightVolume = right;
    channel->midVolume = (left + right) / 2;
    channel->audibleLevel = channel->midVolume;
    sndMixerUnlock();
}

} // namespace

bool swSetVolume(sndChannel* channel, int volume) {
    volume = volume < 0 ? 0 : (volume > 255 ? 255 : volume);
    // A muted channel stores 0, so the volume passed in is not remembered here.
    channel->swVolume = (channel->flags & SND_CHANNEL_MUTED) ? 0 : volume;
    applyVolumes(channel);
    return true;
}

bool swSetPan(sndChannel* channel, int pan) {
    // Stored as given; applyVolumes limits it at each use, which keeps -1 recognisable.
    channel->swPan = pan;
    applyVolumes(channel);
    return true;
}

bool swSetPosition(sndChannel* channel, int samples) {
    sndSample* sample = channel->currentSample;
    // The sample's length itself is already out of range, and a channel without a sample has no
    // position to set.
    if (sample == nullptr || samples < 0 || static_cast<uint32_t>(samples) >= sample->length) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    sndMixerLock();
    channel->samplePosition = static_cast<uint32_t>(samples);
    channel->positionFraction = 0;
    sndMixerUnlock();
    return true;
}

int swGetPosition(sndChannel* channel) {
    return static_cast<int>(channel->samplePosition);
}

bool swGetLevels(sndChannel* channel, float* left, float* right) {
    if (channel == nullptr) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    int32_t l = 0;
    int32_t r = 0;
    int blocks = blockCount();
    if ((sndState->initFlags & 8) && channel->levelHistory != nullptr && blocks > 0 &&
        sndState->mixer != nullptr) {
        // When blocks are mixed in order, the slot after the latest one is the oldest. With four
        // blocks and index 3 it is slot 0, the next to be overwritten.
        int next = (sndState->mixer->blockIndex + 1) % blocks;
        l = channel->levelHistory[2 * next];
        r = channel->levelHistory[2 * next + 1];
    } else {
        // Without a history the peaks are measured on the spot, for one block from the channel's
        // present position.
        swMeasurePeaks(channel, sndState->blockLength, &l, &r);
    }
    auto scale = [](int32_t v) {
        float f = static_cast<float>(v) * (1.0f / 65536.0f);
        return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    };
    if (left != nullptr) {
        *left = scale(l);
    }
    if (right != nullptr) {
        *right = scale(r);
    }
    return true;
}

bool swIsPlaying(sndChannel* channel) {
    // Goes by the current sample alone, not by the ring the channel is on.
    return channel->currentSample != nullptr;
}

// Takes things down in the reverse direction of use: first the mixing stops, then the rings and
// units go, and the lock and the buffer come last.
void sndSoftwareClose() {
    storeFlag(&sndState->stopRequest, 1);
    // The wait is left to the creator thread; a thread that is itself inside sndMixBlock would
    // wait for a flag it has to lower.
    if (GetCurrentThreadId() == sndState->creatorThread) {
        while (loadFlag(&sndState->mixing)) {
            sndSleep(1);
        }
    }
    sndMixerThreadStop();
    sndMixerLock();
    // Each unlink brings a new link to the front, so the loop ends when the head points at itself
    // again.
    while (!sndRingEmpty(&sndState->idleChannels)) {
        sndRingUnlink(sndState->idleChannels.next);
    }
    sndMixerUnlock();
    while (sndState->dspUnits != nullptr) {
        sndDspFree(sndState->dspUnits);
    }
    // The loop above freed these units too, so the pointers would dangle.
    sndState->clearUnit = nullptr;
    sndState->channelMixUnit = nullptr;
    sndState->musicMixUnit = nullptr;
    sndState->clipCopyUnit = nullptr;
    sndState->levelUnit = nullptr;
    sndMixer* mixer = sndState->mixer;
    if (mixer != nullptr) {
        // Cleared before the lock is freed, so a later sndMixerLock does nothing instead of
        // entering a lock that is gone.
        sndState->mixer = nullptr;
        sndLockFree(mixer->lock);
        mixer->lock = nullptr;
        if (mixer->close != nullptr) {
            mixer->close();
        }
        sndMemFree(nullptr, mixer->mixBuffer);
        mixer->mixBuffer = nullptr;
        mixer->alignedMixBuffer = nullptr;
    }
    // A zero length makes the next sndSoftwareInit work the block out afresh, since the mix rate
    // may differ by then.
    sndState->blockLength = 0;
}
