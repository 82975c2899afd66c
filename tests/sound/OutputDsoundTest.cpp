// The DirectSound driver over the stand-in: library loading and the version probe, start-up on
// the emulated device and its failures, injected hardware voices, the volume and pan tables, the
// mix buffer's buffer, and the engine mixing through it on SDL's dummy driver.
#include "sound/output_drivers.h"
#include "sound/output_winmm.h"
#include "sound/rorozu_dsp.h"
#include "sound/rorozu_sample.h"
#include "sound/sound_software.h"

#include "platform/audio/audio_testing.h"
#include "platform/modules/modules.h"
#include "platform/user/WindowTable.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

class DsoundDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        audio_testing::resetInjections();
        sndStateDefaults();
        sndState->driver = &sndDirectSoundDriver;
        sndState->outputType = 2;
        sndState->deviceIndex = -1;
        sndState->creatorThread = GetCurrentThreadId();
        sndDirectSoundDriver.useHardware2D = 1;
        sndDirectSoundDriver.useHardware3D = 1;
        sndClearError();
    }
    void TearDown() override {
        if (dsGetObject() != nullptr || m_closeAnyway) {
            dsClose();
        }
        audio_testing::resetInjections();
        audio_testing::registerDsoundModule();
        sndStateDefaults();
    }

    static sndSample bareSample(uint32_t mode, int frames) {
        sndSample sample;
        std::memset(&sample, 0, sizeof sample);
        sample.index = -2;
        sample.length = static_cast<uint32_t>(frames);
        sample.mode = mode;
        sample.defaultFrequency = 22050;
        sample.guardPosition = -1;
        return sample;
    }

    static sndChannel bareChannel(int index) {
        sndChannel channel;
        std::memset(&channel, 0, sizeof channel);
        channel.index = index;
        dsSetChannelOps(&channel);
        return channel;
    }

    bool m_closeAnyway = false;
};

// Replaces the exports of "dsound.dll" (after the module table's own start-up registration has
// run, so that it cannot put them back).
void registerDsound(const BuiltinExport* exports, size_t count) {
    FreeLibrary(LoadLibraryA("dsound.dll"));
    registerBuiltinModule("dsound.dll", exports, count);
}

DSCAPS hardwareCaps(DWORD free3D) {
    DSCAPS caps = audio_testing::defaultCaps();
    caps.dwFlags &= ~DSCAPS_EMULDRIVER;
    caps.dwMaxHw3DAllBuffers = 64;
    caps.dwMaxHw3DStreamingBuffers = 64;
    caps.dwFreeHw3DAllBuffers = free3D;
    caps.dwFreeHw3DStreamingBuffers = free3D;
    return caps;
}

} // namespace

TEST(DsoundTablesTest, VolumeTableFollowsTheDecibelCurve) {
    const struct {
        int volume;
        int attenuation;
    } anchors[] = {{0, -10000}, {1, -7678},  {2, -6830},  {16, -3977}, {32, -2988},
                   {64, -1994}, {128, -997}, {192, -413}, {254, -5},   {255, 0}};
    for (const auto& a : anchors) {
        EXPECT_EQ(a.attenuation, dsVolumeTable[a.volume]) << a.volume;
    }
    for (int i = 1; i < 256; ++i) {
        EXPECT_LT(dsVolumeTable[i - 1], dsVolumeTable[i]) << i;
    }
}

TEST_F(DsoundDriverTest, StartsOnTheEmulatedDeviceWithDirectXNine) {
    ASSERT_TRUE(dsInit(22050));
    EXPECT_EQ(9, dsDirectXVersion());
    EXPECT_NE(nullptr, dsGetObject());
    EXPECT_GE(sndState->driverCount, 1);
    EXPECT_STREQ("Primary Sound Driver", sndState->deviceNames[0]);
    // An emulated device: no hardware 2D use, the longer default buffer; its software-only mode
    // keeps the full rate range.
    EXPECT_TRUE(sndState->emulatedDevice);
    EXPECT_EQ(0u, sndDirectSoundDriver.useHardware2D);
    EXPECT_EQ(32, sndState->hardware2DChannels);
    EXPECT_EQ(32, sndState->hardware3DChannels);
    EXPECT_EQ(16, sndState->extraChannels);
    dsClose();
    EXPECT_EQ(nullptr, dsGetObject());
    EXPECT_EQ(0u, sndDirectSoundDriver.useHardware2D);
    EXPECT_EQ(0u, sndDirectSoundDriver.useHardware3D);
}

TEST_F(DsoundDriverTest, StartUpFailuresGiveTheirErrors) {
    using audio_testing::DsCall;
    const struct {
        DsCall call;
        int error;
    } cases[] = {
        {DsCall::Create, SND_ERR_INIT},
        {DsCall::SetCooperativeLevel, SND_ERR_COOPERATIVE},
        {DsCall::CreatePrimaryBuffer, SND_ERR_NO_HARDWARE},
        {DsCall::SetFormat, SND_ERR_OUTPUT_FORMAT},
    };
    for (const auto& c : cases) {
        audio_testing::resetInjections();
        audio_testing::failCalls(c.call, DSERR_GENERIC, 1);
        sndClearError();
        EXPECT_FALSE(dsInit(22050));
        EXPECT_EQ(c.error, sndGetError()) << static_cast<int>(c.call);
        dsClose();
    }
}

TEST_F(DsoundDriverTest, WithoutCreationFunctionsStartUpFailsWithErrorThree) {
    static const BuiltinExport onlyEnumeration[] = {
        {"DirectSoundEnumerateA",
         reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&DirectSoundEnumerateA))},
    };
    registerDsound(onlyEnumeration, 1);
    EXPECT_FALSE(dsInit(22050));
    EXPECT_EQ(SND_ERR_INIT, sndGetError());
    // Neither creation function: no version 8 or 9, and nothing offers DirectDrawCreateEx.
    EXPECT_EQ(3, dsDirectXVersion());
    m_closeAnyway = true;
}

// Below DirectX 8 the hardware probe decides: a hardware test buffer must take a free hardware 3D
// voice for hardware use to stay on.
TEST_F(DsoundDriverTest, HardwareProbeKeepsHardwareOnlyWhenAVoiceIsTaken) {
    static const BuiltinExport olderLibrary[] = {
        {"DirectSoundCreate",
         reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&DirectSoundCreate))},
        {"DirectSoundEnumerateA",
         reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&DirectSoundEnumerateA))},
    };
    for (DWORD free3D : {4u, 0u}) {
        registerDsound(olderLibrary, 2);
        DSCAPS caps = hardwareCaps(free3D);
        caps.dwMaxHw3DAllBuffers = 8;
        audio_testing::setCaps(caps);
        sndDirectSoundDriver.useHardware2D = 1;
        sndDirectSoundDriver.useHardware3D = 1;
        ASSERT_TRUE(dsInit(44100));
        EXPECT_EQ(3, dsDirectXVersion());
        EXPECT_EQ(free3D ? 1u : 0u, sndDirectSoundDriver.useHardware2D) << free3D;
        dsClose();
    }
}

TEST_F(DsoundDriverTest, QueryDeviceSetsTheHardwareFlagForAHardwareDevice) {
    uint32_t flags = 0;
    dsQueryDevice(&flags, -1);
    EXPECT_EQ(0u, flags);
    audio_testing::setCaps(hardwareCaps(8));
    sndDirectSoundDriver.useHardware2D = 0;
    dsQueryDevice(&flags, -1);
    EXPECT_EQ(1u, flags);
    // The query ends with a close, which leaves both descriptor switches off again.
    EXPECT_EQ(0u, sndDirectSoundDriver.useHardware2D);
    EXPECT_EQ(8, sndState->hardware2DChannels);
    EXPECT_EQ(nullptr, dsGetObject());
}

TEST_F(DsoundDriverTest, PanMapsOntoTheVolumeTable) {
    ASSERT_TRUE(dsInit(22050));
    sndSample sample = bareSample(SND_16BITS | SND_STEREO | SND_STOP_PREVIOUS | SND_HW3D, 256);
    dsSetSampleOps(&sample);
    ASSERT_TRUE(sample.ops.createBuffer(&sample));
    sndChannel channel = bareChannel(0);
    ASSERT_TRUE(channel.ops.setCurrentSample(&channel, &sample));
    // The software bookkeeping follows: pan -1 acts as 128, so both sides get the pan law's 181.
    EXPECT_TRUE(channel.ops.setVolume(&channel, 255));
    EXPECT_TRUE(channel.ops.setPan(&channel, -1));
    EXPECT_EQ(128, channel.swPan);
    EXPECT_EQ(channel.leftVolume, channel.rightVolume);
    EXPECT_TRUE(channel.ops.setPan(&channel, 0));
    EXPECT_EQ(0, channel.rightVolume);
    EXPECT_TRUE(channel.ops.setPan(&channel, 255));
    EXPECT_EQ(0, channel.leftVolume);
    EXPECT_TRUE(channel.ops.setVolume(&channel, -5)); // clamped, never an index below the table
    EXPECT_EQ(0, channel.swVolume);
    channel.ops.stop(&channel);
    dsFreeVoice(&channel);
    sample.ops.freeBuffer(&sample);
}

TEST_F(DsoundDriverTest, EightBitDataReachesTheDeviceUnsigned) {
    ASSERT_TRUE(dsInit(22050));
    sndSample sample = bareSample(SND_8BITS | SND_MONO, 64);
    dsSetSampleOps(&sample);
    ASSERT_TRUE(sample.ops.createBuffer(&sample));
    void *p1, *p2;
    int l1, l2;
    ASSERT_TRUE(sample.ops.lock(&sample, 0, 64, &p1, &p2, &l1, &l2));
    ASSERT_EQ(64, l1);
    std::memset(p1, 0x00, 64);
    static_cast<uint8_t*>(p1)[1] = 0x7F;
    ASSERT_TRUE(sample.ops.unlock(&sample, p1, p2, l1, l2));
    ASSERT_TRUE(sample.ops.lock(&sample, 0, 2, &p1, &p2, &l1, &l2));
    EXPECT_EQ(0x80, static_cast<uint8_t*>(p1)[0]);
    EXPECT_EQ(0xFF, static_cast<uint8_t*>(p1)[1]);
    // Read back through the lock only: no flip without an unlock of the engine's data.
    sample.ops.freeBuffer(&sample);
    EXPECT_FALSE(dsUnlock(&sample, nullptr, nullptr, 0, 0));
    EXPECT_EQ(SND_ERR_MEMORY, sndGetError());
}

TEST_F(DsoundDriverTest, ChannelsDuplicateTheSampleBufferUnlessItPlaysOnce) {
    ASSERT_TRUE(dsInit(22050));
    sndSample shared = bareSample(SND_16BITS | SND_MONO | SND_LOOP_NORMAL, 1024);
    dsSetSampleOps(&shared);
    ASSERT_TRUE(shared.ops.createBuffer(&shared));
    sndChannel first = bareChannel(0);
    sndChannel second = bareChannel(1);
    ASSERT_TRUE(first.ops.setCurrentSample(&first, &shared));
    ASSERT_TRUE(second.ops.setCurrentSample(&second, &shared));
    ASSERT_TRUE(first.ops.start(nullptr, &first, &shared));
    EXPECT_TRUE(first.ops.isPlaying(&first));
    EXPECT_FALSE(second.ops.isPlaying(&second));
    ASSERT_TRUE(second.ops.setPosition(&second, 100));
    EXPECT_EQ(100, second.ops.getPosition(&second));
    // A channel started while paused plays when resumed.
    second.flags |= SND_CHANNEL_PAUSED;
    ASSERT_TRUE(second.ops.start(nullptr, &second, &shared));
    EXPECT_TRUE(second.ops.isPlaying(&second));
    second.flags &= ~SND_CHANNEL_PAUSED;
    ASSERT_TRUE(second.ops.setPaused(&second, false));
    EXPECT_TRUE(second.ops.isPlaying(&second));
    ASSERT_TRUE(second.ops.setPaused(&second, true));
    EXPECT_TRUE(second.ops.isPlaying(&second)); // paused while playing still counts
    first.ops.stop(&first);
    EXPECT_FALSE(first.ops.isPlaying(&first));
    second.ops.stop(&second);

    // A duplication the device refuses.
    audio_testing::failCalls(audio_testing::DsCall::Duplicate, DSERR_OUTOFMEMORY, 1);
    EXPECT_FALSE(first.ops.setCurrentSample(&first, &shared));
    EXPECT_EQ(SND_ERR_PLAY, sndGetError());
    // A sample without a buffer.
    sndSample empty = bareSample(SND_16BITS | SND_MONO, 16);
    EXPECT_FALSE(first.ops.setCurrentSample(&first, &empty));
    EXPECT_EQ(SND_ERR_INVALID_PARAM, sndGetError());
    EXPECT_FALSE(first.ops.checkArgument(nullptr));
    EXPECT_EQ(-1, first.ops.getHardwareVoice(&first));
    dsFreeVoice(&first);
    dsFreeVoice(&second);
    shared.ops.freeBuffer(&shared);
}

// With injected hardware voices the hardware paths open: the listener, 3D buffers of hardware
// samples, and pan refused on them.
TEST_F(DsoundDriverTest, HardwareSamplesGetThreeDBuffers) {
    audio_testing::setCaps(hardwareCaps(8));
    ASSERT_TRUE(dsInit(22050));
    EXPECT_EQ(1u, sndDirectSoundDriver.useHardware2D);
    EXPECT_EQ(8, sndState->hardware2DChannels);
    sndSample sample = bareSample(SND_16BITS | SND_MONO | SND_HW2D | SND_STOP_PREVIOUS, 512);
    dsSetSampleOps(&sample);
    ASSERT_TRUE(sample.ops.createBuffer(&sample));
    sndChannel channel = bareChannel(0);
    ASSERT_TRUE(channel.ops.setCurrentSample(&channel, &sample));
    EXPECT_FALSE(channel.ops.setPan(&channel, 64));
    EXPECT_EQ(SND_ERR_INVALID_PARAM, sndGetError());
    channel.position3D[0] = 4.0f;
    channel.minDistance = 1.0f;
    channel.maxDistance = 100.0f;
    EXPECT_TRUE(channel.ops.set3DAttributes(&channel));
    EXPECT_TRUE(channel.ops.start(nullptr, &channel, &sample));
    EXPECT_TRUE(channel.ops.setFrequency(&channel, 1000000)); // clamped to the device's range
    // The update hands the engine's listener to the device's.
    const snd3DSettings saved = snd3D;
    snd3D.listeners[0].position[0] = 1.0f;
    snd3D.listeners[0].position[1] = 2.0f;
    snd3D.listeners[0].position[2] = 3.0f;
    snd3D.rolloffScale = 2.0f;
    dsUpdate();
    snd3D = saved;
    auto* device = static_cast<IDirectSound*>(dsGetObject());
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(DS_OK, device->CreateSoundBuffer(&desc, &primary, nullptr));
    IDirectSound3DListener* deviceListener = nullptr;
    ASSERT_EQ(DS_OK, primary->QueryInterface(IID_IDirectSound3DListener,
                                             reinterpret_cast<void**>(&deviceListener)));
    DS3DLISTENER seen{};
    seen.dwSize = sizeof seen;
    deviceListener->GetAllParameters(&seen);
    EXPECT_EQ(2.0f, seen.vPosition.y);
    EXPECT_EQ(3.0f, seen.vPosition.z);
    EXPECT_EQ(2.0f, seen.flRolloffFactor);
    EXPECT_EQ(1.0f, seen.vOrientFront.z);
    EXPECT_EQ(1.0f, seen.vOrientTop.y);
    deviceListener->Release();
    primary->Release();
    channel.ops.stop(&channel);
    dsFreeVoice(&channel);
    sample.ops.freeBuffer(&sample);
}

// The engine on the DirectSound driver, brought up as start-up does it: the driver, the software
// output, a few software channels, the primary mix buffer playing on channel -1000, and the mixer
// thread following its play cursor.
class DsoundEngine {
public:
    bool up() {
        sndEngineState* s = sndState;
        s->mixRate = 22050;
        s->softwareChannels = 4;
        s->sampleSlots = 256;
        s->effectsVolume = 255;
        if (!dsInit(22050))
            return false;
        s->requestedBuffer = 100;
        s->bufferLength = 200;
        if (!sndSoftwareInit())
            return false;
        s->totalChannels = 4;
        s->samples =
            static_cast<sndSample**>(sndMemCalloc(nullptr, 256 * sizeof(sndSample*), "test", 0));
        s->channels = static_cast<sndChannel*>(
            sndMemCalloc(nullptr, (4 + SND_EXTRA_CHANNELS) * sizeof(sndChannel), "test", 0));
        s->software = {0, 3, 0};
        s->hardware2D = {4, 3, 4};
        s->hardware3D = {4, 3, 4};
        for (int i = 0; i < 4 + SND_EXTRA_CHANNELS; ++i) {
            sndChannelReset(&s->channels[i], i);
            if (i < 4) {
                sndSoftwareSetChannelOps(&s->channels[i]);
                s->channels[i].ops.allocVoice(&s->channels[i]);
            } else {
                sndSetDefaultChannelOps(&s->channels[i]);
            }
        }
        s->mixBufferChannel =
            static_cast<sndChannel*>(sndMemCalloc(nullptr, sizeof(sndChannel), "test", 0));
        sndChannelReset(s->mixBufferChannel, SND_MIXBUFFER_CHANNEL);
        s->mixBufferChannel->handle = SND_MIXBUFFER_CHANNEL;
        dsSetChannelOps(s->mixBufferChannel);
        s->mixBufferChannel->ops.setVolume(s->mixBufferChannel, 255);
        s->mixBufferChannel->ops.setFrequency(s->mixBufferChannel, 22050);
        s->mixBufferChannel->ops.setPan(s->mixBufferChannel, -1);
        s->mixBuffer = sndSampleAlloc(-2, s->mixBufferSamples, 0x80084052u, 22050, 255, -1, 255);
        if (s->mixBuffer == nullptr)
            return false;
        s->initialised = true;
        if (sndPlaySample(SND_MIXBUFFER_CHANNEL, s->mixBuffer) != SND_MIXBUFFER_CHANNEL)
            return false;
        sndChannelSetReserved(SND_MIXBUFFER_CHANNEL, true);
        return sndMixerThreadStart();
    }

    void down() {
        sndEngineState* s = sndState;
        if (s->initialised) {
            sndChannelStop(SND_ALL);
            sndChannelStop(SND_MIXBUFFER_CHANNEL);
        }
        sndSoftwareClose();
        s->initialised = false;
        sndSampleFree(s->mixBuffer);
        for (int i = 0; s->samples != nullptr && i < 256; ++i) {
            if (s->samples[i] != nullptr)
                sndSampleFree(s->samples[i]);
        }
        for (int i = 0; s->channels != nullptr && i < 4; ++i) {
            s->channels[i].ops.freeVoice(&s->channels[i]);
        }
        if (s->mixBufferChannel != nullptr)
            s->mixBufferChannel->ops.freeVoice(s->mixBufferChannel);
        sndMemFree(nullptr, s->samples);
        sndMemFree(nullptr, s->channels);
        sndMemFree(nullptr, s->mixBufferChannel);
        s->samples = nullptr;
        s->channels = nullptr;
        s->mixBufferChannel = nullptr;
        s->mixBuffer = nullptr;
        dsClose();
    }

    // A 440 Hz mono tone of `seconds` at `amplitude`, as a sample of the table.
    static sndSample* tone(double seconds, double amplitude) {
        std::vector<int16_t> values(static_cast<size_t>(22050 * seconds));
        for (size_t i = 0; i < values.size(); ++i) {
            values[i] = static_cast<int16_t>(std::lround(
                amplitude * std::sin(2 * M_PI * 440.0 * static_cast<double>(i) / 22050)));
        }
        return sample(values);
    }

    static sndSample* sample(const std::vector<int16_t>& values, uint32_t loop = 0) {
        sndSample* sample = sndSampleAlloc(-1, static_cast<int>(values.size()),
                                           SND_16BITS | SND_MONO | SND_2D | loop, 22050, 255, -1,
                                           255);
        if (sample != nullptr)
            sndSampleUploadAll(sample, values.data(), SND_16BITS | SND_MONO);
        return sample;
    }
};

template <typename Condition> bool within(double seconds, Condition condition) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool restsWithTheOutputPaused() {
    return sndMixerResting() && audio_testing::outputPaused(static_cast<LPDIRECTSOUND>(dsGetObject()));
}

using test_support::ScopedEnv;

// The frames SDL's disk driver wrote, one channel each; the file is removed.
bool readDiskOutput(const char* path, std::vector<int16_t>* left, std::vector<int16_t>* right) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    int16_t pair[2];
    while (std::fread(pair, sizeof pair, 1, file) == 1) {
        left->push_back(pair[0]);
        right->push_back(pair[1]);
    }
    std::fclose(file);
    std::remove(path);
    return true;
}

size_t firstSounding(const std::vector<int16_t>& frames) {
    size_t first = 0;
    while (first < frames.size() && frames[first] == 0)
        ++first;
    return first;
}

// The engine on SDL's dummy driver: the mixer thread follows the play cursor of channel -1000 and
// refills the mix buffer; a sound plays to its end and everything closes.
TEST_F(DsoundDriverTest, EngineMixesThroughTheDummyDriverOnItsOwnThread) {
    DsoundEngine engine;
    ASSERT_TRUE(engine.up());
    sndSample* sound = DsoundEngine::tone(0.1, 8000);
    ASSERT_NE(nullptr, sound);
    const int handle = sndPlaySample(SND_FREE, sound);
    ASSERT_GE(handle, 0);
    const int first = dsGetPosition(sndState->mixBufferChannel);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int position = first;
    while (position == first && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        position = dsGetPosition(sndState->mixBufferChannel);
    }
    EXPECT_NE(first, position);
    EXPECT_LT(position, sndState->mixBufferSamples);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_FALSE(sndChannelIsPlaying(handle)); // the 0.1 s sound has been mixed to its end
    engine.down();
}

// The same through SDL's disk driver: a quarter second of 440 Hz lands in the file for its length
// and at its level.
TEST_F(DsoundDriverTest, ToneReachesTheDiskDriverThroughTheEngine) {
    char path[] = "/tmp/fennimoor-engine-audio-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        ScopedEnv driver("SDL_AUDIODRIVER", "disk");
        ScopedEnv file("SDL_DISKAUDIOFILE", path);
        DsoundEngine engine;
        ASSERT_TRUE(engine.up());
        sndSample* sound = DsoundEngine::tone(0.25, 8000);
        ASSERT_NE(nullptr, sound);
        const int handle = sndPlaySample(SND_FREE, sound);
        ASSERT_GE(handle, 0);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (sndChannelIsPlaying(handle) && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Let the mixed blocks behind it leave the buffer.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        engine.down();
    }
    std::vector<int16_t> left, right;
    ASSERT_TRUE(readDiskOutput(path, &left, &right));
    const size_t first = firstSounding(right);
    size_t last = right.size();
    while (last > first && right[last - 1] == 0)
        --last;
    ASSERT_LT(first, right.size());
    EXPECT_NEAR(22050 / 4, static_cast<double>(last - first), 8.0);
    int peakLeft = 0, peakRight = 0;
    for (size_t i = first; i < last; ++i) {
        peakLeft = std::max(peakLeft, std::abs(static_cast<int>(left[i])));
        peakRight = std::max(peakRight, std::abs(static_cast<int>(right[i])));
    }
    // The tone's pan is -1 (no pan law), so it leaves the mixer at its own level; the device's
    // pan of the mix buffer takes 5 hundredths of a decibel off the left.
    EXPECT_EQ(8000, peakRight);
    EXPECT_NEAR(8000.0 * std::pow(10.0, -5 / 2000.0), peakLeft, 1.0);
}

// The values as the device sees them: volume through the table, pan through it on either
// side, -1 as the centre; the mix buffer's buffer flags.
TEST_F(DsoundDriverTest, VolumeAndPanReachTheDeviceThroughTheTable) {
    ASSERT_TRUE(dsInit(22050));
    sndSample sample = bareSample(0x80084052u, 512);
    dsSetSampleOps(&sample);
    ASSERT_TRUE(sample.ops.createBuffer(&sample));
    IDirectSoundBuffer* buffer = dsSampleBuffer(&sample);
    ASSERT_NE(nullptr, buffer);
    DSBCAPS caps{};
    caps.dwSize = sizeof caps;
    buffer->GetCaps(&caps);
    // No window was set, so the buffer keeps playing without the focus.
    EXPECT_EQ(0x100E8u | DSBCAPS_GLOBALFOCUS, caps.dwFlags);
    EXPECT_EQ(512u * 4, caps.dwBufferBytes);

    sndChannel channel = bareChannel(SND_MIXBUFFER_CHANNEL);
    ASSERT_TRUE(channel.ops.setCurrentSample(&channel, &sample));
    const struct {
        int pan;
        LONG device;
    } pans[] = {
        {0, -10000}, {255, 10000}, {-1, 5}, {64, dsVolumeTable[128]}, {192, -dsVolumeTable[126]}};
    for (const auto& p : pans) {
        channel.ops.setPan(&channel, p.pan);
        LONG seen = 1;
        buffer->GetPan(&seen);
        EXPECT_EQ(p.device, seen) << p.pan;
    }
    const struct {
        int volume;
        LONG device;
    } volumes[] = {{0, -10000}, {255, 0}, {128, -997}, {300, 0}};
    for (const auto& v : volumes) {
        channel.ops.setVolume(&channel, v.volume);
        LONG seen = 1;
        buffer->GetVolume(&seen);
        EXPECT_EQ(v.device, seen) << v.volume;
    }
    channel.flags |= SND_CHANNEL_MUTED;
    channel.ops.setVolume(&channel, 255);
    LONG muted = 0;
    buffer->GetVolume(&muted);
    EXPECT_EQ(-10000, muted);
    channel.ops.stop(&channel);
    dsFreeVoice(&channel);
    sample.ops.freeBuffer(&sample);
}

TEST_F(DsoundDriverTest, WithoutAWindowTheForegroundWindowGetsTheCooperativeLevel) {
    const RECT bounds = {0, 0, 100, 100};
    HWND window = winuser::WindowTable::instance().add(nullptr, bounds);
    winuser::WindowTable::instance().setForeground(window);
    ASSERT_TRUE(dsInit(22050));
    EXPECT_EQ(window, audio_testing::cooperativeWindow(static_cast<IDirectSound*>(dsGetObject())));
    dsClose();
    HWND own = winuser::WindowTable::instance().add(nullptr, bounds);
    sndState->window = own;
    ASSERT_TRUE(dsInit(22050));
    EXPECT_EQ(own, audio_testing::cooperativeWindow(static_cast<IDirectSound*>(dsGetObject())));
    dsClose();
    winuser::WindowTable::instance().remove(own);
    winuser::WindowTable::instance().remove(window);
}

// A buffer the device took away is restored by the next lock, plays looping again, and the lock
// still succeeds.
TEST_F(DsoundDriverTest, ALostMixBufferIsRestoredByTheNextLock) {
    ASSERT_TRUE(dsInit(22050));
    sndSample sample = bareSample(0x80084052u, 512);
    dsSetSampleOps(&sample);
    ASSERT_TRUE(sample.ops.createBuffer(&sample));
    audio_testing::loseAllBuffers();
    IDirectSoundBuffer* buffer = dsSampleBuffer(&sample);
    DWORD status = 0;
    buffer->GetStatus(&status);
    EXPECT_EQ(static_cast<DWORD>(DSBSTATUS_BUFFERLOST), status);
    void *p1, *p2;
    int l1, l2;
    ASSERT_TRUE(sample.ops.lock(&sample, 1024, 512, &p1, &p2, &l1, &l2));
    EXPECT_EQ(512, l1);
    EXPECT_TRUE(sample.ops.unlock(&sample, p1, p2, l1, l2));
    buffer->GetStatus(&status);
    EXPECT_EQ(static_cast<DWORD>(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING | DSBSTATUS_LOCSOFTWARE),
              status);
    buffer->Stop();
    sample.ops.freeBuffer(&sample);
}

// Silence costs nothing: once a sound has played out the mixer rests and the device is paused,
// and after a while of rest closed. A sound started from either wakes both and reaches the output
// whole, from its first sample: a cosine starts at its peak, so a start cut short would shift
// every frame after the mixer's volume ramp (which fades each start in over its first frames).
TEST_F(DsoundDriverTest, ASoundStartedFromSilenceReachesTheOutputFromItsFirstSample) {
    struct Case {
        const char* what;
        int restMs; // before the device is closed (-1: the usual while, longer than the test)
    } cases[] = {{"the device paused", -1}, {"the device closed after a rest", 20}};
    std::vector<int16_t> values(22050 / 10);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<int16_t>(
            std::lround(8000 * std::cos(2 * M_PI * 440.0 * static_cast<double>(i) / 22050)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        audio_testing::setOutputRestMs(c.restMs);
        char path[] = "/tmp/fennimoor-engine-rest-XXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        close(fd);
        size_t ramp = 0;
        {
            ScopedEnv driver("SDL_AUDIODRIVER", "disk");
            ScopedEnv file("SDL_DISKAUDIOFILE", path);
            DsoundEngine engine;
            ASSERT_TRUE(engine.up());
            ASSERT_TRUE(within(3.0, restsWithTheOutputPaused));
            auto* device = static_cast<LPDIRECTSOUND>(dsGetObject());
            if (c.restMs >= 0) {
                ASSERT_TRUE(within(1.0, [device] { return !audio_testing::outputOpen(device); }));
            }
            sndSample* sound = DsoundEngine::sample(values);
            ASSERT_NE(nullptr, sound);
            const int handle = sndPlaySample(SND_FREE, sound);
            ASSERT_GE(handle, 0);
            EXPECT_TRUE(within(1.0, [] { return !sndMixerResting(); }));
            EXPECT_TRUE(within(3.0, [handle] { return !sndChannelIsPlaying(handle); }));
            // Resting again means the mixed blocks behind the sound have left the buffer.
            EXPECT_TRUE(within(3.0, restsWithTheOutputPaused));
            ramp = static_cast<size_t>(sndState->rampLength);
            engine.down();
        }
        std::vector<int16_t> left, right;
        ASSERT_TRUE(readDiskOutput(path, &left, &right));
        // The ramp rises from nothing: the sound's first frame leaves at gain 0, the next at
        // 1/ramp.
        const size_t first = firstSounding(right);
        ASSERT_GT(first, 0u);
        const size_t start = first - 1;
        ASSERT_LE(start + values.size() + 1, right.size());
        ASSERT_LT(ramp, values.size());
        for (size_t i = 0; i < ramp; ++i)
            ASSERT_NEAR(values[i] * static_cast<double>(i) / ramp, right[start + i], 1.0) << i;
        for (size_t i = ramp; i < values.size(); ++i)
            ASSERT_EQ(values[i], right[start + i]) << "frame " << i;
        EXPECT_EQ(0, right[start + values.size()]);
    }
    audio_testing::setOutputRestMs(-1);
}

// The mixer rests only while nothing can sound: a looping sound keeps it mixing, a paused one lets
// it rest, resuming wakes it, and stopping lets it rest again.
TEST_F(DsoundDriverTest, TheMixerRestsOnlyWhileNothingCanSound) {
    DsoundEngine engine;
    ASSERT_TRUE(engine.up());
    ASSERT_TRUE(within(3.0, restsWithTheOutputPaused));
    sndSample* loop = DsoundEngine::sample(std::vector<int16_t>(512, 4000), SND_LOOP_NORMAL);
    ASSERT_NE(nullptr, loop);
    const int handle = sndPlaySample(SND_FREE, loop);
    ASSERT_GE(handle, 0);
    ASSERT_TRUE(within(1.0, [] { return !sndMixerResting(); }));
    const int position = dsGetPosition(sndState->mixBufferChannel);
    EXPECT_TRUE(within(1.0, [position] {
        return dsGetPosition(sndState->mixBufferChannel) != position;
    }));
    // Two mix buffers' length of the loop: still mixing.
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * sndState->bufferMs));
    EXPECT_FALSE(sndMixerResting());
    ASSERT_TRUE(sndChannelSetPaused(handle, true));
    EXPECT_TRUE(within(3.0, restsWithTheOutputPaused));
    ASSERT_TRUE(sndChannelSetPaused(handle, false));
    EXPECT_TRUE(within(1.0, [] { return !sndMixerResting(); }));
    EXPECT_FALSE(audio_testing::outputPaused(static_cast<LPDIRECTSOUND>(dsGetObject())));
    ASSERT_TRUE(sndChannelStop(handle));
    EXPECT_TRUE(within(3.0, restsWithTheOutputPaused));
    engine.down();
}
