// The last-error word: a channel, DSP, sample or song call that succeeds on the thread that
// started the engine reads 0 afterwards, whatever an earlier call left; on any other thread an
// older code stays.
#include "sound/rorozu_music.h"
#include "tests/sound/SoundEngineFixture.h"
#include "tools/soundgen/S3mFixtures.h"
#include "tools/soundgen/S3mWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs a table of named engine calls against one prepared channel, DSP unit, sample and song, and
// looks at the last-error word after each. The fixture builds those objects once per test, and the
// table's lambdas share them, so a later entry sees what earlier ones did to the channel and the
// song. Two tests walk the whole table with an old code planted before each entry, one on the
// test's thread and one on a fresh thread per entry. The last test makes failing calls and expects
// their own code to replace the planted one.
struct Call {
    std::string name;
    // Success means the expected answer, so the mute and pause queries are negated. Entries
    // written with ", true" ignore the call's result and leave the error word as the only check.
    std::function<bool()> run; // true when the call succeeded
};

class LastErrorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_engine.ok());
        // The sample loops so that its 200 values cannot run out before the entries that need the
        // channel still playing.
        m_sample = SoundEngineFixture::sample16(std::vector<int16_t>(200, 500), SND_LOOP_NORMAL);
        ASSERT_NE(m_sample, nullptr);
        m_channel = sndPlaySample(SND_FREE, m_sample);
        ASSERT_GE(m_channel, 0);
        m_unit = sndDspCreate(nullptr, 10, nullptr);
        ASSERT_NE(m_unit, nullptr);
        m_module = soundgen::writeS3m(soundgen::S3mFixtures::empty(1));
        m_song =
            sndMusicLoadMemory(m_module.data(), 0, int(m_module.size()), SND_LOOP_OFF, nullptr, 0);
        ASSERT_NE(m_song, nullptr);
    }
    // GoogleTest runs this even when an ASSERT in SetUp failed, so the song may still be null
    // here; sndMusicFree answers that with an error code.
    void TearDown() override {
        sndMusicFree(m_song);
        sndDspFree(m_unit);
    }

    // The order of entries matters. Volume is set to 100 twice before sndChannelGetVolume expects
    // 100, sndMusicPlay comes before sndMusicIsPlaying, and the two stop calls stand at the end
    // because they end the playback that earlier entries ask about.
    std::vector<Call> calls() {
        // Local copies let the lambdas capture plain values, without holding the fixture's this
        // pointer.
        const int c = m_channel;
        sndSample* s = m_sample;
        sndDspUnit* u = m_unit;
        sndSong* song = m_song;
        // Captured by reference further down, which is sound after this function returns: the
        // reference names the m_module member, and that outlives the table.
        const std::vector<uint8_t>& module = m_module;
        const float origin[3] = {0, 0, 0};
        return {
            {"sndPlaySample", [s] { return sndPlaySample(SND_FREE, s) >= 0; }},
            {"sndChannelSetFrequency", [c] { return sndChannelSetFrequency(c, 22050); }},
            {"sndChannelGetFrequency", [c] { return sndChannelGetFrequency(c) > 0; }},
            {"sndChannelSetVolume", [c] { return sndChannelSetVolume(c, 100); }},
            {"sndChannelSetVolumeScaled", [c] { return sndChannelSetVolumeScaled(c, 100); }},
            {"sndChannelGetVolume", [c] { return sndChannelGetVolume(c) == 100; }},
            {"sndChannelSetPan", [c] { return sndChannelSetPan(c, 20); }},
            {"sndChannelSetPanRaw", [c] { return sndChannelSetPanRaw(c, 20); }},
            {"sndChannelGetMute", [c] { return !sndChannelGetMute(c); }},
            {"sndChannelSetPaused", [c] { return sndChannelSetPaused(c, false); }},
            {"sndChannelGetPaused", [c] { return !sndChannelGetPaused(c); }},
            {"sndChannelSetPriority", [c] { return sndChannelSetPriority(c, 100); }},
            {"sndChannelSetReserved", [c] { return sndChannelSetReserved(c, false); }},
            {"sndChannelIsPlaying", [c] { return sndChannelIsPlaying(c); }},
            {"sndChannelGetPosition", [c] { return sndChannelGetPosition(c) >= 0; }},
            {"sndChannelSetPosition", [c] { return sndChannelSetPosition(c, 10); }},
            {"sndChannelGetCurrentSample", [c, s] { return sndChannelGetCurrentSample(c) == s; }},
            {"sndChannelSet3DAttributes",
             [c, origin] { return sndChannelSet3DAttributes(c, origin, origin); }},
            {"sndDspCreate",
             [] {
                 sndDspUnit* unit = sndDspCreate(nullptr, 5, nullptr);
                 if (unit == nullptr) {
                     return false;
                 }
                 // The successful create may already have cleared the word. Planting a code again
                 // makes sndDspFree the call that has to clear it; the other create-and-free
                 // entries and the lock entry do the same between their two steps.
                 sndSetError(SND_ERR_MEMORY);
                 sndDspFree(unit); // sndDspFree answers nothing: the word is its only report
                 return true;
             }},
            {"sndDspSetPriority", [u] { return sndDspSetPriority(u, 3), true; }},
            {"sndDspSetActive", [u] { return sndDspSetActive(u, false), true; }},
            {"sndSampleAlloc",
             [] {
                 sndSample* made = sndSampleAlloc(-1, 10, SND_16BITS, 22050, 255, 128, 255);
                 if (made == nullptr) {
                     return false;
                 }
                 sndSetError(SND_ERR_MEMORY);
                 sndSampleFree(made); // answers nothing either
                 return true;
             }},
            {"sndSampleWrite",
             [s] {
                 const int16_t values[4] = {1, 2, 3, 4};
                 return sndSampleWrite(s, values, 0, sizeof values, SND_16BITS | SND_MONO);
             }},
            {"sndSampleLock and sndSampleUnlock",
             [s] {
                 void* part1 = nullptr;
                 void* part2 = nullptr;
                 int length1 = 0, length2 = 0;
                 // Asks for 8 bytes from offset 0; the parts and lengths filled in here must go
                 // back unchanged to sndSampleUnlock.
                 if (!sndSampleLock(s, 0, 8, &part1, &part2, &length1, &length2)) {
                     return false;
                 }
                 sndSetError(SND_ERR_MEMORY);
                 return sndSampleUnlock(s, part1, part2, length1, length2);
             }},
            {"sndSampleSetMode", [s] { return sndSampleSetMode(s, SND_LOOP_NORMAL); }},
            {"sndSampleSetLoopPoints", [s] { return sndSampleSetLoopPoints(s, 0, 150); }},
            {"sndSampleGetDefaults",
             [s] {
                 int frequency = 0;
                 return sndSampleGetDefaults(s, &frequency, nullptr, nullptr, nullptr);
             }},
            {"sndSampleLoad (raw)",
             [] {
                 const uint8_t raw[64] = {};
                 sndSample* made =
                     sndSampleLoad(-1, raw, SND_LOAD_MEMORY | SND_LOAD_RAW, 0, int(sizeof raw));
                 if (made == nullptr) {
                     return false;
                 }
                 sndSetError(SND_ERR_MEMORY);
                 sndSampleFree(made);
                 return true;
             }},
            {"sndMusicLoadMemory and sndMusicFree",
             [&module] {
                 sndSong* made =
                     sndMusicLoadMemory(module.data(), 0, int(module.size()), 0, nullptr, 0);
                 if (made == nullptr) {
                     return false;
                 }
                 sndSetError(SND_ERR_MEMORY);
                 return sndMusicFree(made);
             }},
            {"sndMusicIsReady", [song] { return sndMusicIsReady(song); }},
            {"sndMusicPlay", [song] { return sndMusicPlay(song); }},
            {"sndMusicSetPaused", [song] { return sndMusicSetPaused(song, false); }},
            {"sndMusicGetPaused", [song] { return !sndMusicGetPaused(song); }},
            {"sndMusicSetVolume", [song] { return sndMusicSetVolume(song, 200); }},
            {"sndMusicIsPlaying", [song] { return sndMusicIsPlaying(song); }},
            {"sndMusicSetLooping", [song] { return sndMusicSetLooping(song, false) == 1; }},
            {"sndMusicSetTempo", [song] { return sndMusicSetTempo(song, 125); }},
            {"sndMusicSetCallback",
             [song] { return sndMusicSetCallback(song, SND_MUSIC_CALLBACK_ROW, 0, nullptr, 1); }},
            {"sndMusicStop", [song] { return sndMusicStop(song); }},
            {"sndChannelStop", [c] { return sndChannelStop(c); }},
        };
    }

    // Declared first, so it is destroyed after the other members, and TearDown frees the song and
    // the unit before that.
    SoundEngineFixture m_engine;
    sndSample* m_sample = nullptr;
    int m_channel = -1;
    sndDspUnit* m_unit = nullptr;
    std::vector<uint8_t> m_module;
    sndSong* m_song = nullptr;
};

TEST_F(LastErrorTest, ASucceedingCallClearsAnOlderCode) {
    for (const Call& call : calls()) {
        // A non-zero code is planted before each entry, so a call that merely leaves the word
        // alone fails the check below.
        sndSetError(SND_ERR_INVALID_PARAM);
        EXPECT_TRUE(call.run()) << call.name << ": error " << sndGetError();
        EXPECT_EQ(sndGetError(), SND_ERR_NONE) << call.name;
    }
}

TEST_F(LastErrorTest, OnAnotherThreadAnOlderCodeStays) {
    for (const Call& call : calls()) {
        sndSetError(SND_ERR_INVALID_PARAM);
        bool succeeded = false;
        // Joining at once keeps the entries in table order and makes the plain bool readable here
        // without a lock.
        std::thread([&] { succeeded = call.run(); }).join();
        EXPECT_TRUE(succeeded) << call.name;
        // Compared with "no error" and not with the planted code, because some entries plant
        // SND_ERR_MEMORY midway.
        EXPECT_NE(sndGetError(), SND_ERR_NONE) << call.name;
    }
}

TEST_F(LastErrorTest, AFailingCallStillLeavesItsCode) {
    // Differs from the code expected below, so a leftover value cannot pass for the failing call's
    // own report.
    sndSetError(SND_ERR_MEMORY);
    // Adding 7 << 12, which is 28672, leaves the handle's low 12 bits as they were and changes
    // only the bits above.
    EXPECT_FALSE(sndChannelSetVolume(m_channel + (7 << 12), 10)); // a stale serial
    EXPECT_EQ(sndGetError(), SND_ERR_INVALID_PARAM);
    sndSetError(SND_ERR_MEMORY);
    // Both points lie inside the 200-value sample; only their order, start 100 after end 50, is
    // wrong.
    EXPECT_FALSE(sndSampleSetLoopPoints(m_sample, 100, 50));
    EXPECT_EQ(sndGetError(), SND_ERR_INVALID_PARAM);
    sndSetError(SND_ERR_MEMORY);
    EXPECT_FALSE(sndMusicFree(nullptr));
    EXPECT_EQ(sndGetError(), SND_ERR_INVALID_PARAM);
}

} // namespace
