// The wave-out driver over the ALSA stand-in: enumeration, start-up and its failures, the looping
// buffer's lock regions, and the play position of channel -1000.
#include "sound/output_drivers.h"
#include "sound/output_winmm.h"

#include "platform/audio/audio_testing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Fixture that puts the engine state back to its defaults before and after each test. The tests
// call the driver's functions directly, so SetUp fills in the state itself, and a test that needs
// a device first picks an ALSA PCM through audio_testing.
class WinmmDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        sndStateDefaults();
        sndState->driver = &sndWinmmDriver;
        sndState->outputType = 1;
        sndState->deviceIndex = -1;
        // Both flags start at 1 so that a later check for 0 proves winmmInit cleared them.
        sndWinmmDriver.useHardware2D = 1;
        sndWinmmDriver.useHardware3D = 1;
        sndClearError();
    }
    void TearDown() override {
        // Runs after a skipped or failed test too, so a PCM name or device count set by one test
        // does not reach the next.
        audio_testing::resetInjections();
        sndStateDefaults();
    }

    // With a vector, the sample points into it at four bytes a frame, so the vector must outlive
    // the sample and keep its size. With null, data stays null from the memset and createBuffer
    // has to supply the memory.
    static sndSample mixBufferSample(std::vector<uint8_t>* data, int frames) {
        sndSample sample;
        std::memset(&sample, 0, sizeof sample);
        sample.length = static_cast<uint32_t>(frames);
        sample.mode = 0x80084052u;
        sample.defaultFrequency = 22050;
        if (data != nullptr) {
            data->assign(static_cast<size_t>(frames) * 4, 0);
            sample.data = data->data();
        }
        return sample;
    }
};

} // namespace

TEST_F(WinmmDriverTest, WithoutADeviceStartUpFailsWithErrorThree) {
    audio_testing::setWaveOutPcm("fennimoor_no_such_pcm");
    EXPECT_FALSE(winmmInit(22050));
    EXPECT_EQ(SND_ERR_INIT, sndGetError());
    EXPECT_EQ(0, sndState->driverCount);
    EXPECT_EQ(nullptr, winmmGetHandle());
}

TEST_F(WinmmDriverTest, LockRegionsWrapAtTheBufferEnd) {
    std::vector<uint8_t> data;
    sndSample sample = mixBufferSample(&data, 2048);
    const int bytes = 2048 * 4;
    void *p1, *p2;
    int l1, l2;
    // The buffer is 8192 bytes. From offset 8152 there are 40 bytes to the end, so the other 60 of
    // the 100 come from the start as the second region.
    ASSERT_TRUE(winmmLock(&sample, bytes - 40, 100, &p1, &p2, &l1, &l2));
    EXPECT_EQ(40, l1);
    EXPECT_EQ(60, l2);
    EXPECT_EQ(data.data() + bytes - 40, p1);
    EXPECT_EQ(data.data(), p2);
    // Offset 8202 is past the end and wraps to 10. The 100 bytes fit from there, so the second
    // region is null with length 0.
    ASSERT_TRUE(winmmLock(&sample, bytes + 10, 100, &p1, &p2, &l1, &l2));
    EXPECT_EQ(data.data() + 10, p1);
    EXPECT_EQ(100, l1);
    EXPECT_EQ(nullptr, p2);
    EXPECT_EQ(0, l2);
    // A request longer than the buffer cannot run over it.
    ASSERT_TRUE(winmmLock(&sample, 8, bytes * 3, &p1, &p2, &l1, &l2));
    // 24576 bytes are asked for; the two regions together are held to 8192.
    EXPECT_EQ(bytes, l1 + l2);
}

// The engine's use on ALSA's "null" PCM: enumerate, open, the mix buffer as one looping header,
// channel -1000 started and stopped, its position inside the buffer; then close.
TEST_F(WinmmDriverTest, MixBufferLoopsOnTheDeviceFromStartToClose) {
    audio_testing::setWaveOutPcm("null");
    if (waveOutGetNumDevs() == 0) {
        GTEST_SKIP() << "ALSA has no null PCM here";
    }
    ASSERT_TRUE(winmmInit(22050));
    EXPECT_EQ(1, sndState->driverCount);
    EXPECT_STREQ("ALSA null", sndState->deviceNames[0]);
    EXPECT_EQ(0u, sndWinmmDriver.useHardware2D);
    EXPECT_EQ(0u, sndWinmmDriver.useHardware3D);
    EXPECT_EQ(0, sndState->hardware2DChannels);
    EXPECT_EQ(0, sndState->hardware3DChannels);
    EXPECT_EQ(16, sndState->extraChannels);
    EXPECT_NE(nullptr, winmmGetHandle());

    sndSample sample = mixBufferSample(nullptr, 2048);
    winmmSetSampleOps(&sample);
    ASSERT_TRUE(sample.ops.createBuffer(&sample));
    ASSERT_NE(nullptr, sample.data);
    // The looping buffer starts silent.
    EXPECT_EQ(std::vector<uint8_t>(2048 * 4, 0),
              std::vector<uint8_t>(sample.data, sample.data + 2048 * 4));

    sndChannel channel;
    std::memset(&channel, 0, sizeof channel);
    channel.index = SND_MIXBUFFER_CHANNEL;
    winmmSetChannelOps(&channel);
    ASSERT_TRUE(channel.ops.setCurrentSample(&channel, &sample));
    EXPECT_EQ(&sample, channel.currentSample);
    ASSERT_TRUE(channel.ops.start(nullptr, &channel, &sample));
    int position = 0;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // Playback takes a moment to move, so the position is polled every 10 ms for up to 3 seconds.
    // If it stays 0, the check below fails instead of the test hanging.
    while (position == 0 && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        position = channel.ops.getPosition(&channel);
    }
    EXPECT_GT(position, 0);
    EXPECT_LT(position, 2048);
    EXPECT_TRUE(channel.ops.stop(&channel));
    EXPECT_EQ(0, channel.ops.getPosition(&channel));
    sndState->blockLength = 512;
    // A wave-out header is unprepared through its device handle, so the buffer is freed while the
    // device is still open.
    sample.ops.freeBuffer(&sample);
    EXPECT_EQ(nullptr, sample.data);
    winmmClose();
    EXPECT_EQ(nullptr, winmmGetHandle());
    sndState->blockLength = 0;
}

TEST_F(WinmmDriverTest, WithoutASampleThePositionIsZero) {
    sndChannel channel;
    std::memset(&channel, 0, sizeof channel);
    EXPECT_EQ(0, winmmGetPosition(&channel));
}

TEST_F(WinmmDriverTest, OnlyTheFirstSixtyFourDevicesAreListed) {
    audio_testing::setWaveOutPcm("null");
    // Six devices more than the list holds: entries 0 to 63 are filled and the count stops at 64.
    audio_testing::setWaveOutDeviceCount(70);
    winmmEnumerate();
    EXPECT_EQ(SND_MAX_DEVICES, sndState->driverCount);
    EXPECT_STREQ("ALSA null", sndState->deviceNames[0]);
    EXPECT_STREQ("ALSA null #63", sndState->deviceNames[63]);
}

// The device and format the driver opens: the wave mapper for a negative device index, one
// channel for the mono mixer types 8 and 9, 16-bit PCM at the mix rate.
TEST_F(WinmmDriverTest, OpensTheMapperOrTheChosenDeviceInTheMixersChannels) {
    audio_testing::setWaveOutPcm("null");
    if (waveOutGetNumDevs() == 0) {
        GTEST_SKIP() << "ALSA has no null PCM here";
    }
    audio_testing::setWaveOutDeviceCount(3);
    const struct {
        int deviceIndex;
        int mixerType;
        UINT openedId;
        int channels;
    } cases[] = {{-1, 4, WAVE_MAPPER, 2}, {2, 8, 2, 1}, {0, 9, 0, 1}, {1, 7, 1, 2}};
    for (const auto& c : cases) {
        sndState->deviceIndex = c.deviceIndex;
        sndState->mixerType = c.mixerType;
        ASSERT_TRUE(winmmInit(44100));
        UINT id = 0;
        WAVEFORMATEX format{};
        ASSERT_TRUE(audio_testing::lastWaveOutOpen(&id, &format));
        EXPECT_EQ(c.openedId, id);
        EXPECT_EQ(c.channels, format.nChannels);
        EXPECT_EQ(16, format.wBitsPerSample);
        EXPECT_EQ(44100u, format.nSamplesPerSec);
        // Two bytes a value: stereo gives 4 bytes a block and 176400 a second, mono 2 and 88200.
        EXPECT_EQ(c.channels * 2, format.nBlockAlign);
        EXPECT_EQ(44100u * c.channels * 2, format.nAvgBytesPerSec);
        winmmClose();
    }
}

// Without an open device the header cannot be prepared or written: error 5, and the start fails.
TEST_F(WinmmDriverTest, HeaderFailuresGiveErrorFive) {
    sndSample sample = mixBufferSample(nullptr, 256);
    // winmmInit is not called in this test, so there is no handle. The buffer memory is allocated
    // before the header step fails and stays in sample.data, which is why the test frees it
    // itself.
    EXPECT_FALSE(winmmCreateBuffer(&sample));
    EXPECT_EQ(SND_ERR_PLAY, sndGetError());
    sndMemFree(nullptr, sample.data);
    // Cleared so that the next error 5 can only come from winmmStart.
    sndClearError();
    sndChannel channel;
    std::memset(&channel, 0, sizeof channel);
    EXPECT_FALSE(winmmStart(nullptr, &channel, &sample));
    EXPECT_EQ(SND_ERR_PLAY, sndGetError());
}
