// The software mixer on the capture output, bit-exact and on the test's thread: playback of raw
// PCM, the pan law, volume ramps, loop ends (normal, ping-pong, the one-frame ping-pong loop),
// clipping, and the kernel's own tables.
#include "SoundEngineFixture.h"

#include "sound/mixer_fpui.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const int block = 512;

// The gain a voice starting from silence has at output frame k: it ramps up over 64 frames
// (22050 Hz), one 64th per frame.
long rampedUp(int value, int k) {
    return std::lrint(k < 64 ? static_cast<double>(value) * k / 64.0 : value);
}

int playPaused(sndSample* sample, int channel = SND_FREE, sndDspUnit* unit = nullptr) {
    int requests[16];
    for (int& r : requests) {
        r = SND_FREE;
    }
    requests[0] = channel;
    return sndPlaySampleEx(requests, 1, sample, unit, true);
}

// Plays at the mix rate (one sample frame per output frame), centred with pan -1 (gain 1).
int playUnity(sndSample* sample) {
    int h = playPaused(sample);
    EXPECT_GE(h, 0);
    sndChannelSetFrequency(h, sndState->mixRate);
    sndChannelSetPan(h, -1);
    sndChannelSetPaused(h, false);
    return h;
}

std::vector<int16_t> pseudoRandomPcm(int n) {
    std::vector<int16_t> pcm(static_cast<size_t>(n));
    uint32_t x = 12345;
    for (int i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        pcm[static_cast<size_t>(i)] = static_cast<int16_t>(static_cast<int32_t>(x >> 16) % 20000);
    }
    return pcm;
}

TEST(Mixer, RawPcmSamplePlaysBackExactlyAndStopsAtItsLastFrame) {
    SoundEngineFixture engine;
    ASSERT_TRUE(engine.ok());
    std::vector<int16_t> pcm = pseudoRandomPcm(700);
    sndSample* sample =
        sndSampleLoad(-1, pcm.data(), SND_LOAD_MEMORY | SND_LOAD_RAW | SND_16BITS | SND_2D, 0,
                      static_cast<int>(pcm.size() * 2));
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->length, 700u);
    EXPECT_STREQ(sample->name, "Memory file");
    EXPECT_EQ(sample->loopStart, 0u);
    EXPECT_EQ(sample->loopLength, 700u);
    EXPECT_EQ(sample->baseNoteRate, 8363);
    int h = playUnity(sample);
    std::vector<int16_t> out = engine.mix(2);
    ASSERT_EQ(out.size(), 2u * 2 * block);
    for (int k = 0; k < 2 * block; ++k) {
        long expected = k < 700 ? rampedUp(pcm[static_cast<size_t>(k)], k) : 0;
        ASSERT_EQ(out[2 * k], expected) << k;
        ASSERT_EQ(out[2 * k + 1], expected) << k;
    }
    EXPECT_FALSE(sndChannelIsPlaying(h));
}

TEST(Mixer, EightBitSamplesSpanTheWholeSixteenBitRange) {
    SoundEngineFixture engine;
    ASSERT_TRUE(fpuTable8 != nullptr);
    EXPECT_EQ(fpuTable8[127], 32767.0f);
    EXPECT_EQ(fpuTable8[128], -32768.0f); // stored byte -128
    EXPECT_EQ(fpuTable8[255], -256.0f);
    // An unsigned source: 0xFF is the largest value, 0x00 the smallest, 0x80 silence.
    std::vector<uint8_t> bytes(200);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(i * 37);
    }
    bytes[100] = 0xFF;
    bytes[101] = 0x00;
    bytes[102] = 0x80;
    sndSample* sample = sndSampleLoad(
        -1, bytes.data(), SND_LOAD_MEMORY | SND_LOAD_RAW | SND_8BITS | SND_UNSIGNED | SND_2D, 0,
        static_cast<int>(bytes.size()));
    ASSERT_NE(sample, nullptr);
    playUnity(sample);
    std::vector<int16_t> out = engine.mix(1);
    for (int k = 64; k < 200; ++k) {
        int stored = static_cast<int8_t>(bytes[static_cast<size_t>(k)] ^ 0x80);
        long expected = std::lrint(stored >= 0 ? stored * 258.00787f : stored * 256.0f);
        ASSERT_EQ(out[2 * k], expected) << k;
    }
    EXPECT_EQ(out[200], 32767);
    EXPECT_EQ(out[202], -32768);
    EXPECT_EQ(out[204], 0);
}

// A steady voice through the pan law: left = table[255 - pan], right = table[pan], each times
// the volume / 255.
TEST(Mixer, PanLawSplitsTheVolumeByTheSquareRootTable) {
    EXPECT_EQ(sndPanTable[0], 0);
    EXPECT_EQ(sndPanTable[1], 16);
    EXPECT_EQ(sndPanTable[2], 22);
    EXPECT_EQ(sndPanTable[4], 32);
    EXPECT_EQ(sndPanTable[128], 181);
    EXPECT_EQ(sndPanTable[255], 255);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(sndPanTable[i], static_cast<int>(std::floor(16.0 * std::sqrt(i))));
    }
    struct Case {
        int pan;
        int left;
        int right;
    };
    const Case cases[] = {
        {0, 255, 0}, {128, 180, 181}, {255, 0, 255}, {64, 221, 128}, {-1, 255, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pan);
        SoundEngineFixture engine;
        sndSample* dc =
            SoundEngineFixture::sample16(std::vector<int16_t>(64, 16384), SND_LOOP_NORMAL);
        ASSERT_NE(dc, nullptr);
        int h = playPaused(dc);
        sndChannelSetFrequency(h, 22050);
        sndChannelSetPan(h, c.pan);
        sndChannelSetPaused(h, false);
        sndChannel* channel = sndChannelGet(h);
        EXPECT_EQ(channel->leftVolume, c.left);
        EXPECT_EQ(channel->rightVolume, c.right);
        EXPECT_EQ(channel->midVolume, (c.left + c.right) / 2);
        std::vector<int16_t> out = engine.mix(2);
        int k = block + 17; // long after the start ramp
        EXPECT_EQ(out[2 * k],
                  std::lrint(16384.0f * (static_cast<float>(c.left * 256) / (256.0f * 255.0f))));
        EXPECT_EQ(out[2 * k + 1],
                  std::lrint(16384.0f * (static_cast<float>(c.right * 256) / (256.0f * 255.0f))));
    }
}

// A change of volume ramps linearly over R = rate x 128 / 44100 frames (64 at 22050 Hz), up and
// down, starting with the next block.
TEST(Mixer, VolumeChangesRampLinearlyOverSixtyFourFrames) {
    SoundEngineFixture engine;
    EXPECT_EQ(sndState->rampLength, 64);
    sndSample* dc = SoundEngineFixture::sample16(std::vector<int16_t>(100, 16384), SND_LOOP_NORMAL);
    int h = playPaused(dc);
    sndChannelSetFrequency(h, 22050);
    sndChannelSetPan(h, -1);
    sndChannelSetVolume(h, 0);
    sndChannelSetPaused(h, false);
    std::vector<int16_t> out = engine.mix(1);
    for (int k = 0; k < block; ++k) {
        ASSERT_EQ(out[2 * k], 0);
    }
    sndChannelSetVolume(h, 255);
    out = engine.mix(1);
    for (int k = 0; k < block; ++k) {
        ASSERT_EQ(out[2 * k], rampedUp(16384, k)) << k;
        ASSERT_EQ(out[2 * k + 1], rampedUp(16384, k)) << k;
    }
    sndChannelSetVolume(h, 0);
    out = engine.mix(1);
    for (int k = 0; k < block; ++k) {
        long expected = k < 64 ? std::lrint(16384.0 * (64 - k) / 64.0) : 0;
        ASSERT_EQ(out[2 * k], expected) << k;
    }
}

std::vector<int16_t> steps(int n) {
    std::vector<int16_t> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        v[static_cast<size_t>(i)] = static_cast<int16_t>((i + 1) * 100);
    }
    return v;
}

// Which sample frame each output frame plays, for a loop over frames 2..5 of a 10-frame sample.
TEST(Mixer, LoopsWrapAndReflectWhereTheyShould) {
    struct Case {
        const char* name;
        uint32_t mode;
        std::vector<int> frames;
    };
    const Case cases[] = {
        {"normal", SND_LOOP_NORMAL, {0, 1, 2, 3, 4, 5, 2, 3, 4, 5, 2, 3, 4, 5, 2}},
        // Forward past the end continues from loop end - 1 minus the overshoot; backward past
        // the start, from its mirror image about the start.
        {"ping-pong", SND_LOOP_BIDI, {0, 1, 2, 3, 4, 5, 5, 4, 3, 2, 3, 4, 5, 5, 4, 3, 2, 3}},
    };
    std::vector<int16_t> values = steps(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundEngineFixture engine;
        sndSample* sample = SoundEngineFixture::sample16(values, c.mode);
        ASSERT_TRUE(sndSampleSetLoopPoints(sample, 2, 5));
        playUnity(sample);
        std::vector<int16_t> out = engine.mix(1);
        for (size_t k = 0; k < c.frames.size(); ++k) {
            ASSERT_EQ(out[2 * k],
                      rampedUp(values[static_cast<size_t>(c.frames[k])], static_cast<int>(k)))
                << k;
        }
        // Still inside the loop after many wraps.
        engine.mix(20);
        sndChannel* channel = &sndState->channels[0];
        EXPECT_NE(channel->currentSample, nullptr);
        EXPECT_GE(channel->samplePosition, 2u);
        EXPECT_LE(channel->samplePosition, 5u);
    }
}

// A ping-pong loop of one frame, stepped by more than a frame per output frame, stays on that
// frame instead of reflecting for ever.
TEST(Mixer, OneFramePingPongLoopHoldsItsFrame) {
    for (int hz : {55125, 705600}) {
        SCOPED_TRACE(hz);
        SoundEngineFixture engine;
        std::vector<int16_t> values = steps(8);
        sndSample* sample = SoundEngineFixture::sample16(values, SND_LOOP_BIDI);
        sample->loopStart = 3;
        sample->loopLength = 1;
        sndSampleRefreshGuard(sample);
        int h = playUnity(sample);
        sndChannelSetFrequency(h, hz);
        std::vector<int16_t> out = engine.mix(4);
        for (int k = 64 * 2; k < 4 * block; ++k) {
            ASSERT_EQ(out[2 * k], values[3]) << k;
        }
        EXPECT_TRUE(sndChannelIsPlaying(h));
        EXPECT_EQ(sndState->channels[0].samplePosition, 3u);
    }
}

TEST(Mixer, BackwardVoicesRunToTheirStartOrWrap) {
    SoundEngineFixture engine;
    std::vector<int16_t> values = steps(10);
    sndSample* sample = SoundEngineFixture::sample16(values, SND_LOOP_NORMAL);
    ASSERT_TRUE(sndSampleSetLoopPoints(sample, 0, 9));
    int h = playUnity(sample);
    sndChannelSetFrequency(h, -22050);
    EXPECT_EQ(sndState->channels[0].direction, 2);
    std::vector<int16_t> out = engine.mix(1);
    // From frame 0 backward: 0, then the loop's end downwards.
    const int frames[] = {0, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 9};
    for (int k = 0; k < 12; ++k) {
        ASSERT_EQ(out[2 * k], rampedUp(values[static_cast<size_t>(frames[k])], k)) << k;
    }
}

TEST(Mixer, SumsClipToTheSixteenBitRange) {
    SoundEngineFixture engine;
    sndSample* high =
        SoundEngineFixture::sample16(std::vector<int16_t>(50, 30000), SND_LOOP_NORMAL);
    sndSample* low =
        SoundEngineFixture::sample16(std::vector<int16_t>(50, -30000), SND_LOOP_NORMAL);
    playUnity(high);
    playUnity(high);
    std::vector<int16_t> out = engine.mix(2);
    EXPECT_EQ(out[2 * (block + 5)], 32767);
    sndChannelStop(SND_ALL);
    playUnity(low);
    playUnity(low);
    out = engine.mix(2);
    EXPECT_EQ(out[2 * (block + 5) + 1], -32768);

    // The clip-copy itself: round to nearest (ties to even), clamp, right channel in the high word.
    const float in[] = {40000.0f, -40000.0f, 0.5f,     1.5f,     -0.5f,
                        -1.5f,    2.5f,      32767.4f, 32767.6f, -32768.6f};
    const int expected[] = {32767, -32768, 0, 2, 0, -2, 2, 32767, 32767, -32768};
    uint32_t words[5];
    fpuClipCopy(words, in, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(static_cast<int16_t>(words[i] & 0xFFFF), expected[2 * i]) << i;
        EXPECT_EQ(static_cast<int16_t>(words[i] >> 16), expected[2 * i + 1]) << i;
    }
}

TEST(Mixer, SilentVoicesStillAdvanceAndEnd) {
    SoundEngineFixture engine;
    sndSample* sample = SoundEngineFixture::sample16(steps(300));
    int h = playUnity(sample);
    sndChannelSetVolume(h, 0);
    engine.mix(1); // the ramp towards 0 happens over the first frames
    EXPECT_FALSE(sndChannelIsPlaying(h));
    // Paused voices neither sound nor move.
    sndSample* looped = SoundEngineFixture::sample16(steps(300), SND_LOOP_NORMAL);
    int p = playUnity(looped);
    sndChannelSetPaused(p, true);
    std::vector<int16_t> out = engine.mix(1);
    EXPECT_EQ(out[100], 0);
    EXPECT_EQ(sndChannelGetPosition(p), 0);
}

} // namespace
