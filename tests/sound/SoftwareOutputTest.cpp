// The software output and the no-sound driver: kernel choice by processor, block and buffer
// sizing, the play position in 64 bits, level meters, the driver's device list, buffers and
// reverb block.
#include "SoundEngineFixture.h"

#include "platform/kernel/kernel_testing.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct CpuFlags {
    explicit CpuFlags(int flags) { rorozu_testing::overrideCpuFlags(flags); }
    ~CpuFlags() { rorozu_testing::overrideCpuFlags(-1); }
};

TEST(SoftwareOutput, KernelChoiceFollowsTheProcessor) {
    struct Case {
        int requested;
        int cpu;
        int type;
        const char* name;
    };
    const int all = SND_CPU_CPUID | SND_CPU_MMX | SND_CPU_FAMILY6;
    const Case cases[] = {
        {4, all, 7, "ROROZU_MIXER_QUALITY_MMXP6"},
        {4, SND_CPU_CPUID | SND_CPU_MMX, 6, "ROROZU_MIXER_QUALITY_MMXP5"},
        {4, 0, 5, "ROROZU_MIXER_QUALITY_FPU"}, // no CPUID at all
        {7, SND_CPU_CPUID, 5, "ROROZU_MIXER_QUALITY_FPU"},
        {5, all, 5, "ROROZU_MIXER_QUALITY_FPU"},
        {0, all, 5, "ROROZU_MIXER_QUALITY_FPU"}, // types that cannot mix get the float kernel
    };
    for (const Case& c : cases) {
        CpuFlags flags(c.cpu);
        SoundEngineFixture probe(22050, 2);
        sndSoftwareClose();
        sndState->mixerType = c.requested;
        sndState->blockLength = 0;
        ASSERT_TRUE(sndSoftwareInit());
        EXPECT_EQ(sndState->mixerType, c.type) << c.name;
        EXPECT_STREQ(sndState->mixer->name, c.name);
        EXPECT_EQ(sndMixers[c.type].constant, 7);
    }
    EXPECT_STREQ(sndMixers[13].name, "ROROZU_MIXER_QUALITY_C_SPLINE");
    EXPECT_EQ(sndMixers[0].mix, nullptr);
}

TEST(SoftwareOutput, BlocksAndBufferSizes) {
    struct Case {
        int rate;
        int bufferMs;
        int block;
        int samples;
        int ms;
        int ramp;
    };
    const Case cases[] = {
        {22050, 100, 512, 2048, 92, 64}, // the default 50 ms request, stored doubled
        {44100, 100, 1024, 4096, 92, 128},
        {8000, 100, 256, 768, 96, 23},         // 200 clears to 0 and is raised to 256
        {22050, 10, 512, 1024, 46, 64},        // at least two blocks
        {22050, 100000, 512, 88064, 3993, 64}, // bounded to 4000 ms, computed in 64 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        SoundEngineFixture engine(c.rate, 4, 0, c.bufferMs);
        EXPECT_EQ(sndState->blockLength, c.block);
        EXPECT_EQ(sndState->mixBufferSamples, c.samples);
        EXPECT_EQ(sndState->bufferMs, c.ms);
        EXPECT_EQ(sndState->rampLength, c.ramp);
        EXPECT_EQ(sndState->mixBuffer->length, static_cast<uint32_t>(c.samples));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(sndState->mixer->alignedMixBuffer) % 16, 0u);
    }
    // Every mixer type is sized, so no block division can meet a zero-length buffer.
    SoundEngineFixture seven;
    sndSoftwareClose();
    sndState->mixerType = 7;
    sndState->mixBufferSamples = 0;
    ASSERT_TRUE(sndSoftwareInit());
    EXPECT_EQ(sndState->mixBufferSamples, 2048);
}

// Blocks go round the mix buffer in order and reach the primary buffer's memory.
TEST(SoftwareOutput, NonRealTimeUpdateWalksTheBlocks) {
    SoundEngineFixture engine;
    sndSample* dc = SoundEngineFixture::sample16(std::vector<int16_t>(100, 5000), SND_LOOP_NORMAL);
    int h = sndPlaySample(SND_FREE, dc);
    sndChannelSetPan(h, -1);
    sndChannelSetFrequency(h, 22050);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sndState->nonRealTimeBlock, i);
        engine.mix(1);
    }
    EXPECT_EQ(sndState->nonRealTimeBlock, 0);
    const int16_t* primary = reinterpret_cast<const int16_t*>(sndState->mixBuffer->data);
    for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(primary[2 * (b * 512 + 300)], 5000) << b;
    }
}

// The no-sound play position counts frames in 64 bits: long after 97 s at 22050 Hz it is still
// the true frame count modulo the buffer, never negative.
TEST(SoftwareOutput, NoSoundPositionNeverGoesNegative) {
    SoundEngineFixture engine;
    sndChannel* output = sndState->mixBufferChannel;
    for (uint64_t seconds : {1ull, 97ull, 98ull, 4295ull, 100000ull}) {
        kernel_testing::FakeClock clock(seconds * 1000);
        int position = defaultGetPosition(output);
        uint64_t frames = seconds * 22050;
        EXPECT_EQ(position, static_cast<int>(frames % 2048)) << seconds;
        EXPECT_GE(position, 0);
    }
    sndChannel bare;
    sndChannelReset(&bare, 0);
    kernel_testing::FakeClock clock(200000ull * 1000);
    EXPECT_GE(defaultGetPosition(&bare), 0);
}

TEST(SoftwareOutput, LevelMetersReportPeaksPerBlock) {
    for (int flags : {0, 8}) {
        SCOPED_TRACE(flags);
        SoundEngineFixture engine(22050, 4, flags);
        EXPECT_EQ(sndState->levelUnit != nullptr, flags == 8);
        sndSample* dc =
            SoundEngineFixture::sample16(std::vector<int16_t>(100, 100), SND_LOOP_NORMAL);
        int h = sndPlaySample(SND_FREE, dc);
        sndChannelSetPan(h, 0);
        // With the meter unit the answer is the entry of the block after the last one mixed (the
        // oldest of the ring, the one playing): mix the whole ring first.
        engine.mix(4);
        sndChannel* c = sndChannelGet(h);
        float left = -1.0f;
        float right = -1.0f;
        ASSERT_TRUE(c->ops.getLevels(c, &left, &right));
        EXPECT_FLOAT_EQ(left, 100.0f * 255 / 65536.0f);
        EXPECT_EQ(right, 0.0f);
        sndSample* loud =
            SoundEngineFixture::sample16(std::vector<int16_t>(100, 30000), SND_LOOP_NORMAL);
        int l = sndPlaySample(SND_FREE, loud);
        engine.mix(4);
        sndChannel* lc = sndChannelGet(l);
        lc->ops.getLevels(lc, &left, &right);
        EXPECT_EQ(left, 1.0f); // clamped
        sndClearError();
        EXPECT_FALSE(swGetLevels(nullptr, &left, &right));
        EXPECT_EQ(sndGetError(), SND_ERR_INVALID_PARAM);
    }
}

TEST(NoSoundDriver, DeviceListBuffersAndReverbBlock) {
    SoundEngineFixture engine;
    EXPECT_EQ(sndState->driverCount, 1);
    EXPECT_STREQ(sndState->deviceNames[0], "No Sound Driver");
    EXPECT_EQ(sndState->hardware2DChannels, 0);
    EXPECT_EQ(sndState->hardware3DChannels, 0);
    EXPECT_EQ(sndNoSoundDriver.realTime, 0u); // output type 12
    EXPECT_TRUE(sndEnumerateDrivers());
    EXPECT_EQ(sndNoSoundDriver.getOutputHandle(), nullptr);
    EXPECT_TRUE(sndNoSoundDriver.probeHardware());

    sndReverbProperties block;
    ASSERT_TRUE(sndGetReverbProperties(&block));
    EXPECT_EQ(block.word[0].i, 0);
    EXPECT_EQ(block.word[1].f, 7.5f);
    EXPECT_EQ(block.word[3].i, -10000);
    EXPECT_EQ(block.word[9].i, -2602);
    EXPECT_EQ(block.word[24].f, 5000.0f);
    EXPECT_EQ(block.word[29].i, 0x33F);
    block.word[1].f = 2.0f;
    ASSERT_TRUE(sndSetReverbProperties(&block));
    sndReverbProperties back;
    sndGetReverbProperties(&back);
    EXPECT_EQ(back.word[1].f, 2.0f);
    block.word[1].f = 7.5f;
    sndSetReverbProperties(&block);
    sndClearError();
    EXPECT_FALSE(sndSetReverbProperties(nullptr));
    EXPECT_EQ(sndGetError(), SND_ERR_INVALID_PARAM);
    EXPECT_FALSE(sndGetReverbProperties(nullptr));

    // The primary buffer of the non-real-time output is real memory, locked as a loop.
    sndSample* primary = sndState->mixBuffer;
    int bytes = static_cast<int>(primary->length) * 4;
    void* p1;
    void* p2;
    int l1, l2;
    ASSERT_TRUE(primary->ops.lock(primary, bytes - 40, 100, &p1, &p2, &l1, &l2));
    EXPECT_EQ(l1, 40);
    EXPECT_EQ(l2, 60);
    EXPECT_EQ(p2, primary->data);
    ASSERT_TRUE(primary->ops.lock(primary, bytes + 10, 20, &p1, &p2, &l1, &l2));
    EXPECT_EQ(p1, primary->data + 10);

    // Without output type 12 the driver's buffers hold nothing.
    sndState->outputType = 0;
    sndSample record;
    std::memset(&record, 0, sizeof(record));
    nosoundSetSampleOps(&record);
    EXPECT_TRUE(record.ops.createBuffer(&record));
    ASSERT_TRUE(record.ops.lock(&record, 0, 10, &p1, &p2, &l1, &l2));
    EXPECT_EQ(p1, nullptr);
    EXPECT_EQ(l1, 0);
    EXPECT_TRUE(nosoundInit(22050));
    EXPECT_EQ(sndNoSoundDriver.realTime, 1u);
    sndState->outputType = 12;
}

TEST(SoftwareOutput, MixerThreadEndsAtOnceWithoutAPlayingMixBuffer) {
    SoundEngineFixture engine(22050, 4);
    sndState->outputType = 0;
    sndNoSoundDriver.realTime = 1;
    sndChannelStop(SND_MIXBUFFER_CHANNEL);
    ASSERT_TRUE(sndMixerThreadStart());
    HANDLE thread = sndState->mixerThread;
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(__atomic_load_n(&sndState->threadEnded, __ATOMIC_ACQUIRE), 1);
    sndSoftwareClose();
    sndState->outputType = 12;
}

} // namespace
