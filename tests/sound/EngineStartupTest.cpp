// Start-up and shut-down of the engine through every output: the settings taken only while the
// engine is down, the channel table and the primary mix buffer, repeated starts, the automatic
// output choice, the effects volume and the channel counts.
#include "sound/output_drivers.h"
#include "sound/output_winmm.h"
#include "sound/rorozu_init.h"
#include "sound/rorozu_music.h"
#include "sound/rorozu_sample.h"
#include "sound/rorozu_stream.h"
#include "sound/rorozu_testing.h"
#include "sound/sound_software.h"
#include "tests/sound/WavChunkWriter.h"

#include "platform/audio/audio_testing.h"
#include "tests/support/ScopedEnv.h"
#include "tools/soundgen/S3mFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

class EngineStartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        audio_testing::resetInjections();
        sndStateDefaults();
        sndClearError();
    }
    void TearDown() override {
        sndClose();
        audio_testing::resetInjections();
        sndStateDefaults();
    }

    // A 16-bit mono 2D sample of a constant value.
    static sndSample* constant(int frames, int16_t value, uint32_t extraMode = 0) {
        std::vector<int16_t> values(static_cast<size_t>(frames), value);
        sndSample* s = sndSampleAlloc(-1, frames, SND_16BITS | SND_MONO | SND_2D | extraMode,
                                      sndState->mixRate, 255, -1, 255);
        if (s != nullptr) {
            sndSampleUploadAll(s, values.data(), SND_16BITS | SND_MONO);
        }
        return s;
    }
};

// What a started engine must hold, whatever its output.
void expectStarted(int softwareChannels) {
    EXPECT_TRUE(sndState->initialised);
    EXPECT_EQ(softwareChannels, sndGetMaxChannels());
    EXPECT_EQ(255, sndState->effectsVolume);
    ASSERT_NE(nullptr, sndState->channels);
    ASSERT_NE(nullptr, sndState->samples);
    EXPECT_EQ(256, sndState->sampleSlots);
    EXPECT_EQ(0, sndState->software.first);
    EXPECT_EQ(softwareChannels - 1, sndState->software.last);
    for (int i = 0; i < softwareChannels; ++i) {
        const sndChannel& c = sndState->channels[i];
        EXPECT_EQ(i, c.index);
        EXPECT_EQ(255, c.volume);
        EXPECT_EQ(128, c.pan);
        EXPECT_EQ(nullptr, c.currentSample);
    }
    if (softwareChannels > 0) {
        ASSERT_NE(nullptr, sndState->mixBuffer);
        EXPECT_STREQ("ROROZU Primary MixBuffer", sndState->mixBuffer->name);
        ASSERT_NE(nullptr, sndState->mixBufferChannel);
        EXPECT_EQ(sndState->mixBuffer, sndState->mixBufferChannel->currentSample);
        EXPECT_TRUE(sndState->mixBufferChannel->flags & SND_CHANNEL_RESERVED);
    }
}

void expectClosed() {
    EXPECT_FALSE(sndState->initialised);
    EXPECT_EQ(nullptr, sndState->channels);
    EXPECT_EQ(nullptr, sndState->samples);
    EXPECT_EQ(nullptr, sndState->mixBuffer);
    EXPECT_EQ(nullptr, sndState->mixBufferChannel);
    EXPECT_EQ(nullptr, sndState->mixer);
    EXPECT_EQ(nullptr, sndState->mixerThread);
    EXPECT_EQ(nullptr, sndState->dspUnits);
    EXPECT_EQ(nullptr, sndState->streamThread);
    EXPECT_EQ(nullptr, sndState->loadThread);
    EXPECT_EQ(-1, sndState->bufferLength);
    EXPECT_FALSE(sndState->driversEnumerated);
    EXPECT_EQ(0, sndState->driverCount);
}

using test_support::ScopedEnv;

} // namespace

TEST_F(EngineStartupTest, BufferLengthIsAtLeastTwentyFiveAndAMultipleOfIt) {
    const struct {
        int asked;
        int stored;
    } cases[] = {{10, 25},
                 {-7, 25},
                 {25, 25},
                 {99, 75},
                 {100, 100},
                 {1999, 1975},
                 // A request the frame arithmetic could not hold is bounded.
                 {1000000, 2000},
                 {0x7FFFFFFF, 2000}};
    for (const auto& c : cases) {
        EXPECT_TRUE(sndSetBufferSize(c.asked)) << c.asked;
        EXPECT_EQ(c.stored, sndState->bufferLength) << c.asked;
    }
}

TEST_F(EngineStartupTest, AutomaticOutputIsDirectSoundFromVersionFive) {
    EXPECT_TRUE(sndSetOutput(SND_OUTPUT_AUTOMATIC));
    EXPECT_EQ(SND_OUTPUT_DSOUND, sndGetOutput());
    EXPECT_EQ(&sndDirectSoundDriver, sndState->driver);
    const struct {
        int type;
        sndOutputDriver* driver;
    } cases[] = {{1, &sndWinmmDriver},   {2, &sndDirectSoundDriver}, {12, &sndNoSoundDriver},
                 {0, &sndNoSoundDriver}, {3, &sndNoSoundDriver},     {99, &sndNoSoundDriver}};
    for (const auto& c : cases) {
        sndState->driversEnumerated = true;
        EXPECT_TRUE(sndSetOutput(c.type));
        EXPECT_EQ(c.type, sndGetOutput());
        EXPECT_EQ(c.driver, sndState->driver) << c.type;
        EXPECT_FALSE(sndState->driversEnumerated) << c.type;
    }
    // The same type again changes nothing.
    sndState->driversEnumerated = true;
    EXPECT_TRUE(sndSetOutput(99));
    EXPECT_TRUE(sndState->driversEnumerated);
}

TEST_F(EngineStartupTest, BadArgumentsFailWithErrorFourteen) {
    sndSetOutput(SND_OUTPUT_NONREALTIME);
    const struct {
        int rate;
        int channels;
    } cases[] = {{3999, 32}, {65536, 32}, {22050, 1025}, {22050, -1}};
    for (const auto& c : cases) {
        EXPECT_FALSE(sndInit(c.rate, c.channels, 0)) << c.rate << " " << c.channels;
        EXPECT_EQ(SND_ERR_INVALID_PARAM, sndGetError());
        EXPECT_FALSE(sndState->initialised);
    }
    EXPECT_TRUE(sndInit(4000, 1024, 0));
    expectStarted(1024);
}

TEST_F(EngineStartupTest, SettingsAreRefusedWhileStartedAndKeptOverAClose) {
    sndSetOutput(SND_OUTPUT_NONREALTIME);
    HWND window = reinterpret_cast<HWND>(0x1234);
    ASSERT_TRUE(sndSetWindow(window));
    ASSERT_TRUE(sndSetBufferSize(150));
    ASSERT_TRUE(sndInit(22050, 32, 0));
    EXPECT_EQ(150, sndState->requestedBuffer);
    EXPECT_EQ(300, sndState->bufferLength);

    EXPECT_FALSE(sndSetOutput(SND_OUTPUT_WINMM));
    EXPECT_EQ(SND_ERR_INITIALISED, sndGetError());
    EXPECT_FALSE(sndSetBufferSize(50));
    EXPECT_EQ(SND_ERR_INITIALISED, sndGetError());
    EXPECT_FALSE(sndSetWindow(nullptr));
    EXPECT_EQ(SND_ERR_INITIALISED, sndGetError());
    EXPECT_EQ(SND_OUTPUT_NONREALTIME, sndGetOutput());
    EXPECT_EQ(300, sndState->bufferLength);
    EXPECT_EQ(window, sndState->window);

    sndClose();
    expectClosed();
    // The buffer goes back to its default; the output and the window stay.
    EXPECT_EQ(SND_OUTPUT_NONREALTIME, sndGetOutput());
    EXPECT_EQ(window, sndState->window);
    ASSERT_TRUE(sndInit(22050, 32, 0));
    EXPECT_EQ(50, sndState->requestedBuffer);
    EXPECT_EQ(100, sndState->bufferLength);
}

// The non-real-time output starts without threads and mixes one block per update into the
// capture; the mix buffer channel plays from the start.
TEST_F(EngineStartupTest, NonRealTimeOutputMixesOneBlockPerUpdate) {
    rorozu_testing::BlockCapture capture;
    sndSetOutput(SND_OUTPUT_NONREALTIME);
    ASSERT_TRUE(sndInit(22050, 32, 0));
    expectStarted(32);
    EXPECT_EQ(nullptr, sndState->mixerThread);
    EXPECT_EQ(1u, sndState->nonRealTime & 1u);
    EXPECT_GE(sndGetMixer(), 5); // one of the quality mixers
    EXPECT_LE(sndGetMixer(), 7);
    // Start-up itself runs one update.
    EXPECT_EQ(static_cast<size_t>(sndState->blockLength) * 2, capture.samples().size());

    sndSample* sound = constant(4000, 8000);
    ASSERT_NE(nullptr, sound);
    capture.clear();
    int handle = sndPlaySample(SND_FREE, sound);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(1, sndGetChannelsPlaying());
    for (int i = 0; i < 3; ++i) {
        sndUpdate();
    }
    ASSERT_EQ(static_cast<size_t>(sndState->blockLength) * 6, capture.samples().size());
    EXPECT_NE(0, capture.samples()[100]);
    for (int i = 0; i < 20; ++i) {
        sndUpdate();
    }
    EXPECT_FALSE(sndChannelIsPlaying(handle));
    EXPECT_EQ(0, sndGetChannelsPlaying());
}

TEST_F(EngineStartupTest, WithoutSoftwareChannelsThereIsNoMixBuffer) {
    for (int type : {SND_OUTPUT_NONREALTIME, SND_OUTPUT_NOSOUND}) {
        sndSetOutput(type);
        ASSERT_TRUE(sndInit(22050, 0, 0)) << type;
        EXPECT_TRUE(sndState->initialised);
        EXPECT_EQ(0, sndGetMaxChannels());
        EXPECT_EQ(nullptr, sndState->mixBuffer);
        EXPECT_EQ(nullptr, sndState->mixBufferChannel);
        EXPECT_EQ(nullptr, sndState->mixerThread);
        EXPECT_EQ(0, sndGetChannelsPlaying());
        EXPECT_EQ(SND_ERR_NONE, sndGetError());
        sndClose();
        expectClosed();
    }
}

TEST_F(EngineStartupTest, CountsBeforeStartUpAnswerErrorTwo) {
    EXPECT_EQ(0, sndGetChannelsPlaying());
    EXPECT_EQ(SND_ERR_UNINITIALISED, sndGetError());
    EXPECT_EQ(0, sndGetMaxChannels());
    sndClose(); // closing an engine that never started is harmless
    expectClosed();
}

// A second start-up restarts the engine: the sample table's samples are freed with the old one.
TEST_F(EngineStartupTest, StartingAgainFreesTheSampleTable) {
    sndSetOutput(SND_OUTPUT_NONREALTIME);
    ASSERT_TRUE(sndInit(22050, 32, 0));
    sndSample* sound = constant(1000, 1000);
    ASSERT_NE(nullptr, sound);
    int slot = sound->index;
    ASSERT_GE(slot, 0);
    ASSERT_GE(sndPlaySample(SND_FREE, sound), 0);
    ASSERT_TRUE(sndInit(44100, 16, 0));
    expectStarted(16);
    EXPECT_EQ(44100, sndState->mixRate);
    EXPECT_EQ(nullptr, sndState->samples[slot]);
    EXPECT_EQ(0, sndGetChannelsPlaying());
}

TEST_F(EngineStartupTest, EffectsVolumeScalesOnlyChannelsThatFollowIt) {
    sndSetEffectsVolume(300);
    EXPECT_EQ(255, sndGetEffectsVolume());
    sndSetEffectsVolume(-5);
    EXPECT_EQ(0, sndGetEffectsVolume());

    sndSetOutput(SND_OUTPUT_NONREALTIME);
    ASSERT_TRUE(sndInit(22050, 32, 0));
    EXPECT_EQ(255, sndGetEffectsVolume()); // start-up sets it again
    sndSample* sound = constant(20000, 8000);
    ASSERT_NE(nullptr, sound);
    int followsEffects = sndPlaySample(SND_FREE, sound);
    int absolute = sndPlaySample(SND_FREE, sound);
    ASSERT_GE(followsEffects, 0);
    ASSERT_GE(absolute, 0);
    ASSERT_TRUE(sndChannelSetVolumeScaled(followsEffects, 200));
    ASSERT_TRUE(sndChannelSetVolume(absolute, 200));
    sndChannel* scaled = sndChannelGet(followsEffects);
    sndChannel* kept = sndChannelGet(absolute);
    ASSERT_NE(nullptr, scaled);
    ASSERT_NE(nullptr, kept);

    sndSetEffectsVolume(102);
    EXPECT_EQ(102, sndGetEffectsVolume());
    EXPECT_EQ(200, sndChannelGetVolume(followsEffects)); // its own volume is unchanged
    EXPECT_EQ(200 * 102 / 255, scaled->swVolume);        // what the mixer gets is scaled
    EXPECT_EQ(200, kept->swVolume);
    sndSetEffectsVolume(0);
    EXPECT_EQ(0, scaled->swVolume);
    EXPECT_EQ(200, kept->swVolume);
}

// Repeated start-up and shut-down through the outputs that need no device: the capture
// (non-real-time) output and no sound, whose mixer thread follows the clock.
TEST_F(EngineStartupTest, RepeatedStartAndCloseThroughTheDevicelessOutputs) {
    for (int type : {SND_OUTPUT_NONREALTIME, SND_OUTPUT_NOSOUND}) {
        sndSetOutput(type);
        for (int round = 0; round < 3; ++round) {
            ASSERT_TRUE(sndInit(22050, 32, 0)) << type << " " << round;
            expectStarted(32);
            EXPECT_EQ(type == SND_OUTPUT_NOSOUND, sndState->mixerThread != nullptr);
            EXPECT_EQ(type == SND_OUTPUT_NOSOUND, sndState->streamThread != nullptr);
            sndSample* sound = constant(2000, 4000);
            ASSERT_NE(nullptr, sound);
            EXPECT_GE(sndPlaySample(SND_FREE, sound), 0);
            if (type == SND_OUTPUT_NOSOUND) {
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
            } else {
                sndUpdate();
            }
            sndClose();
            expectClosed();
            EXPECT_EQ(SND_ERR_NONE, sndGetError());
        }
    }
}

// DirectSound on the emulated device behind SDL's dummy driver: no hardware voices, so every
// channel is a software channel, and the longer default buffer.
TEST_F(EngineStartupTest, DirectSoundOnTheDummyDriverHasOnlySoftwareVoices) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(sndInit(22050, 32, 0)) << sndGetError();
        EXPECT_EQ(SND_OUTPUT_DSOUND, sndGetOutput());
        expectStarted(32);
        EXPECT_EQ(0, sndState->hardware2DChannels);
        EXPECT_EQ(0, sndState->hardware3DChannels);
        EXPECT_EQ(0u, sndDirectSoundDriver.useHardware2D);
        EXPECT_EQ(0u, sndDirectSoundDriver.useHardware3D);
        EXPECT_TRUE(sndState->emulatedDevice);
        EXPECT_EQ(100, sndState->requestedBuffer);
        EXPECT_EQ(200, sndState->bufferLength);
        EXPECT_NE(nullptr, sndState->mixerThread);
        EXPECT_NE(nullptr, sndState->streamThread);
        EXPECT_NE(nullptr, dsGetObject());

        sndSample* sound = constant(2205, 8000);
        ASSERT_NE(nullptr, sound);
        int handle = sndPlaySample(SND_FREE, sound);
        ASSERT_GE(handle, 0);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (sndChannelIsPlaying(handle) && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_FALSE(sndChannelIsPlaying(handle)); // mixed to its end by the mixer thread
        sndClose();
        expectClosed();
        EXPECT_EQ(nullptr, dsGetObject());
    }
}

// A DirectSound device that cannot be created fails start-up with the driver's code and leaves
// the engine down; the next start-up succeeds.
TEST_F(EngineStartupTest, DirectSoundFailureLeavesTheEngineDown) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    audio_testing::failCalls(audio_testing::DsCall::Create, E_FAIL, 1);
    EXPECT_FALSE(sndInit(22050, 32, 0));
    EXPECT_EQ(SND_ERR_INIT, sndGetError());
    EXPECT_FALSE(sndState->initialised);
    audio_testing::failCalls(audio_testing::DsCall::SetFormat, E_FAIL, 1);
    EXPECT_FALSE(sndInit(22050, 32, 0));
    EXPECT_EQ(SND_ERR_OUTPUT_FORMAT, sndGetError());
    EXPECT_FALSE(sndState->initialised);
    ASSERT_TRUE(sndInit(22050, 32, 0));
    expectStarted(32);
}

// Wave-out without a device fails cleanly with error 3, again and again; with ALSA's null PCM it
// starts with the longer default buffer and its mixer thread.
TEST_F(EngineStartupTest, WaveOutWithoutADeviceFailsCleanly) {
    audio_testing::setWaveOutPcm("fennimoor_no_such_pcm");
    ASSERT_TRUE(sndSetOutput(SND_OUTPUT_WINMM));
    for (int round = 0; round < 3; ++round) {
        EXPECT_FALSE(sndInit(22050, 32, 0));
        EXPECT_EQ(SND_ERR_INIT, sndGetError());
        EXPECT_FALSE(sndState->initialised);
        EXPECT_EQ(nullptr, winmmGetHandle());
    }
    sndClose();
    expectClosed();

    audio_testing::setWaveOutPcm("null");
    if (!sndInit(22050, 32, 0)) {
        GTEST_SKIP() << "ALSA has no null PCM here";
    }
    expectStarted(32);
    EXPECT_EQ(100, sndState->requestedBuffer);
    EXPECT_EQ(200, sndState->bufferLength);
    EXPECT_NE(nullptr, sndState->mixerThread);
    EXPECT_NE(nullptr, winmmGetHandle());
    sndClose();
    expectClosed();
    EXPECT_EQ(nullptr, winmmGetHandle());
}

// In non-real-time mode each update serves the streams for one block's time: a stream opened
// after start-up plays through the capture to its end and stops itself.
TEST_F(EngineStartupTest, UpdateServesStreamsInNonRealTimeMode) {
    rorozu_testing::BlockCapture capture;
    sndSetOutput(SND_OUTPUT_NONREALTIME);
    ASSERT_TRUE(sndInit(22050, 32, 0));
    EXPECT_EQ(23, sndState->nonRealTimeStep); // 512 frames at 22050 Hz
    std::vector<uint8_t> wav = wavtest::ChunkWriter()
                                   .chunk("fmt ", wavtest::pcmFormat(1, 16))
                                   .chunk("data", wavtest::pcm16Data(4410, 1))
                                   .bytes();
    sndStream* stream =
        sndStreamOpen(wav.data(), SND_LOAD_MEMORY | SND_LOOP_OFF, 0, static_cast<int>(wav.size()));
    ASSERT_NE(nullptr, stream);
    int channel = sndStreamPlay(SND_FREE, stream);
    ASSERT_GE(channel, 0);
    capture.clear();
    int updates = 0;
    while (sndChannelIsPlaying(channel) && updates < 200) {
        sndUpdate();
        ++updates;
    }
    EXPECT_FALSE(sndChannelIsPlaying(channel));
    // 0.2 s of sound and the countdown behind it: well under the 200 updates.
    EXPECT_LT(updates, 100);
    bool heard = false;
    for (int16_t v : capture.samples()) {
        heard = heard || v != 0;
    }
    EXPECT_TRUE(heard);
    // Closing the engine stops the stream service; the stream itself survives until closed.
    sndClose();
    EXPECT_TRUE(sndStreamClose(stream));
}

// On a device that mixes in hardware the default request is the shorter one; its hardware voices
// stay unused (no hardware maximum is asked for), so the channel table is the software channels.
TEST_F(EngineStartupTest, HardwareMixingDeviceGetsTheShorterBufferAndNoHardwareVoices) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    DSCAPS caps = audio_testing::defaultCaps();
    caps.dwFlags &= ~DSCAPS_EMULDRIVER;
    caps.dwMaxHw3DAllBuffers = 64;
    caps.dwMaxHw3DStreamingBuffers = 64;
    caps.dwFreeHw3DAllBuffers = 16;
    caps.dwFreeHw3DStreamingBuffers = 16;
    audio_testing::setCaps(caps);
    ASSERT_TRUE(sndInit(22050, 32, 0)) << sndGetError();
    EXPECT_FALSE(sndState->emulatedDevice);
    EXPECT_EQ(50, sndState->requestedBuffer);
    EXPECT_EQ(100, sndState->bufferLength);
    expectStarted(32);
    EXPECT_EQ(0, sndState->hardware2DChannels);
    EXPECT_EQ(0, sndState->hardware3DChannels);
    EXPECT_EQ(0u, sndDirectSoundDriver.useHardware2D);
    EXPECT_EQ(0u, sndDirectSoundDriver.useHardware3D);
}

// Songs survive a restart: stopped, still loaded, and ticking in frames of the new mix rate.
TEST_F(EngineStartupTest, SongsSurviveARestartStoppedAndRetimed) {
    rorozu_testing::BlockCapture capture;
    auto heard = [&capture] {
        capture.clear();
        for (int i = 0; i < 8; ++i) {
            sndUpdate();
        }
        for (int16_t v : capture.samples()) {
            if (v != 0) {
                return true;
            }
        }
        return false;
    };
    sndSetOutput(SND_OUTPUT_NONREALTIME);
    ASSERT_TRUE(sndInit(22050, 32, 0));
    std::vector<uint8_t> module =
        soundgen::writeS3m(soundgen::S3mFixtures::byName("speed_A03").module);
    sndSong* song = sndMusicLoadMemory(module.data(), 0, static_cast<int>(module.size()),
                                       SND_LOAD_MEMORY, nullptr, 0);
    ASSERT_NE(nullptr, song);
    ASSERT_TRUE(sndMusicPlay(song));
    EXPECT_EQ(441, song->samplesPerTick);
    EXPECT_TRUE(heard());
    EXPECT_TRUE(sndMusicIsPlaying(song));

    ASSERT_TRUE(sndInit(44100, 32, 0));
    EXPECT_EQ(song, sndState->songs);
    EXPECT_FALSE(sndMusicIsPlaying(song));
    EXPECT_EQ(882, song->samplesPerTick);
    EXPECT_FALSE(heard());
    EXPECT_TRUE(sndMusicPlay(song));
    EXPECT_TRUE(heard());
    sndClose();
    EXPECT_FALSE(sndMusicIsPlaying(song));
    EXPECT_TRUE(sndMusicFree(song));
    EXPECT_EQ(nullptr, sndState->songs);
}
