// The floating-point mixing kernel. A channel is mixed in passes: each pass runs up to the next
// loop boundary or the end of a volume ramp, whichever comes first, so the inner loops carry no
// tests but the frame count.
#include "sound/mixer_fpui.h"

#include "sound/sound_software.h"

#include <cmath>
#include <cstring>

// Adds playing channels into an interleaved stereo float buffer and turns the result into packed
// 16-bit frames. fpuInit must come first, since 8-bit samples are read through its table and the
// ramp length follows its mix rate. For each block fpuClear zeroes the buffer, fpuMix adds the
// channels to it and fpuClipCopy rounds and clamps the sums. Position, direction and ramp state
// are kept in the channel between calls, so a voice goes on in the next block where it stopped.
const float* fpuTable8 = nullptr;

namespace {

float* table8Allocation = nullptr;
// Length of a volume ramp in output frames and its reciprocal; fpuInit replaces both together, and
// they must stay in step for a ramp to arrive at its target.
int rampFrames = 64;
float rampReciprocal = 1.0f / 64.0f;

// One frame in the 32.32 fixed-point form used for positions and steps: frame index in the high
// half, fraction in the low half.
const uint64_t oneSample = uint64_t(1) << 32;

// Running volumes of one pass, in output units per sample unit.
struct Gains {
    float left;
    float right;
    float leftStep;
    float rightStep;
};

inline float sampleValue(const int16_t* data, uint32_t index) {
    return static_cast<float>(data[index]);
}

// The raw byte is the table index, so byte 128 gives -32768 and 8-bit data reaches the mixer on
// the 16-bit scale. The table must exist by then.
inline float sampleValue(const uint8_t* data, uint32_t index) {
    return fpuTable8[data[index]];
}

// One pass of `frames` output frames. Sample is int16_t or uint8_t; Channels 1 or 2; Ramp whether
// the gains move per frame.
template <typename Sample, int Channels, bool Ramp>
uint64_t mixPass(float* out, const Sample* data, uint64_t position, int64_t delta, int frames,
                 Gains& gains) {
    float left = gains.left;
    float right = gains.right;
    const float scale = 1.0f / 4294967296.0f;
    for (int i = 0; i < frames; ++i) {
        uint32_t p = static_cast<uint32_t>(position >> 32);
        // The low half scaled to 0..1. The conversion to float can round the largest fractions up
        // to exactly 1.0, which just yields the next frame's value.
        float f = static_cast<float>(static_cast<uint32_t>(position)) * scale;
        if (Channels == 1) {
            float a = sampleValue(data, p);
            // Linear interpolation reads the frame after p, so at the last frame of a sample one
            // more frame must be readable behind it.
            float b = sampleValue(data, p + 1);
            float s = a + f * (b - a);
            out[0] += s * left;
            out[1] += s * right;
        } else {
            float al = sampleValue(data, 2 * p);
            float bl = sampleValue(data, 2 * p + 2);
            float ar = sampleValue(data, 2 * p + 1);
            float br = sampleValue(data, 2 * p + 3);
            out[0] += (al + f * (bl - al)) * left;
            out[1] += (ar + f * (br - ar)) * right;
        }
        out += 2;
        if (Ramp) {
            left += gains.leftStep;
            right += gains.rightStep;
        }
        // A negative delta works through unsigned wraparound: adding 2^64 - step is the same as
        // subtracting step.
        position += static_cast<uint64_t>(delta);
    }
    gains.left = left;
    gains.right = right;
    return position;
}

// Turns the run-time ramp flag into a template argument, so the frame loop is compiled with or
// without the gain steps.
template <typename Sample, int Channels>
uint64_t mixPassFor(bool ramp, float* out, const Sample* data, uint64_t position, int64_t delta,
                    int frames, Gains& gains) {
    return ramp ? mixPass<Sample, Channels, true>(out, data, position, delta, frames, gains)
                : mixPass<Sample, Channels, false>(out, data, position, delta, frames, gains);
}

uint64_t dispatchPass(uint32_t mode, bool ramp, float* out, const uint8_t* data, uint64_t position,
                      int64_t delta, int frames, Gains& gains) {
    bool sixteen = (mode & SND_16BITS) != 0;
    bool stereo = (mode & SND_STEREO) != 0;
    if (sixteen) {
        const int16_t* d = reinterpret_cast<const int16_t*>(data);
        return stereo ? mixPassFor<int16_t, 2>(ramp, out, d, position, delta, frames, gains)
                      : mixPassFor<int16_t, 1>(ramp, out, d, position, delta, frames, gains);
    }
    return stereo ? mixPassFor<uint8_t, 2>(ramp, out, data, position, delta, frames, gains)
                  : mixPassFor<uint8_t, 1>(ramp, out, data, position, delta, frames, gains);
}

// Output frames until the position reaches the boundary: forward, the first frame at or past it;
// backward, the first frame below it.
uint64_t framesToBoundary(uint64_t position, uint64_t boundary, uint64_t step, bool forward) {
    if (step == 0) {
        step = (uint64_t(256) << 32) / 44100; // a standing voice still reaches its end in time
    }
    if (forward) {
        if (position >= boundary) {
            return 0;
        }
        // Rounded up: from 7.5 to a boundary of 10 with step 1 gives 3 frames (7.5, 8.5, 9.5),
        // after which the position is 10.5.
        return (boundary - position + step - 1) / step;
    }
    if (position < boundary) {
        return 0;
    }
    // The frame exactly on the boundary still plays, hence the + 1: from 2.5 down to 0 with step 1
    // gives 3 frames (2.5, 1.5, 0.5), leaving -0.5.
    return (position - boundary) / step + 1;
}

// Brings a position that left a ping-pong loop back inside it, turning the direction at each
// reflection. Whole round trips (twice the loop length) are taken off first, so that a short loop
// with a large step cannot reflect for ever.
void reflect(uint64_t& position, int& direction, uint64_t loopStart, uint64_t loopEnd) {
    const int64_t start = static_cast<int64_t>(loopStart);
    const int64_t end = static_cast<int64_t>(loopEnd);
    const int64_t period = 2 * (end - start);
    int64_t p = static_cast<int64_t>(position);
    for (int turns = 0; turns < 4; ++turns) {
        if (direction == 1 && p >= end) {
            // The extra frame taken off keeps the result below the exclusive end. In a loop from 0
            // to 4, position 5 becomes 4 - 1 - 1 = 2 and 13 becomes 4 - 1 - (9 % 8) = 2. Position
            // 10 becomes -3, which the next turn reflects to 3, going forward again.
            p = end - static_cast<int64_t>(oneSample) - (p - end) % period;
            direction = 2;
        } else if (direction == 2 && p < start) {
            p = start + (start - p) % period;
            direction = 1;
        } else {
            break;
        }
    }
    // Whatever is left over (a loop shorter than a sample's fraction) lands inside the loop.
    if (p < start) {
        p = start;
    }
    if (p >= end) {
        p = end - 1;
    }
    position = static_cast<uint64_t>(p);
}

// Mixes one channel into the buffer pass by pass. Each round finds the boundary, settles the ramp,
// mixes, stores the ramp and then wraps, reflects or ends the voice. A pass may be 0 frames long
// when the position is already beyond its boundary; the wrap then brings it back inside before the
// next round.
void mixChannel(float* buffer, sndChannel* channel, int frames) {
    sndSample* sample = channel->currentSample;
    const uint8_t* data = channel->sampleData;
    if (data == nullptr) {
        return;
    }
    uint32_t mode = sample->mode;
    uint64_t position = (uint64_t(channel->samplePosition) << 32) | channel->positionFraction;
    uint64_t step = (uint64_t(channel->stepInteger) << 32) | channel->stepFraction;
    // 2 means backward; any other stored value is taken as forward.
    int direction = channel->direction == 2 ? 2 : 1;
    uint32_t loopMode = mode & (SND_LOOP_NORMAL | SND_LOOP_BIDI);
    if (sample->loopLength == 0 ||
        uint64_t(sample->loopStart) + sample->loopLength > uint64_t(sample->length)) {
        loopMode = 0; // no usable loop: play once
    }
    const uint64_t loopStart = uint64_t(sample->loopStart) << 32;
    const uint64_t loopEnd = (uint64_t(sample->loopStart) + sample->loopLength) << 32;
    const uint64_t sampleEnd = uint64_t(sample->length) << 32;
    const bool surround = (channel->flags & SND_CHANNEL_SURROUND) != 0;

    int left = frames;
    float* out = buffer;
    while (left > 0) {
        // The boundary ahead and the frames until it.
        bool forward = direction == 1;
        uint64_t boundary;
        if (forward) {
            // A position already past the loop end plays on to the end of the sample, and the
            // boundary handling below then brings it into the loop.
            boundary = (loopMode != 0 && position < loopEnd) ? loopEnd : sampleEnd;
        } else {
            boundary = loopMode != 0 ? loopStart : 0;
        }
        uint64_t untilBoundary = framesToBoundary(position, boundary, step, forward);
        int pass = left;
        bool atBoundary = false;
        // Equality counts as reaching the boundary, so a voice that gets there with the last frame
        // of the block is wrapped or ended now and not left outside for the next call.
        if (untilBoundary <= static_cast<uint64_t>(left)) {
            pass = static_cast<int>(untilBoundary);
            atBoundary = true;
        }

        // The volume ramp: continue it while the targets stand, else start one towards the new
        // volumes.
        if (!(channel->rampSamplesLeft > 0 && channel->leftVolume == channel->rampTargetLeft &&
              channel->rightVolume == channel->rampTargetRight)) {
            // A target that changes in mid-ramp starts a new full-length ramp from the volume
            // reached so far, so the gain does not jump.
            channel->rampTargetLeft = channel->leftVolume;
            channel->rampTargetRight = channel->rightVolume;
            channel->rampIncrementLeft = 0.0f;
            channel->rampIncrementRight = 0.0f;
            channel->rampSamplesLeft = 0;
            int currentLeft = channel->rampLeft >> 8;
            int currentRight = channel->rampRight >> 8;
            if (channel->leftVolume != currentLeft) {
                // Gain change per output frame, with volume 255 as gain 1. From 100 to 200 over
                // 128 frames it is 100 / 255 / 128, about 0.00306.
                channel->rampIncrementLeft =
                    static_cast<float>(channel->leftVolume - currentLeft) / 255.0f * rampReciprocal;
                channel->rampSamplesLeft = rampFrames;
            }
            if (channel->rightVolume != currentRight) {
                channel->rampIncrementRight =
                    static_cast<float>(channel->rightVolume - currentRight) / 255.0f *
                    rampReciprocal;
                channel->rampSamplesLeft = rampFrames;
            }
            // Both sides already at their volume: no ramp is needed, and any fraction left in the
            // running values is dropped.
            if (channel->rampSamplesLeft == 0) {
                channel->rampLeft = channel->leftVolume << 8;
                channel->rampRight = channel->rightVolume << 8;
            }
        }
        bool ramping = channel->rampSamplesLeft > 0;
        if (ramping && channel->rampSamplesLeft < pass) {
            pass = channel->rampSamplesLeft;
            // The ramp ends before the boundary, so this pass must not wrap or end the voice; the
            // next round works out the boundary again.
            atBoundary = false;
        }

        Gains gains;
        // The running volume has 8 fraction bits, so full volume is 255 * 256 = 65280 and gives a
        // gain of 1.0.
        gains.left = static_cast<float>(channel->rampLeft) / (256.0f * 255.0f);
        gains.right = static_cast<float>(channel->rampRight) / (256.0f * 255.0f);
        gains.leftStep = channel->rampIncrementLeft;
        gains.rightStep = channel->rampIncrementRight;
        // Surround plays the left side in opposite phase. The sign lives only in the gains; it is
        // taken out again before the running volume is stored, or it would flip with each pass.
        if (surround) {
            gains.left = -gains.left;
            gains.leftStep = -gains.leftStep;
        }
        int64_t delta = forward ? static_cast<int64_t>(step) : -static_cast<int64_t>(step);
        if (!ramping && gains.left == 0.0f && gains.right == 0.0f) {
            position += static_cast<uint64_t>(delta * pass); // silent: only the position moves
        } else {
            position = dispatchPass(mode, ramping, out, data, position, delta, pass, gains);
        }
        out += 2 * pass;
        left -= pass;

        if (ramping) {
            channel->rampSamplesLeft -= pass;
            if (channel->rampSamplesLeft <= 0) {
                channel->rampSamplesLeft = 0;
                channel->rampIncrementLeft = 0.0f;
                channel->rampIncrementRight = 0.0f;
                // The finished ramp is set to its exact target, which removes the rounding
                // gathered on the way.
                channel->rampLeft = channel->rampTargetLeft << 8;
                channel->rampRight = channel->rampTargetRight << 8;
            } else {
                float l = surround ? -gains.left : gains.left;
                channel->rampLeft = static_cast<int>(std::lround(l * 256.0f * 255.0f));
                channel->rampRight = static_cast<int>(std::lround(gains.right * 256.0f * 255.0f));
            }
        }

        if (!atBoundary) {
            continue;
        }
        if (loopMode == 0) {
            // The end of an unlooped sample frees the channel: fpuMix skips channels without a
            // current sample. The rest of the block gets nothing from this voice.
            channel->currentSample = nullptr;
            position = 0;
            break;
        }
        if (loopMode & SND_LOOP_NORMAL) {
            uint64_t length = loopEnd - loopStart;
            if (forward) {
                if (position >= loopEnd) {
                    // Keeps the overshoot so that the pitch holds across the seam; the remainder
                    // covers steps longer than the loop. In a loop from 2 to 6, position 7.5
                    // becomes 3.5 and 11 becomes 3.
                    position = loopStart + (position - loopEnd) % length;
                }
            } else if (static_cast<int64_t>(position) < static_cast<int64_t>(loopStart)) {
                // A normal loop played backward wraps from its start to its end (the position
                // may have run below zero: it is read signed).
                uint64_t under = static_cast<uint64_t>(static_cast<int64_t>(loopStart) -
                                                       static_cast<int64_t>(position)) %
                                 length;
                // In a loop from 0 to 4, position -1 becomes 3. A remainder of 0 must not give
                // loopEnd, which lies outside the loop.
                position = under == 0 ? loopStart : loopEnd - under;
            }
        } else {
            reflect(position, direction, loopStart, loopEnd);
        }
    }
    channel->samplePosition = static_cast<uint32_t>(position >> 32);
    channel->positionFraction = static_cast<uint32_t>(position);
    channel->direction = direction;
}

} // namespace

// May be called again after a change of mix rate: the table is kept and the ramp length is worked
// out anew. It reads sndState, which must be set up before.
bool fpuInit() {
    if (table8Allocation == nullptr) {
        table8Allocation = static_cast<float*>(
            sndMemAlloc(nullptr, 256 * sizeof(float) + 16, "src\\mixer_fpui", 65));
        if (table8Allocation == nullptr) {
            sndSetError(SND_ERR_MEMORY);
            return false;
        }
        for (int i = 0; i < 256; ++i) {
            // Stored sample bytes are signed: 0..127 up to 32767, 128..255 from -32768.
            table8Allocation[i] =
                i < 128 ? static_cast<float>(i) * 258.00787f : static_cast<float>(i - 256) * 256.0f;
        }
        fpuTable8 = table8Allocation;
    }
    // Keeps the ramp near 2.9 ms at any rate: 128 frames at 44100 Hz, 139 at 48000. Rates below
    // 345 Hz would give 0, so the minimum of 1 protects the division.
    rampFrames = sndState->mixRate * 128 / 44100;
    if (rampFrames < 1) {
        rampFrames = 1;
    }
    rampReciprocal = 1.0f / static_cast<float>(rampFrames);
    return true;
}

// Clearing both pointers lets a later fpuInit build the table again; until then 8-bit samples
// cannot be mixed.
void fpuClose() {
    sndMemFree(nullptr, table8Allocation);
    table8Allocation = nullptr;
    fpuTable8 = nullptr;
}

// Needed before each block because mixing adds to what the buffer holds; all-zero bytes are 0.0f.
void fpuClear(void* buffer, int frames) {
    std::memset(buffer, 0, static_cast<size_t>(frames) * 2 * sizeof(float));
}

void fpuMix(void* buffer, sndChannelRing* list, int frames) {
    float* out = static_cast<float*>(buffer);
    for (sndChannelRing* link = list->next; link != list;) {
        // The cast relies on the ring link being at the very start of the channel.
        sndChannel* channel = reinterpret_cast<sndChannel*>(link);
        // Advanced before the skip below, since the loop header has no step of its own and a
        // skipped channel would otherwise be visited for ever.
        link = link->next;
        if (channel->currentSample == nullptr || (channel->flags & SND_CHANNEL_PAUSED) != 0) {
            continue;
        }
        mixChannel(out, channel, frames);
    }
}

void fpuClipCopy(void* destination, const void* source, int frames) {
    const float* in = static_cast<const float*>(source);
    uint32_t* out = static_cast<uint32_t*>(destination);
    for (int i = 0; i < frames; ++i) {
        int32_t side[2];
        for (int c = 0; c < 2; ++c) {
            float v = in[2 * i + c];
            // Clamped first, so that the rounding (to nearest, ties to even) cannot overflow.
            if (!(v > -32768.0f)) {
                v = -32768.0f;
            } else if (v > 32767.0f) {
                v = 32767.0f;
            }
            side[c] = static_cast<int32_t>(std::lrint(static_cast<double>(v)));
        }
        // Right goes in the high half, left in the low. The 16-bit casts stop a negative left
        // value from spreading its sign into the right half: left -1 and right 2 give 0x0002FFFF.
        out[i] = (static_cast<uint32_t>(static_cast<uint16_t>(side[1])) << 16) |
                 static_cast<uint16_t>(side[0]);
    }
}
