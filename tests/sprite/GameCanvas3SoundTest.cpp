// The stage's sound table and operations heard through the engine's capture output: play and
// loop while sound is off, stop at any time, ramps stepped by the frame step and dropped when
// done, stop/shutdown/destruction of the table, stopSoundAt outside the table, and the engine's
// start with its retries.
#include "sprite/GameCanvas3.h"
#include "sprite/SoundStarter.h"

#include "lang/ResourceFile.h"
#include "sound/AudioClip.h"
#include "sound/rorozu.h"
#include "sound/rorozu_init.h"
#include "sound/rorozu_testing.h"

#include "platform/audio/audio_testing.h"
#include "platform/user/user_testing.h"
#include "tests/sound/WavChunkWriter.h"
#include "tests/sprite/UserFixture.h"
#include "tests/support/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// 16-bit mono 22050 Hz WAV of a constant level, one second long.
std::string constantWav(int16_t level) {
    std::vector<uint8_t> data;
    for (int i = 0; i < 22050; ++i)
        wavtest::put16(data, static_cast<uint16_t>(level));
    std::vector<uint8_t> bytes = wavtest::ChunkWriter()
                                     .chunk("fmt ", wavtest::pcmFormat(1, 16, 22050))
                                     .chunk("data", data)
                                     .bytes();
    return std::string(bytes.begin(), bytes.end());
}

// A clip that counts its stops and unloads and notes its destruction.
class CountingClip : public window::AudioClip {
public:
    explicit CountingClip(bool* destroyed = nullptr) : m_destroyed(destroyed) {}
    ~CountingClip() override {
        if (m_destroyed)
            *m_destroyed = true;
    }
    void doStop() override {
        ++stops;
        AudioClip::doStop();
    }
    void doPause() override {
        ++pauses;
        AudioClip::doPause();
    }
    int stops = 0;
    int pauses = 0;

private:
    bool* m_destroyed;
};

class StageSound : public ::testing::Test {
protected:
    void SetUp() override {
        audio_testing::resetInjections();
        sndStateDefaults();
        winuser::setMessageBoxHook([](HWND, const char*, const char*, UINT) { return IDOK; });
        m_archive = m_folder.write("stage-sounds.bin",
                                   archive_bytes::plain({{"click", constantWav(8000)},
                                                         {"hum", constantWav(6000)}}));
        lang::ResourceFile::addResourceFile(m_archive.c_str());
        sndSetOutput(SND_OUTPUT_NONREALTIME);
        ASSERT_TRUE(window::AudioClip::initSound(nullptr, -1, false));
        stage = new sprite::GameCanvas3();
    }
    void TearDown() override {
        lang::safeRelease(stage);
        window::AudioClip::closeSound();
        if (lang::ResourceFile::getRoot() != nullptr)
            lang::ResourceFile::getRoot()->release();
        winuser::setMessageBoxHook(nullptr);
        sndStateDefaults();
    }

    // Hands the stage a table of clips of these items; the stage holds their references.
    std::vector<CountingClip*> giveTable(const std::vector<const char*>& items) {
        lang::ObjectArray table(static_cast<int>(items.size()));
        std::vector<CountingClip*> clips;
        for (size_t i = 0; i < items.size(); ++i) {
            auto* clip = new CountingClip();
            clip->setSource(lang::String(items[i]), window::AudioClip::SAMPLE);
            table.data[i] = clip;
            clips.push_back(clip);
        }
        stage->adoptSounds(&table);
        return clips;
    }

    // Mixes `blocks` blocks of the capture output and answers their peak.
    int mixPeak(int blocks) {
        m_capture.clear();
        for (int i = 0; i < blocks; ++i)
            sndUpdate();
        int peak = 0;
        for (int16_t v : m_capture.samples())
            peak = std::max(peak, std::abs(static_cast<int>(v)));
        return peak;
    }

    archive_bytes::ScratchFolder m_folder{"stage-sounds"};
    std::string m_archive;
    rorozu_testing::BlockCapture m_capture;
    sprite::GameCanvas3* stage = nullptr;
};

} // namespace

TEST_F(StageSound, PlayAndLoopAreSilentWhileSoundIsOffAndStopAlwaysStops) {
    std::vector<CountingClip*> clips = giveTable({"+click", "+hum"});
    EXPECT_TRUE(stage->soundEnabled);

    stage->setSoundEnabled(false);
    stage->playSound(clips[0]);
    stage->loopSound(clips[1]);
    EXPECT_FALSE(clips[0]->isPlaying());
    EXPECT_FALSE(clips[1]->isPlaying());
    EXPECT_EQ(0, mixPeak(2));

    stage->setSoundEnabled(true);
    stage->loopSound(clips[1]);
    EXPECT_TRUE(clips[1]->isPlaying());
    EXPECT_GT(mixPeak(2), 1000);

    // Turning sound off stops every clip of the table.
    stage->setSoundEnabled(false);
    EXPECT_FALSE(clips[1]->isPlaying());
    EXPECT_EQ(0, mixPeak(2));

    // Stop works while sound is off; null clips are ignored everywhere.
    stage->setSoundEnabled(true);
    stage->playSound(clips[0]);
    stage->setSoundEnabled(false);
    int stopsBefore = clips[0]->stops;
    stage->stopSound(clips[0]);
    EXPECT_EQ(stopsBefore + 1, clips[0]->stops);
    stage->playSound(nullptr);
    stage->loopSound(nullptr);
    stage->stopSound(nullptr);
    stage->pitchSoundTo(nullptr, 2.0f, 4);
    stage->volumeSoundTo(nullptr, 0, 4, false);
    EXPECT_EQ(0, stage->rampingSounds.size());
}

// A clip ramped by volume and pitch at once is listed once; the frame step advances the ramp and
// takes the clip off the list on the step that ends it, when the fade is heard through.
TEST_F(StageSound, RampingClipIsListedOnceAndDroppedWhenDone) {
    std::vector<CountingClip*> clips = giveTable({"+hum"});
    stage->loopSound(clips[0]);
    ASSERT_GT(mixPeak(1), 4000);

    stage->volumeSoundTo(clips[0], 0, 3, false);
    stage->volumeSoundTo(clips[0], 0, 3, false);
    stage->pitchSoundTo(clips[0], 1.5f, 2);
    EXPECT_EQ(1, stage->rampingSounds.size());

    for (int step = 1; step <= 2; ++step) {
        stage->stepFrame();
        EXPECT_EQ(1, stage->rampingSounds.size()) << "after step " << step;
    }
    stage->stepFrame();
    EXPECT_EQ(0, stage->rampingSounds.size());
    EXPECT_EQ(3, stage->frameCounter);
    EXPECT_TRUE(clips[0]->isPlaying());
    mixPeak(1); // the mixer's own declick ramp may still be running down
    EXPECT_EQ(0, mixPeak(2));

    // A fade that pauses at its end leaves the clip paused and the list empty.
    clips[0]->setVolume(255);
    stage->volumeSoundTo(clips[0], 0, 1, true);
    stage->stepFrame();
    EXPECT_EQ(0, stage->rampingSounds.size());
    EXPECT_EQ(1, clips[0]->pauses);
}

// Entries outside the table used to be read past its end; now they are ignored.
TEST_F(StageSound, StopSoundAtStopsOnlyEntriesInsideTheTable) {
    std::vector<CountingClip*> clips = giveTable({"+click", "+hum"});
    for (int outside : {-1, 2, 3, 1000, INT_MIN, INT_MAX}) {
        stage->stopSoundAt(outside);
        EXPECT_EQ(0, clips[0]->stops) << outside;
        EXPECT_EQ(0, clips[1]->stops) << outside;
    }
    stage->loopSound(clips[1]);
    int stopsBefore = clips[1]->stops; // starting a clip may stop it first
    stage->stopSoundAt(1);
    EXPECT_EQ(0, clips[0]->stops);
    EXPECT_EQ(stopsBefore + 1, clips[1]->stops);
    EXPECT_FALSE(clips[1]->isPlaying());

    // An empty table: every index is outside.
    lang::ObjectArray none;
    stage->adoptSounds(&none);
    stage->stopSoundAt(0);
    stage->stop();
}

TEST_F(StageSound, StopShutdownAndDestructionGoThroughTheTable) {
    bool destroyed[2] = {false, false};
    lang::ObjectArray table(3); // a null entry is skipped
    auto* click = new CountingClip(&destroyed[0]);
    auto* hum = new CountingClip(&destroyed[1]);
    click->setSource(lang::String("+click"), window::AudioClip::SAMPLE);
    hum->setSource(lang::String("+hum"), window::AudioClip::SAMPLE);
    table.data[0] = click;
    table.data[2] = hum;
    stage->adoptSounds(&table);

    stage->loopSound(click);
    stage->loopSound(hum);
    int clickStops = click->stops, humStops = hum->stops; // starting a clip may stop it first
    stage->stop();
    EXPECT_EQ(clickStops + 1, click->stops);
    EXPECT_EQ(humStops + 1, hum->stops);
    EXPECT_EQ(0, mixPeak(2));

    stage->loopSound(hum);
    stage->shutdown();
    EXPECT_FALSE(hum->isPlaying());
    // Unloaded clips load again on their next play.
    stage->playSound(hum);
    EXPECT_TRUE(hum->isPlaying());

    stage->volumeSoundTo(hum, 0, 50, false);
    stage->release();
    stage = nullptr;
    EXPECT_TRUE(destroyed[0]);
    EXPECT_TRUE(destroyed[1]);
}

// A new table releases the clips of the old one that it does not keep.
TEST_F(StageSound, ANewTableReleasesOnlyTheClipsItDrops) {
    bool destroyed[2] = {false, false};
    auto* kept = new CountingClip(&destroyed[0]);
    auto* dropped = new CountingClip(&destroyed[1]);
    lang::ObjectArray first(2);
    first.data[0] = kept;
    first.data[1] = dropped;
    stage->adoptSounds(&first);
    stage->pitchSoundTo(dropped, 2.0f, 10);

    lang::ObjectArray second(1);
    second.data[0] = kept;
    stage->adoptSounds(&second);
    EXPECT_FALSE(destroyed[0]);
    EXPECT_TRUE(destroyed[1]);
    EXPECT_EQ(0, stage->rampingSounds.size());
    EXPECT_EQ(1, stage->sounds.length);
    // The kept clip goes with the stage, which must happen while its flag is still in scope.
    lang::safeRelease(stage);
    stage = nullptr;
    EXPECT_TRUE(destroyed[0]);
}

TEST_F(StageSound, SetImagesTakesTheClipsAndEmptiesBothStringTables) {
    stage->firstStringTable.resize(1);
    stage->firstStringTable.data[0] = new lang::String("first");
    stage->secondStringTable.resize(2);
    stage->secondStringTable.data[0] = new lang::String("second");
    lang::ObjectArray table(1);
    auto* clip = new CountingClip();
    table.data[0] = clip;
    stage->setImages(0, &table);
    EXPECT_EQ(1, stage->sounds.length);
    EXPECT_EQ(clip, stage->sounds.data[0]);
    EXPECT_EQ(0, stage->firstStringTable.length);
    EXPECT_EQ(0, stage->secondStringTable.length);
    EXPECT_TRUE(stage->dataReady);
    EXPECT_TRUE(stage->repaint);
}

namespace {

// Notes the waits between tries instead of sleeping.
class NotingStarter : public sprite::SoundStarter {
public:
    std::vector<int> pauses;

protected:
    void pause(int milliseconds) override { pauses.push_back(milliseconds); }
};

class SoundStart : public UserFixture {
protected:
    void SetUp() override {
        audio_testing::resetInjections();
        sndStateDefaults();
        winuser::setMessageBoxHook([](HWND, const char*, const char*, UINT) { return IDOK; });
    }
    void TearDown() override {
        window::AudioClip::closeSound();
        audio_testing::resetInjections();
        winuser::setMessageBoxHook(nullptr);
        sndStateDefaults();
    }
};

} // namespace

// DirectSound failing the first n times it is created; the third try is on wave-out.
TEST_F(SoundStart, RetriesAfterAPauseAndFinallyOnWaveOut) {
    struct Case {
        int failures;        // DirectSound creations that fail
        const char* wavePcm; // the ALSA PCM wave-out opens
        bool started;
        std::vector<int> pauses;
        int output;
    };
    const std::vector<Case> cases = {
        {0, "null", true, {}, SND_OUTPUT_DSOUND},
        {1, "null", true, {sprite::SoundStarter::RETRY_DELAY_MS}, SND_OUTPUT_DSOUND},
        {2, "null", true, {sprite::SoundStarter::RETRY_DELAY_MS}, SND_OUTPUT_WINMM},
        {-1, "fennimoor_no_such_pcm", false, {sprite::SoundStarter::RETRY_DELAY_MS},
         SND_OUTPUT_WINMM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failures);
        window::AudioClip::closeSound();
        audio_testing::resetInjections();
        sndStateDefaults();
        if (c.failures != 0)
            audio_testing::failCalls(audio_testing::DsCall::Create, DSERR_NODRIVER, c.failures);
        audio_testing::setWaveOutPcm(c.wavePcm);
        NotingStarter starter;
        EXPECT_EQ(c.started, starter.initSound(user, nullptr));
        EXPECT_EQ(c.started, window::AudioClip::ready.load());
        EXPECT_EQ(c.pauses, starter.pauses);
        EXPECT_EQ(c.output, sndGetOutput());
    }

    // Without an engine the stage's clips stay silent and nothing is reported.
    auto* stage = new sprite::GameCanvas3();
    window::AudioClip clip;
    clip.setSource(lang::String("+missing"), window::AudioClip::SAMPLE);
    stage->playSound(&clip);
    EXPECT_FALSE(clip.isPlaying());
    stage->release();
}

// The settings choose the mix buffer and wave-out from the first try.
TEST_F(SoundStart, SettingsChooseBufferAndOutput) {
    user->setInt(lang::String("MIXBUFFER"), 200);
    user->setInt(lang::String("USEWINMM"), 1);
    audio_testing::setWaveOutPcm("fennimoor_no_such_pcm");
    NotingStarter starter;
    EXPECT_FALSE(starter.initSound(user, nullptr));
    EXPECT_EQ(SND_OUTPUT_WINMM, sndGetOutput());
    EXPECT_EQ(200, sndState->bufferLength);
    EXPECT_EQ(std::vector<int>{sprite::SoundStarter::RETRY_DELAY_MS}, starter.pauses);

    // No settings store: the defaults, DirectSound first.
    window::AudioClip::closeSound();
    audio_testing::resetInjections();
    sndStateDefaults();
    NotingStarter plain;
    EXPECT_TRUE(plain.initSound(nullptr, nullptr));
    EXPECT_EQ(SND_OUTPUT_DSOUND, sndGetOutput());
    EXPECT_TRUE(plain.pauses.empty());
}
