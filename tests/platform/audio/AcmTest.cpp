// The audio compression calls: formats they take and refuse, the size answer matching what a
// conversion produces (partial blocks and short destinations included), sample rounding and
// clipping, hostile ADPCM data, and the header and handle rules.
#include "platform/audio/acm.h"
#include "platform/audio/acm_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// A format record with room for extra data, as a reader holds it.
struct Format {
    // Sixty-four bytes hold the largest record built here, the MS ADPCM one: 18 bytes of
    // WAVEFORMATEX and 32 of extra data make 50. The zero fill means that fields a test leaves
    // unset read as 0.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(64, 0);
    // The pointer leads into this object's own vector. A copied Format has a separate buffer, so
    // the pointer must be taken again from the copy.
    WAVEFORMATEX* get() { return reinterpret_cast<WAVEFORMATEX*>(bytes.data()); }
};

// The byte rate is worked out as one block per frame: 24-bit stereo with a block of 6 gives 22050
// * 6 = 132300.
Format makeFormat(WORD tag, WORD channels, WORD blockAlign, WORD bits, WORD cbSize = 0) {
    Format f;
    WAVEFORMATEX* w = f.get();
    w->wFormatTag = tag;
    w->nChannels = channels;
    w->nSamplesPerSec = 22050;
    w->nBlockAlign = blockAlign;
    w->nAvgBytesPerSec = 22050u * blockAlign;
    w->wBitsPerSample = bits;
    w->cbSize = cbSize;
    return f;
}

// The block size comes from the container, not from the valid bits: 24 valid bits in a 32-bit
// container, stereo, take 2 * 32 / 8 = 8 bytes a frame. The 22 extra bytes are what
// WAVEFORMATEXTENSIBLE adds to the 18 of WAVEFORMATEX.
Format extensible(WORD subTag, WORD channels, WORD containerBits, WORD validBits) {
    Format f = makeFormat(WAVE_FORMAT_EXTENSIBLE, channels, WORD(channels * containerBits / 8),
                          containerBits, 22);
    auto* e = reinterpret_cast<WAVEFORMATEXTENSIBLE*>(f.bytes.data());
    e->Samples.wValidBitsPerSample = validBits;
    // Mask 3 is front left plus front right, and mask 4 is front centre for mono.
    e->dwChannelMask = channels == 2 ? 3 : 4;
    // The sub-format identifiers of the wave formats: the tag, then a fixed tail.
    e->SubFormat = GUID{subTag, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
    return f;
}

// Opens a source format towards the PCM format the converter itself suggests and closes the handle
// when it goes out of scope. A test checks opened before relying on the handle: if the suggestion
// is refused, opened keeps MMSYSERR_ERROR and handle stays null.
struct Stream {
    HACMSTREAM handle = nullptr;
    WAVEFORMATEX output{};
    MMRESULT opened = MMSYSERR_ERROR;
    explicit Stream(WAVEFORMATEX* source) {
        // The tag is an input here: ACM_FORMATSUGGESTF_WFORMATTAG makes it a fixed wish, and the
        // call fills in the rest of output, which the open below then uses.
        output.wFormatTag = WAVE_FORMAT_PCM;
        if (acmFormatSuggest(nullptr, source, &output, sizeof(output),
                             ACM_FORMATSUGGESTF_WFORMATTAG) == MMSYSERR_NOERROR) {
            opened = acmStreamOpen(&handle, nullptr, source, &output, nullptr, 0, 0,
                                   ACM_STREAMOPENF_NONREALTIME);
        }
    }
    ~Stream() {
        if (handle) {
            acmStreamClose(handle, 0);
        }
    }
    DWORD size(DWORD sourceBytes) {
        DWORD out = 0;
        EXPECT_EQ(acmStreamSize(handle, sourceBytes, &out, ACM_STREAMSIZEF_SOURCE),
                  MMSYSERR_NOERROR);
        return out;
    }
    // Converts into a destination of the given capacity followed by guard bytes.
    ACMSTREAMHEADER convert(std::vector<uint8_t>& source, DWORD capacity,
                            std::vector<uint8_t>* destination) {
        // The whole buffer is refilled on each call, so one vector can serve several conversions
        // without old results passing for new ones.
        destination->assign(capacity + 64, 0xA5);
        ACMSTREAMHEADER header{};
        header.cbStruct = sizeof(header);
        header.pbSrc = source.data();
        header.cbSrcLength = DWORD(source.size());
        header.pbDst = destination->data();
        // The converter is told of the capacity alone. The 64 guard bytes behind it stay hidden
        // from it, so a change in them shows an overrun.
        header.cbDstLength = capacity;
        // The three calls must come in this order, since converting or unpreparing a header that
        // is not prepared is refused. EXPECT is used because ASSERT needs a function that returns
        // void.
        EXPECT_EQ(acmStreamPrepareHeader(handle, &header, 0), MMSYSERR_NOERROR);
        EXPECT_EQ(acmStreamConvert(handle, &header, 0), MMSYSERR_NOERROR);
        EXPECT_EQ(acmStreamUnprepareHeader(handle, &header, 0), MMSYSERR_NOERROR);
        for (size_t i = capacity; i < destination->size(); ++i) {
            EXPECT_EQ((*destination)[i], 0xA5) << "written past the destination at " << i;
        }
        // The copy still points into the caller's source and destination. The status and the two
        // used lengths are what the tests read from it.
        return header;
    }
};

// A linear congruential generator whose unsigned arithmetic wraps by definition. The same seed
// gives the same bytes, so a failing length can be repeated.
std::vector<uint8_t> noiseBytes(size_t count, uint32_t seed) {
    std::vector<uint8_t> bytes(count);
    for (auto& b : bytes) {
        seed = seed * 1103515245u + 12345u;
        // Bits 16 to 23 are taken because the lowest bits of such a generator repeat after very
        // short periods.
        b = uint8_t(seed >> 16);
    }
    return bytes;
}

Format msAdpcm(WORD channels, WORD blockAlign) {
    // The 32 extra bytes are two 16-bit counts and fourteen 16-bit coefficients: 2 + 2 + 28.
    Format f = makeFormat(WAVE_FORMAT_ADPCM, channels, blockAlign, 4, 32);
    // Seven coefficient pairs laid flat, in units of 1/256, so 256 stands for 1.0. Predictor
    // indexes 0 to 6 are therefore the valid ones.
    const int16_t pairs[14] = {256, 0, 512, -256, 0, 0, 192, 64, 240, 0, 460, -208, 392, -232};
    // A block starts with 7 bytes per channel, which already carry two samples, and every further
    // byte holds two 4-bit codes. Mono with 256 bytes gives 249 * 2 + 2 = 500 frames; stereo with
    // 300 gives 286 * 2 / 2 + 2 = 288.
    const WORD perBlock = WORD((blockAlign - 7 * channels) * 2 / channels + 2);
    const WORD count = 7;
    std::memcpy(&f.bytes[18], &perBlock, 2);
    std::memcpy(&f.bytes[20], &count, 2);
    std::memcpy(&f.bytes[22], pairs, sizeof(pairs));
    return f;
}

TEST(AcmTest, SuggestsSixteenBitPcmAndRefusesCodecsItDoesNotHave) {
    struct Case {
        Format format;
        bool decodable;
    };
    Case cases[] = {
        {makeFormat(WAVE_FORMAT_IMA_ADPCM, 2, 1024, 4, 2), true},
        {msAdpcm(1, 512), true},
        {makeFormat(WAVE_FORMAT_MULAW, 1, 1, 8), true},
        {makeFormat(WAVE_FORMAT_ALAW, 2, 2, 8), true},
        {makeFormat(WAVE_FORMAT_PCM, 2, 6, 24), true},
        {makeFormat(WAVE_FORMAT_IEEE_FLOAT, 1, 4, 32), true},
        {extensible(WAVE_FORMAT_PCM, 2, 32, 24), true},
        {extensible(WAVE_FORMAT_IEEE_FLOAT, 1, 32, 32), true},
        {makeFormat(WAVE_FORMAT_GSM610, 1, 65, 0, 2), false},
        {makeFormat(0x0022, 1, 32, 1, 32), false}, // a speech codec we do not have
        {makeFormat(WAVE_FORMAT_MPEGLAYER3, 2, 1, 0, 12), false},
        {extensible(0x0022, 2, 16, 16), false},
        {makeFormat(WAVE_FORMAT_IMA_ADPCM, 1, 5, 4, 2), false}, // no whole 4-byte group
        {makeFormat(WAVE_FORMAT_PCM, 2, 5, 24), false},         // align not per channel
        {makeFormat(WAVE_FORMAT_IEEE_FLOAT, 1, 2, 16), false},
        {makeFormat(WAVE_FORMAT_MULAW, 0, 1, 8), false},
        {makeFormat(WAVE_FORMAT_ADPCM, 1, 256, 4, 4), false}, // counts 0 coefficient pairs
    };
    for (Case& c : cases) {
        // The tag is added to failure messages. Extensible cases all show the extensible tag, not
        // their sub-format.
        SCOPED_TRACE(c.format.get()->wFormatTag);
        WAVEFORMATEX suggestion{};
        suggestion.wFormatTag = WAVE_FORMAT_PCM;
        MMRESULT suggested = acmFormatSuggest(nullptr, c.format.get(), &suggestion,
                                              sizeof(suggestion), ACM_FORMATSUGGESTF_WFORMATTAG);
        HACMSTREAM stream = nullptr;
        // The open is tried even after a refused suggestion, because both calls have to give the
        // same verdict on a format.
        MMRESULT opened = acmStreamOpen(&stream, nullptr, c.format.get(), &suggestion, nullptr, 0,
                                        0, ACM_STREAMOPENF_NONREALTIME);
        if (c.decodable) {
            EXPECT_EQ(suggested, MMSYSERR_NOERROR);
            EXPECT_EQ(opened, MMSYSERR_NOERROR);
            EXPECT_EQ(unsigned(suggestion.wFormatTag), unsigned(WAVE_FORMAT_PCM));
            EXPECT_EQ(unsigned(suggestion.wBitsPerSample), 16u);
            EXPECT_EQ(unsigned(suggestion.nChannels), unsigned(c.format.get()->nChannels));
            EXPECT_EQ(unsigned(suggestion.nSamplesPerSec), 22050u);
            // The derived fields must fit the 16-bit output and not the source: 24-bit stereo
            // comes in with 6-byte frames and goes out with 4, at 88200 bytes a second.
            EXPECT_EQ(unsigned(suggestion.nBlockAlign), unsigned(suggestion.nChannels * 2));
            EXPECT_EQ(unsigned(suggestion.nAvgBytesPerSec), 22050u * suggestion.nBlockAlign);
            EXPECT_EQ(unsigned(suggestion.cbSize), 0u);
        } else {
            EXPECT_EQ(suggested, ACMERR_NOTPOSSIBLE);
            EXPECT_EQ(opened, ACMERR_NOTPOSSIBLE);
            // A refused open must leave the handle null, and the close below relies on that to
            // skip such cases.
            EXPECT_EQ(stream, nullptr);
        }
        if (stream) {
            EXPECT_EQ(acmStreamClose(stream, 0), MMSYSERR_NOERROR);
        }
    }
}

TEST(AcmTest, OpenRefusesOutputsItCannotProduceAndAsynchronousStreams) {
    Format ima = makeFormat(WAVE_FORMAT_IMA_ADPCM, 1, 256, 4, 2);
    WAVEFORMATEX pcm{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    HACMSTREAM stream = nullptr;
    // A query asks whether the conversion is possible and creates no stream, so a null handle
    // pointer is accepted.
    EXPECT_EQ(
        acmStreamOpen(nullptr, nullptr, ima.get(), &pcm, nullptr, 0, 0, ACM_STREAMOPENF_QUERY),
        MMSYSERR_NOERROR);
    EXPECT_EQ(
        acmStreamOpen(&stream, nullptr, ima.get(), &pcm, nullptr, 0, 0, ACM_STREAMOPENF_ASYNC),
        ACMERR_NOTPOSSIBLE);
    // Each of these outputs is consistent in itself and departs from the accepted one in a single
    // property: sample width, rate or channel count. A refusal can thus be put down to that
    // property.
    WAVEFORMATEX eightBit{WAVE_FORMAT_PCM, 1, 22050, 22050, 1, 8, 0};
    WAVEFORMATEX otherRate{WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};
    WAVEFORMATEX stereo{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
    for (WAVEFORMATEX* output : {&eightBit, &otherRate, &stereo}) {
        EXPECT_EQ(acmStreamOpen(&stream, nullptr, ima.get(), output, nullptr, 0, 0, 0),
                  ACMERR_NOTPOSSIBLE);
        EXPECT_EQ(stream, nullptr);
    }
    // Here the caller fixes the width at 8 bits, and the suggestion must fail rather than quietly
    // answer with 16.
    WAVEFORMATEX fixedBits{};
    fixedBits.wBitsPerSample = 8;
    EXPECT_EQ(acmFormatSuggest(nullptr, ima.get(), &fixedBits, sizeof(fixedBits),
                               ACM_FORMATSUGGESTF_WBITSPERSAMPLE),
              ACMERR_NOTPOSSIBLE);
}

// For every codec and a spread of source lengths (whole blocks, partial blocks, stray bytes),
// the size answer is exactly what a conversion into that much room produces, and a smaller
// destination gets whole blocks only, never a byte past its end.
TEST(AcmTest, SizeAndConversionAgreeForEveryLength) {
    std::vector<Format> formats = {
        makeFormat(WAVE_FORMAT_IMA_ADPCM, 1, 256, 4, 2),
        makeFormat(WAVE_FORMAT_IMA_ADPCM, 2, 264, 4, 2),
        msAdpcm(1, 256),
        msAdpcm(2, 300),
        makeFormat(WAVE_FORMAT_MULAW, 2, 2, 8),
        makeFormat(WAVE_FORMAT_ALAW, 1, 1, 8),
        makeFormat(WAVE_FORMAT_PCM, 2, 6, 24),
        makeFormat(WAVE_FORMAT_PCM, 1, 4, 32),
        makeFormat(WAVE_FORMAT_IEEE_FLOAT, 2, 16, 64),
        extensible(WAVE_FORMAT_PCM, 2, 32, 24),
    };
    for (Format& format : formats) {
        Stream stream(format.get());
        ASSERT_EQ(stream.opened, MMSYSERR_NOERROR);
        const DWORD align = format.get()->nBlockAlign;
        // The lengths are taken from the block size so that they fall on both sides of a boundary.
        // With align + 20, stereo MS ADPCM is left with a 20-byte tail: its 14-byte header and 6
        // bytes of codes. Where the block is 1 byte, align - 1 is 0 and merely repeats a length.
        const DWORD lengths[] = {0,         1,          3,         7,
                                 8,         align - 1,  align,     align + 1,
                                 align + 9, align + 20, 3 * align, 3 * align + 15};
        for (DWORD length : lengths) {
            SCOPED_TRACE(std::to_string(format.get()->wFormatTag) + " length " +
                         std::to_string(length));
            // The seed depends on the length, so the lengths get different noise while every run
            // sees the same.
            std::vector<uint8_t> source = noiseBytes(length, length + 7);
            if (format.get()->wFormatTag == WAVE_FORMAT_IEEE_FLOAT) {
                source.assign(length, 0); // noise would be NaN and infinities
            }
            const DWORD expected = stream.size(length);
            std::vector<uint8_t> destination;
            ACMSTREAMHEADER header = stream.convert(source, expected, &destination);
            EXPECT_EQ(header.cbDstLengthUsed, expected);
            EXPECT_LE(header.cbSrcLengthUsed, length);
            // The status is read after the header was unprepared, so unpreparing must leave the
            // done flag standing.
            EXPECT_NE(header.fdwStatus & ACMSTREAMHEADER_STATUSF_DONE, 0u);
            // With an empty result, expected - 1 would wrap to 4294967295 and announce far more
            // room than the buffer has.
            if (expected > 0) {
                // One frame less room: the trailing part (or last whole unit) is left out.
                header = stream.convert(source, expected - 1, &destination);
                EXPECT_LT(header.cbDstLengthUsed, expected);
                EXPECT_LT(header.cbSrcLengthUsed, length);
                // The part consumed and the part produced must belong together, so that a caller
                // can go on from cbSrcLengthUsed without losing or repeating samples.
                EXPECT_EQ(stream.size(header.cbSrcLengthUsed), header.cbDstLengthUsed);
            }
        }
        // The question the other way round: how much source fits a 10000-byte destination. The
        // answer must be the largest number of whole blocks. Mono IMA with 256-byte blocks yields
        // 505 samples or 1010 bytes a block, so 9 blocks (2304 bytes) give 9090, and a tenth would
        // reach 10100.
        DWORD sourceForRoom = 0;
        ASSERT_EQ(acmStreamSize(stream.handle, 10000, &sourceForRoom, ACM_STREAMSIZEF_DESTINATION),
                  MMSYSERR_NOERROR);
        EXPECT_EQ(sourceForRoom % align, 0u);
        EXPECT_LE(stream.size(sourceForRoom), 10000u);
        EXPECT_GT(stream.size(sourceForRoom + align), 10000u);
    }
}

TEST(AcmTest, LogarithmicCodesDecodeToTheStandardLevels) {
    // The end points of both scales and their smallest steps.
    const std::pair<uint8_t, int16_t> mu[] = {
        {0xFF, 0}, {0x7F, 0}, {0xFE, 8}, {0x7E, -8}, {0x80, 32124}, {0x00, -32124}, {0x8F, 16764}};
    // A-law codes have alternate bits flipped with 0x55. 0xC5 becomes 0x90, segment 1 with
    // mantissa 0, which is 256 + 8 = 264. The scale has no zero: its smallest levels are 8 and -8.
    const std::pair<uint8_t, int16_t> a[] = {{0xD5, 8},     {0x55, -8},     {0xD4, 24},
                                             {0xAA, 32256}, {0x2A, -32256}, {0xC5, 264}};
    for (const auto& c : mu) {
        EXPECT_EQ(acm::muLawToLinear(c.first), c.second) << int(c.first);
    }
    for (const auto& c : a) {
        EXPECT_EQ(acm::aLawToLinear(c.first), c.second) << int(c.first);
    }
    // Both codes are odd-symmetric around the sign bit.
    for (int code = 0; code < 128; ++code) {
        EXPECT_EQ(acm::muLawToLinear(uint8_t(code)), -acm::muLawToLinear(uint8_t(code | 0x80)));
        EXPECT_EQ(acm::aLawToLinear(uint8_t(code)), -acm::aLawToLinear(uint8_t(code | 0x80)));
    }
}

// Sends one mono frame through the public calls and returns the sample. The source bytes must be
// exactly one frame of the format, since room is given for a single 16-bit result.
int16_t decodeOne(Format format, std::vector<uint8_t> sample) {
    Stream stream(format.get());
    EXPECT_EQ(stream.opened, MMSYSERR_NOERROR);
    std::vector<uint8_t> destination;
    ACMSTREAMHEADER header = stream.convert(sample, 2, &destination);
    EXPECT_EQ(header.cbDstLengthUsed, 2u);
    // Puts the sample together low byte first. If nothing was written, the fill pattern 0xA5A5
    // comes out as -23131, which no expected value matches.
    return int16_t(destination[0] | (destination[1] << 8));
}

std::vector<uint8_t> floatBytes(float value) {
    std::vector<uint8_t> bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

TEST(AcmTest, WideSamplesRoundToNearestAndClip) {
    Format pcm24 = makeFormat(WAVE_FORMAT_PCM, 1, 3, 24);
    Format pcm32 = makeFormat(WAVE_FORMAT_PCM, 1, 4, 32);
    Format float32 = makeFormat(WAVE_FORMAT_IEEE_FLOAT, 1, 4, 32);
    // The bytes are listed low byte first, and one 16-bit step is 256 units of a 24-bit sample.
    // Halves go upwards on both sides of zero, which is why -128/256 gives 0 while -129/256 gives
    // -1.
    EXPECT_EQ(decodeOne(pcm24, {0x7F, 0x00, 0x00}), 0);     // 127/256 rounds down
    EXPECT_EQ(decodeOne(pcm24, {0x80, 0x00, 0x00}), 1);     // a half rounds up
    EXPECT_EQ(decodeOne(pcm24, {0x80, 0xFF, 0xFF}), 0);     // -128/256
    EXPECT_EQ(decodeOne(pcm24, {0x7F, 0xFF, 0xFF}), -1);    // -129/256
    EXPECT_EQ(decodeOne(pcm24, {0xFF, 0xFF, 0x7F}), 32767); // would round to 32768
    EXPECT_EQ(decodeOne(pcm24, {0x00, 0x00, 0x80}), -32768);
    EXPECT_EQ(decodeOne(pcm32, {0x00, 0x80, 0x00, 0x00}), 1);
    // Adding the half step of 32768 to this largest value does not fit 32 signed bits, so the case
    // catches rounding that wraps to a negative sample.
    EXPECT_EQ(decodeOne(pcm32, {0xFF, 0xFF, 0xFF, 0x7F}), 32767);
    EXPECT_EQ(decodeOne(pcm32, {0x00, 0x00, 0x00, 0x80}), -32768);
    struct FloatCase {
        float value;
        int16_t expected;
    };
    // Full scale is 32768, so 1.0 lands one past the largest sample and is clipped, while -1.0
    // fits exactly. NaN needs a case of its own because it fails every ordered comparison and can
    // slip through a plain range check.
    const FloatCase floats[] = {{0.0f, 0},
                                {1.0f, 32767},
                                {-1.0f, -32768},
                                {2.5f, 32767},
                                {-7.0f, -32768},
                                {0.5f / 32768.0f, 1},
                                {-0.4f / 32768.0f, 0},
                                {0.25f, 8192},
                                {std::numeric_limits<float>::quiet_NaN(), 0},
                                {std::numeric_limits<float>::infinity(), 32767},
                                {-std::numeric_limits<float>::infinity(), -32768}};
    for (const FloatCase& c : floats) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(decodeOne(float32, floatBytes(c.value)), c.expected);
    }
}

// Hostile ADPCM blocks: a step that keeps growing, predictor indexes past the table, an IMA step
// index past its table. Each decodes to clipped values with no overflow (the sanitizer build
// watches the arithmetic).
TEST(AcmTest, HostileAdpcmBlocksStayInRange) {
    Format ms = msAdpcm(2, 64);
    // The fill also sets both starting samples of each channel to 0x7777, which is 30583 and
    // already near the upper limit.
    std::vector<uint8_t> block(64, 0x77); // every nibble the largest positive step
    block[0] = 200;                       // predictor indexes past the seven pairs
    block[1] = 7;
    block[2] = 0xFF;
    block[3] = 0x7F; // a huge starting step
    block[4] = 0x00;
    block[5] = 0x80; // a negative one
    Stream msStream(ms.get());
    std::vector<uint8_t> out;
    ACMSTREAMHEADER header = msStream.convert(block, msStream.size(64), &out);
    // Behind the 14 header bytes lie 50 bytes with 100 codes, 50 for each channel. With the two
    // header samples that makes 52 frames of 4 bytes, or 208.
    EXPECT_EQ(header.cbDstLengthUsed, (2u + (64 - 14)) * 4);
    int16_t last;
    // Four bytes from the end is the left sample of the last frame, the channel that started with
    // the huge positive step. It must rest at the upper limit and not have wrapped.
    std::memcpy(&last, &out[header.cbDstLengthUsed - 4], 2);
    EXPECT_EQ(last, 32767);

    Format ima = makeFormat(WAVE_FORMAT_IMA_ADPCM, 1, 36, 4, 2);
    std::vector<uint8_t> imaBlock(36, 0x77);
    imaBlock[2] = 200; // step index past 88
    Stream imaStream(ima.get());
    header = imaStream.convert(imaBlock, imaStream.size(36), &out);
    // The 4-byte header carries one sample and the other 32 bytes two codes each: 65 samples, or
    // 130 bytes.
    EXPECT_EQ(header.cbDstLengthUsed, (1u + 32 * 2) * 2);
    std::memcpy(&last, &out[header.cbDstLengthUsed - 2], 2);
    EXPECT_EQ(last, 32767);
}

TEST(AcmTest, HeadersMustBePreparedAndHandlesOpen) {
    Format mu = makeFormat(WAVE_FORMAT_MULAW, 1, 1, 8);
    Stream stream(mu.get());
    std::vector<uint8_t> source(8, 0xFF), destination(16);
    ACMSTREAMHEADER header{};
    header.cbStruct = sizeof(header);
    header.pbSrc = source.data();
    header.cbSrcLength = 8;
    header.pbDst = destination.data();
    header.cbDstLength = 16;
    EXPECT_EQ(acmStreamConvert(stream.handle, &header, 0), ACMERR_UNPREPARED);
    EXPECT_EQ(acmStreamUnprepareHeader(stream.handle, &header, 0), ACMERR_UNPREPARED);
    // A copy takes the bad size, so the original header stays valid and unprepared for the steps
    // that follow.
    ACMSTREAMHEADER shortHeader = header;
    shortHeader.cbStruct = 84 - 40;
    EXPECT_EQ(acmStreamPrepareHeader(stream.handle, &shortHeader, 0), MMSYSERR_INVALPARAM);
    EXPECT_EQ(acmStreamPrepareHeader(stream.handle, &header, 0), MMSYSERR_NOERROR);
    EXPECT_NE(header.fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED, 0u);
    EXPECT_EQ(acmStreamConvert(stream.handle, &header, 0), MMSYSERR_NOERROR);
    // Eight one-byte codes become eight 16-bit samples, which fills the 16-byte destination
    // exactly.
    EXPECT_EQ(header.cbSrcLengthUsed, 8u);
    EXPECT_EQ(header.cbDstLengthUsed, 16u);
    EXPECT_EQ(acmStreamUnprepareHeader(stream.handle, &header, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(header.fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED, 0u);

    HACMSTREAM handle = stream.handle;
    EXPECT_EQ(acmStreamClose(handle, 0), MMSYSERR_NOERROR);
    // The stream is closed by hand, so the member is cleared to keep the destructor from closing
    // it a second time.
    stream.handle = nullptr;
    DWORD size = 0;
    EXPECT_EQ(acmStreamClose(handle, 0), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(acmStreamSize(handle, 8, &size, ACM_STREAMSIZEF_SOURCE), MMSYSERR_INVALHANDLE);
    // The header is unprepared at this point as well, yet the handle error is expected, so the
    // handle has to be checked before the header.
    EXPECT_EQ(acmStreamConvert(handle, &header, 0), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(acmStreamClose(nullptr, 0), MMSYSERR_INVALHANDLE);
}

} // namespace
