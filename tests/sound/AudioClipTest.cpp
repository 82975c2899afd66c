// Sound clips through the capture output: lazy loading from archive items and files, play, loop,
// stop and pause of samples and streams, the ramps, the effects volume, a missing item playing
// silence without a message box, the engine's start and stop for the whole program, the audio
// lock's place in the start-up order, and clips played from several threads.
#include "sound/AudioClip.h"

#include "lang/ResourceFile.h"
#include "sound/rorozu_init.h"
#include "sound/rorozu_music.h"
#include "sound/rorozu_sample.h"
#include "sound/rorozu_testing.h"

#include "platform/audio/audio_testing.h"
#include "platform/kernel/kernel_testing.h"
#include "platform/user/user_testing.h"
#include "tests/sound/WavChunkWriter.h"
#include "tests/support/ArchiveBytes.h"
#include "tests/support/ScopedEnv.h"
#include "tools/soundgen/S3mFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// 16-bit mono 22050 Hz WAV of a constant level.
std::string constantWav(int frames, int16_t level) {
    std::vector<uint8_t> data;
    for (int i = 0; i < frames; ++i) {
        wavtest::put16(data, static_cast<uint16_t>(level));
    }
    std::vector<uint8_t> bytes = wavtest::ChunkWriter()
                                     .chunk("fmt ", wavtest::pcmFormat(1, 16, 22050))
                                     .chunk("data", data)
                                     .bytes();
    return std::string(bytes.begin(), bytes.end());
}

// A looping S3M module with a note on every row.
std::string tuneS3m() {
    std::vector<uint8_t> bytes =
        soundgen::writeS3m(soundgen::S3mFixtures::byName("speed_A03").module);
    return std::string(bytes.begin(), bytes.end());
}

// A clip that records what its ramps send.
class RecordingClip : public window::AudioClip {
public:
    void setVolume(int volume) override {
        volumes.push_back(volume);
        AudioClip::setVolume(volume);
    }
    void setPitch(float factor) override {
        pitches.push_back(factor);
        AudioClip::setPitch(factor);
    }
    void doPause() override {
        ++pauses;
        AudioClip::doPause();
    }
    std::vector<int> volumes;
    std::vector<float> pitches;
    int pauses = 0;
};

class AudioClipTest : public ::testing::Test {
protected:
    void SetUp() override {
        audio_testing::resetInjections();
        sndStateDefaults();
        winuser::setMessageBoxHook([this](HWND, const char*, const char*, UINT) {
            ++m_boxes;
            return IDOK;
        });
        m_archive =
            m_folder.write("clips.bin", archive_bytes::plain({{"short", constantWav(2205, 8000)},
                                                              {"long", constantWav(22050, 8000)},
                                                              {"stream", constantWav(11025, 6000)},
                                                              {"tune.s3m", tuneS3m()},
                                                              {"broken", "RIFF----WAVEjunk"}}));
        lang::ResourceFile::addResourceFile(m_archive.c_str());
    }
    void TearDown() override {
        window::AudioClip::closeSound();
        if (lang::ResourceFile::getRoot() != nullptr) {
            lang::ResourceFile::getRoot()->release();
        }
        winuser::setMessageBoxHook(nullptr);
        sndStateDefaults();
    }

    // The engine on the non-real-time output, as the program starts it.
    static bool startCapture() {
        sndSetOutput(SND_OUTPUT_NONREALTIME);
        return window::AudioClip::initSound(nullptr, -1, false);
    }

    // Mixes `blocks` blocks and answers the peak of what they hold.
    int mixPeak(int blocks) {
        m_capture.clear();
        for (int i = 0; i < blocks; ++i) {
            sndUpdate();
        }
        int peak = 0;
        for (int16_t v : m_capture.samples()) {
            peak = std::max(peak, std::abs(static_cast<int>(v)));
        }
        return peak;
    }

    // The channel record playing the sample whose name is `name`, or null.
    static sndChannel* channelPlaying(const char* nameSuffix = nullptr) {
        for (int i = 0; i < sndState->totalChannels; ++i) {
            sndChannel* c = &sndState->channels[i];
            if (c->currentSample != nullptr && c->ops.isPlaying(c) &&
                (nameSuffix == nullptr ||
                 std::string(c->currentSample->name).find(nameSuffix) != std::string::npos)) {
                return c;
            }
        }
        return nullptr;
    }

    archive_bytes::ScratchFolder m_folder{"audio-clips"};
    std::string m_archive;
    rorozu_testing::BlockCapture m_capture;
    int m_boxes = 0;
};

} // namespace

TEST_F(AudioClipTest, SampleClipPlaysLoopsAndStops) {
    ASSERT_TRUE(startCapture());
    window::AudioClip clip;
    clip.setSource("+short", window::AudioClip::SAMPLE);
    EXPECT_FALSE(clip.isPlaying());
    clip.play();
    EXPECT_TRUE(clip.isPlaying());
    EXPECT_GT(mixPeak(2), 4000);
    // 0.1 s: over after a few blocks, and silence follows.
    mixPeak(6);
    EXPECT_FALSE(clip.isPlaying());
    EXPECT_EQ(0, mixPeak(2));

    clip.loop();
    EXPECT_TRUE(clip.isPlaying());
    EXPECT_GT(mixPeak(30), 4000);
    EXPECT_TRUE(clip.isPlaying()); // still going after many times its length
    EXPECT_GT(mixPeak(2), 4000);
    clip.stop();
    EXPECT_FALSE(clip.isPlaying());
    EXPECT_EQ(0, mixPeak(2));
    EXPECT_EQ(0, sndGetChannelsPlaying());
}

TEST_F(AudioClipTest, PlayingAgainRestartsOnANewChannel) {
    ASSERT_TRUE(startCapture());
    window::AudioClip clip;
    clip.setSource("+long", window::AudioClip::SAMPLE);
    clip.play();
    mixPeak(4);
    sndChannel* first = channelPlaying();
    ASSERT_NE(nullptr, first);
    const int handleBefore = first->handle;
    EXPECT_GT(first->samplePosition, 0u);
    clip.play();
    EXPECT_EQ(1, sndGetChannelsPlaying());
    sndChannel* second = channelPlaying();
    ASSERT_NE(nullptr, second);
    EXPECT_NE(handleBefore, second->handle);
    EXPECT_EQ(0u, second->samplePosition); // from the beginning
}

TEST_F(AudioClipTest, LoopResumesAPausedClipAndKeepsAPlayingOne) {
    ASSERT_TRUE(startCapture());
    window::AudioClip clip;
    clip.setSource("+long", window::AudioClip::SAMPLE);
    clip.loop();
    mixPeak(3);
    sndChannel* channel = channelPlaying();
    ASSERT_NE(nullptr, channel);
    const int handle = channel->handle;
    const uint32_t position = channel->samplePosition;
    clip.loop(); // already playing: same channel, same place
    EXPECT_EQ(handle, channel->handle);
    EXPECT_EQ(position, channel->samplePosition);

    clip.pause();
    EXPECT_EQ(0, mixPeak(2));
    EXPECT_EQ(position, channel->samplePosition);
    clip.loop(); // resumes where it was
    EXPECT_EQ(handle, channel->handle);
    EXPECT_GT(mixPeak(2), 4000);
    EXPECT_GT(channel->samplePosition, position);
}

TEST_F(AudioClipTest, MissingItemPlaysSilenceWithoutAnErrorBox) {
    ASSERT_TRUE(startCapture());
    // Each failure leaves one debug line with the name and the engine's error code, however many
    // clips name the sound.
    const struct {
        const char* name;
        int error;
    } cases[] = {{"+absent", SND_ERR_FILE_NOT_FOUND},
                 {"+broken", SND_ERR_FILE_FORMAT},
                 {"/no/such/folder/sound.wav", SND_ERR_FILE_NOT_FOUND},
                 {"", -1}}; // no source: nothing to load, nothing to say
    for (const auto& c : cases) {
        kernel_testing::DebugCapture debug;
        window::AudioClip clip;
        clip.setSource(c.name, window::AudioClip::SAMPLE);
        clip.play();
        clip.loop();
        EXPECT_FALSE(clip.isPlaying()) << c.name;
        EXPECT_EQ(0, mixPeak(2)) << c.name;
        window::AudioClip again;
        again.setSource(c.name, window::AudioClip::SAMPLE);
        again.play();
        EXPECT_EQ(debug.text(), c.error < 0 ? std::string()
                                            : "AudioClip: the sound \"" + std::string(c.name) +
                                                  "\" failed to load: error " +
                                                  std::to_string(c.error) + "\n");
        EXPECT_FALSE(clip.load(window::AudioClip::SAMPLE, c.name)) << c.name;
    }
    EXPECT_EQ(0, m_boxes);

    // A failed load is not tried again until the source is set again: with the item now in the
    // chain, play stays silent; after setSource it loads.
    window::AudioClip clip;
    clip.setSource("+late", window::AudioClip::SAMPLE);
    clip.play();
    lang::ResourceFile::getRoot()->release();
    lang::ResourceFile::addResourceFile(
        m_folder.write("late.bin", archive_bytes::plain({{"late", constantWav(2205, 8000)}}))
            .c_str());
    clip.play();
    EXPECT_FALSE(clip.isPlaying());
    clip.setSource("+late", window::AudioClip::SAMPLE);
    clip.play();
    EXPECT_TRUE(clip.isPlaying());
    EXPECT_EQ(0, m_boxes);
}

TEST_F(AudioClipTest, SampleClipLoadsFromAFile) {
    ASSERT_TRUE(startCapture());
    const std::string path = m_folder.write("tone.wav", constantWav(2205, 8000));
    window::AudioClip clip;
    clip.setSource(path.c_str(), window::AudioClip::SAMPLE);
    clip.play();
    EXPECT_TRUE(clip.isPlaying());
    EXPECT_GT(mixPeak(2), 4000);
}

TEST_F(AudioClipTest, StreamClipPlaysLoopsAndStops) {
    ASSERT_TRUE(startCapture());
    window::AudioClip clip;
    clip.setSource("+stream", window::AudioClip::STREAM);
    clip.play();
    EXPECT_TRUE(clip.isPlaying());
    sndChannel* channel = channelPlaying("Streamer");
    if (channel == nullptr) {
        channel = channelPlaying();
    }
    ASSERT_NE(nullptr, channel);
    EXPECT_EQ(255, channel->priority);
    EXPECT_EQ(-1, channel->pan);
    EXPECT_GT(mixPeak(4), 3000);
    // Half a second of data and the end countdown: it stops itself.
    int updates = 0;
    while (clip.isPlaying() && updates < 200) {
        sndUpdate();
        ++updates;
    }
    EXPECT_FALSE(clip.isPlaying());
    EXPECT_LT(updates, 100);

    clip.loop();
    EXPECT_TRUE(clip.isPlaying());
    mixPeak(100); // twice its length and more
    EXPECT_TRUE(clip.isPlaying());
    EXPECT_GT(mixPeak(2), 3000);
    clip.stop();
    EXPECT_FALSE(clip.isPlaying());
    mixPeak(1);
    EXPECT_EQ(0, mixPeak(2));
}

TEST_F(AudioClipTest, SetVolumeIsAbsoluteAndTheRestFollowsTheEffectsVolume) {
    ASSERT_TRUE(startCapture());
    window::AudioClip own;
    own.setSource("+long", window::AudioClip::SAMPLE);
    own.setVolume(128);
    own.loop();
    window::AudioClip plain;
    plain.setSource("+short", window::AudioClip::SAMPLE);
    plain.loop();
    window::AudioClip::setEffectsVolume(51);
    EXPECT_EQ(51, sndGetEffectsVolume());
    sndChannel* ownChannel = channelPlaying();
    ASSERT_NE(nullptr, ownChannel);
    sndChannel* plainChannel = nullptr;
    for (int i = 0; i < sndState->totalChannels; ++i) {
        sndChannel* c = &sndState->channels[i];
        if (c->currentSample != nullptr && c != ownChannel) {
            plainChannel = c;
        }
    }
    ASSERT_NE(nullptr, plainChannel);
    EXPECT_EQ(128, ownChannel->swVolume);
    EXPECT_EQ(51, plainChannel->swVolume);
    window::AudioClip::setEffectsVolume(300);
    EXPECT_EQ(255, sndGetEffectsVolume());
    EXPECT_EQ(128, ownChannel->swVolume);
    EXPECT_EQ(255, plainChannel->swVolume);
}

TEST_F(AudioClipTest, FadeToSilenceStepsByTheCarryAndPausesOnTheLastTick) {
    ASSERT_TRUE(startCapture());
    RecordingClip clip;
    clip.setSource("+long", window::AudioClip::SAMPLE);
    clip.setVolume(255);
    clip.loop();
    clip.volumes.clear();
    clip.fadeVolumeTo(0, 10, true);
    std::vector<bool> answers;
    for (int i = 0; i < 10; ++i) {
        answers.push_back(clip.update());
    }
    ASSERT_EQ(10u, clip.volumes.size());
    int previous = 255;
    for (int i = 0; i < 9; ++i) {
        int drop = previous - clip.volumes[static_cast<size_t>(i)];
        EXPECT_TRUE(drop == 25 || drop == 26) << i << " " << drop;
        previous = clip.volumes[static_cast<size_t>(i)];
        EXPECT_TRUE(answers[static_cast<size_t>(i)]) << i;
    }
    EXPECT_EQ(0, clip.volumes.back());
    EXPECT_FALSE(answers.back());
    EXPECT_EQ(1, clip.pauses);
    EXPECT_EQ(0, mixPeak(2));
    EXPECT_FALSE(clip.update()); // nothing left
}

TEST_F(AudioClipTest, RampsOfNoFramesApplyAtOnceAndPitchFollowsTheDefaultRate) {
    ASSERT_TRUE(startCapture());
    RecordingClip clip;
    clip.setSource("+long", window::AudioClip::SAMPLE);
    clip.loop();
    sndChannel* channel = channelPlaying();
    ASSERT_NE(nullptr, channel);
    EXPECT_EQ(22050, channel->frequency);
    clip.slidePitchTo(2.0f, 0);
    EXPECT_EQ(44100, channel->frequency);
    clip.fadeVolumeTo(90, 0, false);
    EXPECT_EQ(90, channel->swVolume);

    // A running ramp is ended by a ramp of no frames.
    clip.fadeVolumeTo(200, 8, false);
    clip.slidePitchTo(1.0f, 4);
    EXPECT_TRUE(clip.update());
    clip.fadeVolumeTo(10, 0, false);
    clip.slidePitchTo(0.5f, 0);
    clip.volumes.clear();
    clip.pitches.clear();
    EXPECT_FALSE(clip.update());
    EXPECT_TRUE(clip.volumes.empty());
    EXPECT_TRUE(clip.pitches.empty());
    EXPECT_EQ(11025, channel->frequency);

    // The pitch ramp ends on its target; the answer turns false on the tick that ends it.
    clip.slidePitchTo(1.5f, 2);
    EXPECT_TRUE(clip.update());
    EXPECT_FALSE(clip.update());
    EXPECT_EQ(33075, channel->frequency);
}

TEST_F(AudioClipTest, APitchOfOneSendsNoFrequency) {
    ASSERT_TRUE(startCapture());
    window::AudioClip clip;
    clip.setSource("+long", window::AudioClip::SAMPLE);
    clip.play();
    sndChannel* channel = channelPlaying();
    ASSERT_NE(nullptr, channel);
    // A frequency set behind the clip's back stays: a new play with pitch 1.0 sends none, so the
    // sample's default is what the new channel has.
    clip.setPitch(1.0f);
    clip.play();
    channel = channelPlaying();
    ASSERT_NE(nullptr, channel);
    EXPECT_EQ(22050, channel->frequency);
    clip.setPitch(2.0f);
    clip.play();
    channel = channelPlaying();
    ASSERT_NE(nullptr, channel);
    EXPECT_EQ(44100, channel->frequency);
}

TEST_F(AudioClipTest, NothingHappensWhileTheEngineIsDown) {
    window::AudioClip clip;
    clip.setSource("+short", window::AudioClip::SAMPLE);
    clip.play();
    clip.loop();
    clip.pause();
    clip.stop();
    clip.setVolume(100);
    window::AudioClip::setEffectsVolume(10);
    EXPECT_FALSE(clip.isPlaying());
    EXPECT_FALSE(clip.load(window::AudioClip::SAMPLE, "+short"));
    EXPECT_FALSE(window::AudioClip::ready.load());
    // The source was not marked failed: once the engine is up the clip plays.
    ASSERT_TRUE(startCapture());
    clip.play();
    EXPECT_TRUE(clip.isPlaying());
}

TEST_F(AudioClipTest, InitSoundTwiceLeavesTheEngineAlone) {
    ASSERT_TRUE(startCapture());
    sndChannel* channels = sndState->channels;
    EXPECT_TRUE(window::AudioClip::initSound(nullptr, 500, true));
    EXPECT_EQ(channels, sndState->channels);
    EXPECT_EQ(SND_OUTPUT_NONREALTIME, sndGetOutput());
    EXPECT_EQ(22050, sndState->mixRate);
    EXPECT_EQ(32, sndGetMaxChannels());
}

// A sample goes with the engine's sample table when the engine stops; after a new start the clip
// loads it again instead of playing freed memory.
TEST_F(AudioClipTest, ClipsPlayAgainAfterTheEngineRestarts) {
    ASSERT_TRUE(startCapture());
    window::AudioClip sample;
    sample.setSource("+long", window::AudioClip::SAMPLE);
    sample.loop();
    window::AudioClip stream;
    stream.setSource("+stream", window::AudioClip::STREAM);
    stream.loop();
    window::AudioClip::closeSound();
    EXPECT_FALSE(sample.isPlaying());
    ASSERT_TRUE(startCapture());
    sample.play();
    EXPECT_TRUE(sample.isPlaying());
    stream.play();
    EXPECT_TRUE(stream.isPlaying());
    EXPECT_GT(mixPeak(3), 4000);
    sample.unload();
    stream.unload();
    EXPECT_FALSE(sample.isPlaying());
}

// Wave-out is forced for the last start-up try; without a device it fails and the clips stay
// silent.
TEST_F(AudioClipTest, ForcedWaveOutWithoutADeviceLeavesTheEngineDown) {
    audio_testing::setWaveOutPcm("fennimoor_no_such_pcm");
    EXPECT_FALSE(window::AudioClip::initSound(nullptr, 200, true));
    EXPECT_FALSE(window::AudioClip::ready.load());
    EXPECT_EQ(SND_OUTPUT_WINMM, sndGetOutput());
    EXPECT_EQ(200, sndState->bufferLength);
    window::AudioClip clip;
    clip.setSource("+short", window::AudioClip::SAMPLE);
    clip.play();
    EXPECT_FALSE(clip.isPlaying());
    EXPECT_EQ(0, m_boxes);
}

TEST(AudioClipGlobalsTest, AudioLockTakesWindowUnitsTwentyTwo) {
    lang::StartupTable table;
    window::placeAudioGlobals(table);
    EXPECT_FALSE(table.place(
        {lang::StartupRun::WindowUnits, lang::startup::AudioLock, "x", [] {}, nullptr}));
    EXPECT_EQ(22, lang::startup::AudioLock);
    window::AudioClip::audioLock.destroy();
    table.buildAll();
    EXPECT_EQ(std::vector<std::string>{"audioLock"},
              std::vector<std::string>(table.buildOrder().begin(), table.buildOrder().end()));
    EXPECT_TRUE(window::AudioClip::audioLock.isBuilt());
    table.destroyAll();
    EXPECT_FALSE(window::AudioClip::audioLock.isBuilt());
}

TEST(AudioClipClassTest, AnswersItsClassName) {
    window::AudioClip* clip = new window::AudioClip();
    EXPECT_STREQ("AudioClip", clip->getClassName());
    EXPECT_TRUE(clip->isInstanceOf("AudioClip"));
    EXPECT_TRUE(clip->isInstanceOf("Object"));
    EXPECT_FALSE(clip->isInstanceOf("String"));
    clip->release();
}

// The program's own case on a real-time output (DirectSound behind SDL's dummy driver): the window
// thread and the loading thread play clips while the mixer and stream threads run; the audio lock
// and the engine's locks keep them apart, and the engine closes cleanly afterwards.
TEST_F(AudioClipTest, ClipsPlayFromSeveralThreadsWhileTheEngineRuns) {
    test_support::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(window::AudioClip::initSound(nullptr, -1, false)) << sndGetError();
        EXPECT_EQ(SND_OUTPUT_DSOUND, sndGetOutput());
        std::vector<std::thread> threads;
        for (int t = 0; t < 3; ++t) {
            threads.emplace_back([t] {
                window::AudioClip clip;
                const char* names[] = {"+stream", "+short", "+tune.s3m"};
                const int kinds[] = {window::AudioClip::STREAM, window::AudioClip::SAMPLE,
                                     window::AudioClip::SONG};
                clip.setSource(names[t], kinds[t]);
                for (int i = 0; i < 25; ++i) {
                    clip.play();
                    clip.setVolume(100 + i);
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    clip.loop();
                    clip.isPlaying();
                    clip.pause();
                    clip.loop();
                    if (i % 5 == 0) {
                        window::AudioClip::setEffectsVolume(200 + i);
                    }
                    clip.stop();
                }
                clip.loop();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                EXPECT_TRUE(clip.isPlaying());
                clip.unload();
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        window::AudioClip::closeSound();
        EXPECT_EQ(nullptr, sndState->channels);
        EXPECT_EQ(nullptr, sndState->mixerThread);
        EXPECT_EQ(nullptr, sndState->streamThread);
    }
}

TEST_F(AudioClipTest, StreamClipOpensAFileAndAClipWithoutAChainStaysSilent) {
    ASSERT_TRUE(startCapture());
    const std::string path = m_folder.write("music.wav", constantWav(11025, 6000));
    window::AudioClip stream;
    stream.setSource(path.c_str(), window::AudioClip::STREAM);
    stream.loop();
    EXPECT_TRUE(stream.isPlaying());
    EXPECT_GT(mixPeak(4), 3000);
    stream.unload();
    EXPECT_FALSE(stream.isPlaying());
    EXPECT_EQ(0, mixPeak(2));

    lang::ResourceFile::getRoot()->release();
    ASSERT_EQ(nullptr, lang::ResourceFile::getRoot());
    window::AudioClip clip;
    clip.setSource("+short", window::AudioClip::SAMPLE);
    clip.play();
    EXPECT_FALSE(clip.isPlaying());
    EXPECT_EQ(0, m_boxes);
}

TEST_F(AudioClipTest, SongClipPlaysPausesResumesAndStops) {
    ASSERT_TRUE(startCapture());
    window::AudioClip clip;
    clip.setSource("+tune.s3m", window::AudioClip::SONG);
    clip.setVolume(200); // kept until the song plays
    EXPECT_EQ(nullptr, sndState->songs);
    clip.play();
    sndSong* song = sndState->songs;
    ASSERT_NE(nullptr, song);
    EXPECT_TRUE(clip.isPlaying());
    EXPECT_EQ(200, song->masterVolume);
    EXPECT_GT(mixPeak(10), 100);
    clip.setVolume(100);
    EXPECT_EQ(100, song->masterVolume);

    clip.pause();
    EXPECT_TRUE(sndMusicGetPaused(song));
    clip.loop(); // resumes
    EXPECT_FALSE(sndMusicGetPaused(song));
    EXPECT_TRUE(clip.isPlaying());

    clip.stop();
    EXPECT_FALSE(clip.isPlaying());
    mixPeak(2);
    EXPECT_EQ(0, mixPeak(2));
    clip.loop(); // not paused: plays from the start
    EXPECT_TRUE(clip.isPlaying());
    EXPECT_EQ(0, song->order);
    EXPECT_GT(mixPeak(10), 100);

    clip.unload();
    EXPECT_EQ(nullptr, sndState->songs);
    EXPECT_FALSE(clip.isPlaying());
}

// The game's own sounds in the built archive: a click plays once, the silent entry stays
// silent, and the menu music loops.
TEST_F(AudioClipTest, GameSoundsFromTheArchivePlay) {
    const std::string archive = FENNIMOOR_BINARY_DIR "/bin/Fennimoor.bin";
    if (!std::filesystem::exists(archive)) {
        GTEST_SKIP() << "the archive is not built";
    }
    lang::ResourceFile::getRoot()->release();
    lang::ResourceFile::addResourceFile(archive.c_str());
    ASSERT_TRUE(startCapture());

    window::AudioClip click;
    click.setSource("+sfx_click", window::AudioClip::SAMPLE);
    click.play();
    EXPECT_TRUE(click.isPlaying());
    EXPECT_GT(mixPeak(4), 1000);
    int updates = 0;
    while (click.isPlaying() && updates < 200) {
        sndUpdate();
        ++updates;
    }
    EXPECT_FALSE(click.isPlaying());

    window::AudioClip silent;
    silent.setSource("+sfx_silent", window::AudioClip::SAMPLE);
    silent.play();
    EXPECT_EQ(0, mixPeak(4));

    window::AudioClip music;
    music.setSource("+music_menu1.s3m", window::AudioClip::SONG);
    music.loop();
    EXPECT_TRUE(music.isPlaying());
    EXPECT_GT(mixPeak(100), 1000);
    EXPECT_TRUE(music.isPlaying());
    music.stop();
    EXPECT_FALSE(music.isPlaying());
    EXPECT_EQ(0, m_boxes);
}
