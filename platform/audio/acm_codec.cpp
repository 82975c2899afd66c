// The decoders behind the audio compression calls (see acm_codec.h).
#include "platform/audio/acm_codec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace acm {

namespace {

// Builds the value from single bytes, so the source needs no alignment and the result doesn't
// depend on the host's byte order.
uint16_t read16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
// The cast carries the top bit over as the sign: bytes FF FF give -1.
int16_t readSigned16(const uint8_t* p) {
    return int16_t(read16(p));
}
// The bytes are widened to unsigned before shifting, because a top byte of 0x80 or more moved up
// by 24 would not fit a signed int.
uint32_t read32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Takes 64 bits so that callers can pass a sum that has already left the 16-bit range: 40000 comes
// back as 32767.
int16_t clip16(int64_t value) {
    return int16_t(std::min<int64_t>(32767, std::max<int64_t>(-32768, value)));
}

// IMA ADPCM quantiser steps and index changes.
const int16_t imaSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by the whole nibble. The two halves are equal because bit 3 is only the sign: small
// magnitudes lower the step index by one, large ones raise it by up to 8.
const int8_t imaIndexChanges[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// MS ADPCM step adaptation and the seven standard predictor pairs.
const int msAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                              768, 614, 512, 409, 307, 230, 230, 230};
const int16_t msStandardCoefficients[14] = {256, 0,   512, -256, 0,    0,   192,
                                            64,  240, 0,   460,  -208, 392, -232};
// Keeps the step (and so every product with it) far inside 32 bits on hostile data.
const int msStepLimit = std::numeric_limits<int>::max() / 768;

// Running state of one channel inside a block. The predictor stays within 16 bits and the index
// within 0 to 88, the bounds of imaSteps.
struct ImaChannel {
    int predictor;
    int index;
};

// Adds up an eighth of the step plus the whole, half and quarter step chosen by bits 2, 1 and 0,
// then applies bit 3 as the sign. With index 8 (step 16), nibble 5 gives 2 + 16 + 4 = 22, so the
// predictor rises by 22 and the index moves to 12.
int16_t imaNibble(ImaChannel& state, int nibble) {
    const int step = imaSteps[state.index];
    int difference = step >> 3;
    if (nibble & 4) {
        difference += step;
    }
    if (nibble & 2) {
        difference += step >> 1;
    }
    if (nibble & 1) {
        difference += step >> 2;
    }
    state.predictor =
        clip16(nibble & 8 ? state.predictor - difference : state.predictor + difference);
    // Without the clamp, a run of large or small nibbles would carry the next lookup outside
    // imaSteps.
    state.index = std::min(88, std::max(0, state.index + imaIndexChanges[nibble]));
    return int16_t(state.predictor);
}

// The linear predictor of one channel: sample1 is the latest output and sample2 the one before it.
// The coefficients are fixed for a block, while the step changes with each nibble.
struct MsChannel {
    int coefficient1;
    int coefficient2;
    int step;
    int sample1;
    int sample2;
};

// Predicts from the last two samples with coefficients scaled by 256, then adds the signed nibble
// times the step. With coefficients 256 and 0, sample1 100 and step 16, nibble 3 gives 100 + 48 =
// 148, and nibble 13 (-3) gives 52.
int16_t msNibble(MsChannel& state, int nibble) {
    const int prediction =
        (state.sample1 * state.coefficient1 + state.sample2 * state.coefficient2) >> 8;
    const int signedNibble = nibble & 8 ? nibble - 16 : nibble;
    const int16_t sample = clip16(int64_t(prediction) + int64_t(signedNibble) * state.step);
    // The older sample has to take the previous value before sample1 is overwritten.
    state.sample2 = state.sample1;
    state.sample1 = sample;
    // The floor of 16 keeps the step from fading to zero, where nibbles would stop having an
    // effect. It also lifts a zero or negative step read from a block header after the first
    // nibble.
    state.step = std::min(msStepLimit, std::max(16, (msAdaptation[nibble] * state.step) >> 8));
    return sample;
}

} // namespace

// The byte is stored inverted. The bias 0x84 supplies the implied leading bit before the segment
// shift and is taken off afterwards: 0xFF decodes to 0, and 0x00 to 132 - 32256 = -32124.
int16_t muLawToLinear(uint8_t value) {
    const int u = ~value & 0xFF;
    int magnitude = (((u & 0x0F) << 3) + 0x84) << ((u & 0x70) >> 4);
    return int16_t(u & 0x80 ? 0x84 - magnitude : magnitude - 0x84);
}

// Undoes the 0x55 bit toggling, after which a set top bit means positive. Segment 0 is linear; the
// others add an implied leading bit and half a step before shifting. So 0xD5 gives 8, 0x55 gives
// -8 and 0xAA gives 32256.
int16_t aLawToLinear(uint8_t value) {
    const int a = value ^ 0x55;
    int magnitude = (a & 0x0F) << 4;
    const int segment = (a & 0x70) >> 4;
    if (segment == 0) {
        magnitude += 8;
    } else {
        magnitude = (magnitude + 0x108) << (segment - 1);
    }
    return int16_t(a & 0x80 ? magnitude : -magnitude);
}

// Works on a local codec and moves it out only at the end, so a refused format leaves the caller's
// object untouched. The checks here are what the decoding methods rely on; they don't test the
// values again.
bool Codec::describe(const WAVEFORMATEX* format, Codec* codec) {
    if (!format || !codec) {
        return false;
    }
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(format);
    unsigned tag = format->wFormatTag;
    unsigned bits = format->wBitsPerSample;
    if (tag == WAVE_FORMAT_EXTENSIBLE) {
        // The 22 extra bytes reach offset 40, so the sub-format identifier at offset 24 lies
        // inside the record.
        if (format->cbSize < 22) {
            return false;
        }
        tag = read16(bytes + 24); // the first 16 bits of the sub-format identifier
    }
    Codec c;
    c.m_channels = format->nChannels;
    c.m_rate = format->nSamplesPerSec;
    const uint32_t align = format->nBlockAlign;
    // Eight channels is also the size of the state array in decodeIma. A zero alignment would
    // become a zero divisor in plan.
    if (c.m_channels < 1 || c.m_channels > 8 || c.m_rate == 0 || align == 0) {
        return false;
    }
    const uint32_t ch = uint32_t(c.m_channels);
    switch (tag) {
    case WAVE_FORMAT_PCM:
    case WAVE_FORMAT_IEEE_FLOAT: {
        c.m_kind = tag == WAVE_FORMAT_PCM ? Pcm : Float;
        if (align % ch != 0) {
            return false;
        }
        // The sample width comes from the block alignment, not the bit count, so 20-bit samples in
        // 3-byte containers are accepted and read as whole 24-bit values.
        c.m_containerBytes = int(align / ch);
        const bool fits = tag == WAVE_FORMAT_PCM
                              ? c.m_containerBytes >= 1 && c.m_containerBytes <= 4 && bits >= 1 &&
                                    bits <= unsigned(c.m_containerBytes) * 8
                              : (c.m_containerBytes == 4 || c.m_containerBytes == 8) &&
                                    bits == unsigned(c.m_containerBytes) * 8;
        if (!fits) {
            return false;
        }
        c.m_unitBytes = align;
        c.m_framesPerUnit = 1;
        break;
    }
    case WAVE_FORMAT_MULAW:
    case WAVE_FORMAT_ALAW:
        if (align != ch || bits != 8) {
            return false;
        }
        c.m_kind = tag == WAVE_FORMAT_MULAW ? MuLaw : ALaw;
        c.m_containerBytes = 1;
        c.m_unitBytes = align;
        c.m_framesPerUnit = 1;
        break;
    case WAVE_FORMAT_IMA_ADPCM:
        // A header of 4 bytes per channel (one sample), then 4-byte groups of 8 samples per
        // channel in turn.
        if (bits != 4 || align <= 4 * ch || (align - 4 * ch) % (4 * ch) != 0) {
            return false;
        }
        c.m_kind = ImaAdpcm;
        c.m_unitBytes = align;
        // The header holds one sample per channel and each data byte two. A mono block of 256
        // bytes gives 252 * 2 + 1 = 505 frames, as does a stereo block of 512.
        c.m_framesPerUnit = (align - 4 * ch) * 2 / ch + 1;
        break;
    case WAVE_FORMAT_ADPCM: {
        // A header of 7 bytes per channel (two samples), then one nibble per sample.
        if (bits != 4 || c.m_channels > 2 || align < 7 * ch) {
            return false;
        }
        c.m_kind = MsAdpcm;
        c.m_unitBytes = align;
        // A mono block of 256 bytes gives 249 * 2 + 2 = 500 frames.
        c.m_framesPerUnit = (align - 7 * ch) * 2 / ch + 2;
        // Only the direct tag has its coefficient count at byte 20 and the pairs from byte 22. In
        // the extensible form those bytes hold other fields, so the standard table is used.
        if (format->wFormatTag == WAVE_FORMAT_ADPCM && format->cbSize >= 4) {
            const unsigned count = read16(bytes + 20);
            // The size test bounds the loop below: seven pairs need 4 + 28 = 32 extra bytes.
            // Refusing an empty table guarantees the first pair that decodeMs falls back on.
            if (count == 0 || format->cbSize < 4 + 4 * count) {
                return false;
            }
            for (unsigned i = 0; i < count * 2; ++i) {
                c.m_coefficients.push_back(readSigned16(bytes + 22 + 2 * i));
            }
        } else {
            c.m_coefficients.assign(std::begin(msStandardCoefficients),
                                    std::end(msStandardCoefficients));
        }
        break;
    }
    default:
        return false;
    }
    *codec = std::move(c);
    return true;
}

// Frames obtainable from a cut-off block, or 0 when even its header is incomplete. IMA counts
// whole groups only: 13 mono bytes give 1 + 2 * 8 = 17 frames, and the last byte is dropped. Ten
// mono MS bytes give 2 + 6 = 8.
uint64_t Codec::partialFrames(uint32_t bytes) const {
    const uint32_t ch = uint32_t(m_channels);
    switch (m_kind) {
    case ImaAdpcm:
        return bytes < 4 * ch ? 0 : 1 + uint64_t((bytes - 4 * ch) / (4 * ch)) * 8;
    case MsAdpcm:
        return bytes < 7 * ch ? 0 : 2 + uint64_t(bytes - 7 * ch) * 2 / ch;
    default:
        return 0; // a sample format has no partial frame
    }
}

// Takes as many whole units as both source and room allow. For mono IMA with 256-byte units of 505
// frames, 600 source bytes and room for 2000 frames give two units plus 169 frames from the 88
// bytes left, 1179 in all. With room for 1100 the partial unit is left out, and 512 bytes and 1010
// frames are reported.
Codec::Plan Codec::plan(uint32_t sourceBytes, uint64_t capacityFrames) const {
    Plan result;
    // A codec that describe has not filled yields an empty plan instead of a division by zero.
    if (m_unitBytes == 0) {
        return result;
    }
    const uint64_t units =
        std::min<uint64_t>(sourceBytes / m_unitBytes, capacityFrames / m_framesPerUnit);
    result.wholeUnits = uint32_t(units);
    result.sourceBytes = uint32_t(units * m_unitBytes);
    result.frames = units * m_framesPerUnit;
    // If the room was the limit, the remainder still contains a whole unit and must not be treated
    // as a partial one.
    if (units == sourceBytes / m_unitBytes) {
        const uint32_t rest = sourceBytes - result.sourceBytes;
        const uint64_t frames = partialFrames(rest);
        if (frames > 0 && result.frames + frames <= capacityFrames) {
            // The whole remainder counts as used, including bytes too few to form a group, so a
            // caller advancing by the used count doesn't meet them again.
            result.partialBytes = rest;
            result.sourceBytes += rest;
            result.frames += frames;
        }
    }
    return result;
}

uint32_t Codec::sourceBytesFor(uint64_t capacityFrames) const {
    if (m_framesPerUnit == 0) {
        return 0;
    }
    // Divides first to round down to whole units. The cap is the largest multiple of the unit that
    // fits 32 bits, so the result never ends inside a unit.
    const uint64_t bytes = capacityFrames / m_framesPerUnit * m_unitBytes;
    return uint32_t(std::min<uint64_t>(bytes, std::numeric_limits<uint32_t>::max() / m_unitBytes *
                                                  uint64_t(m_unitBytes)));
}

// Does no bounds checks of its own: the source must hold plan.sourceBytes and the output
// plan.frames times the channel count, with a plan made by this same codec.
void Codec::decode(const uint8_t* source, const Plan& plan, int16_t* output) const {
    for (uint32_t unit = 0; unit < plan.wholeUnits; ++unit) {
        decodeUnit(source, m_framesPerUnit, output);
        source += m_unitBytes;
        output += size_t(m_framesPerUnit) * size_t(m_channels);
    }
    if (plan.partialBytes > 0) {
        decodeUnit(source, partialFrames(plan.partialBytes), output);
    }
}

// The frame count matters only to the ADPCM kinds; in the sample formats a unit is a single frame.
void Codec::decodeUnit(const uint8_t* source, uint64_t frames, int16_t* output) const {
    const size_t samples = size_t(m_channels);
    switch (m_kind) {
    case Pcm:
        // Round to nearest and clip; 8-bit data is unsigned, wider data signed and little-endian.
        for (size_t i = 0; i < samples; ++i) {
            const uint8_t* p = source + i * size_t(m_containerBytes);
            switch (m_containerBytes) {
            case 1:
                // Centres on 128: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
                output[i] = int16_t((p[0] - 128) * 256);
                break;
            case 2:
                output[i] = readSigned16(p);
                break;
            case 3: {
                // The three bytes go into the top of the word so that the shift back down spreads
                // the sign bit.
                const int32_t value =
                    int32_t(uint32_t(p[0] << 8) | uint32_t(p[1] << 16) | (uint32_t(p[2]) << 24)) >>
                    8;
                // Adding half of 256 rounds to nearest. The largest input, 8388607, rounds up to
                // 32768, which is why the clip is needed.
                output[i] = clip16((int64_t(value) + 128) >> 8);
                break;
            }
            default:
                output[i] = clip16((int64_t(int32_t(read32(p))) + 32768) >> 16);
                break;
            }
        }
        break;
    case Float:
        for (size_t i = 0; i < samples; ++i) {
            double value;
            if (m_containerBytes == 4) {
                float f;
                // Copied rather than read through a pointer because the source may not be aligned
                // for a float.
                std::memcpy(&f, source + i * 4, 4);
                value = f;
            } else {
                std::memcpy(&value, source + i * 8, 8);
            }
            // NaN fails both range comparisons below and would reach the integer conversion, which
            // is undefined for it. Infinities are caught by those comparisons.
            if (std::isnan(value)) {
                value = 0.0;
            }
            const double scaled = std::floor(value * 32768.0 + 0.5);
            output[i] = scaled >= 32767.0 ? 32767 : scaled <= -32768.0 ? -32768 : int16_t(scaled);
        }
        break;
    case MuLaw:
        for (size_t i = 0; i < samples; ++i) {
            output[i] = muLawToLinear(source[i]);
        }
        break;
    case ALaw:
        for (size_t i = 0; i < samples; ++i) {
            output[i] = aLawToLinear(source[i]);
        }
        break;
    case ImaAdpcm:
        decodeIma(source, frames, output);
        break;
    case MsAdpcm:
        decodeMs(source, frames, output);
        break;
    }
}

// Each block starts from its own header, so nothing carries over from the block before and blocks
// can be decoded in any order.
void Codec::decodeIma(const uint8_t* block, uint64_t frames, int16_t* output) const {
    const int ch = m_channels;
    ImaChannel state[8];
    for (int c = 0; c < ch; ++c) {
        state[c].predictor = readSigned16(block + 4 * c);
        // The header byte can be as high as 255, far past the end of imaSteps.
        state[c].index = std::min(88, int(block[4 * c + 2]));
        output[c] = int16_t(state[c].predictor);
    }
    // Each channel's 4-byte group holds 8 samples, low nibble first; groups alternate by channel.
    const uint8_t* data = block + 4 * ch;
    // Exact for both callers' counts, since a full and a partial block alike have one header frame
    // plus a multiple of 8.
    const uint64_t groups = (frames - 1) / 8;
    for (uint64_t g = 0; g < groups; ++g) {
        for (int c = 0; c < ch; ++c) {
            const uint8_t* group = data + (g * size_t(ch) + size_t(c)) * 4;
            // Skips the header frame and the groups already written. In stereo, group 1 of channel
            // 1 starts at sample 9 * 2 + 1 = 19 and then advances by two.
            int16_t* out = output + (1 + g * 8) * size_t(ch) + size_t(c);
            for (int i = 0; i < 4; ++i) {
                out[(2 * i) * size_t(ch)] = imaNibble(state[c], group[i] & 0x0F);
                out[(2 * i + 1) * size_t(ch)] = imaNibble(state[c], group[i] >> 4);
            }
        }
    }
}

// The header stores its fields grouped by kind, not by channel. In stereo the predictor bytes
// start at 0, the steps at 2, the newer samples at 6, the older ones at 10 and the nibbles at 14.
void Codec::decodeMs(const uint8_t* block, uint64_t frames, int16_t* output) const {
    const int ch = m_channels;
    MsChannel state[2];
    const int pairs = int(m_coefficients.size() / 2);
    for (int c = 0; c < ch; ++c) {
        // A predictor index past the table uses the first pair, as common decoders do.
        int predictor = block[c];
        if (predictor >= pairs) {
            predictor = 0;
        }
        state[c].coefficient1 = m_coefficients[2 * predictor];
        state[c].coefficient2 = m_coefficients[2 * predictor + 1];
        state[c].step = readSigned16(block + ch + 2 * c);
        state[c].sample1 = readSigned16(block + 3 * ch + 2 * c);
        state[c].sample2 = readSigned16(block + 5 * ch + 2 * c);
        // The older sample is played first, so sample2 fills frame 0 and sample1 frame 1.
        output[c] = int16_t(state[c].sample2);
        output[ch + c] = int16_t(state[c].sample1);
    }
    // Nibbles high first; in stereo the high nibble is the left sample and the low the right.
    const uint8_t* data = block + 7 * ch;
    const uint64_t nibbles = (frames - 2) * uint64_t(ch);
    int16_t* out = output + 2 * ch;
    for (uint64_t n = 0; n < nibbles; ++n) {
        const uint8_t byte = data[n / 2];
        const int nibble = n % 2 == 0 ? byte >> 4 : byte & 0x0F;
        // Nibbles and interleaved output samples share the same order, so one counter selects the
        // byte, the channel and the output position.
        out[n] = msNibble(state[n % uint64_t(ch)], nibble);
    }
}

} // namespace acm
