// Every sound of the canvas's table, checked without listening: format, length, level, offset,
// silent ends, and a loop that repeats without a click.
#include "tools/soundgen/Effects.h"
#include "tools/soundgen/SoundTable.h"
#include "tools/soundgen/WavFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace {

using namespace soundgen;
namespace fs = std::filesystem;

// Uses EXPECT because an ASSERT cannot stand in a function that returns a value. After a failed
// read the table is still returned, so a caller that indexes entries has to check their number
// first.
SoundTable readTable() {
    SoundTable table;
    std::string reason;
    EXPECT_TRUE(table.read(std::string(FENNIMOOR_SOURCE_DIR) + "/data/sounds.tbl", reason))
        << reason;
    return table;
}

// Renders an effect as the generator stores it and reads the file back.
WavData stored(const std::string& item) {
    // The samples go through the 16-bit conversion and the WAV bytes and back, so the checks see
    // the rounded and clipped values, not the renderer's own.
    Effect effect = Effects::render(item);
    WavData wav;
    std::string reason;
    EXPECT_TRUE(readWav(wavBytes(toPcm16(effect.samples), kSampleRate), wav, &reason)) << reason;
    return wav;
}

// Gives the peak as a share of full scale. Widened to int, -32768 turns into 32768 and gives
// exactly 1.0; no samples give 0.
double peakOf(const WavData& wav) {
    int best = 0;
    for (int16_t s : wav.samples) {
        best = std::max(best, std::abs(int(s)));
    }
    return best / 32768.0;
}

TEST(SoundEffectsTest, TheTableHasItsFortyFourRolesAndEveryItemIsMade) {
    SoundTable table = readTable();
    // Stops the test here on a wrong count, since the lines below index entries up to 39.
    ASSERT_EQ(table.entries().size(), 44u);
    // Entries with no sound by design share the silent item; the menu songs are the module.
    for (int silent : {2, 12, 18, 19, 37}) {
        EXPECT_EQ(table.entries()[silent].item, "sfx_silent") << silent;
    }
    EXPECT_EQ(table.entries()[38].item, "music_menu1.s3m");
    EXPECT_EQ(table.entries()[39].item, "music_menu1.s3m");
    std::set<std::string> sounding;
    for (const SoundEntry& entry : table.entries()) {
        // The module may fill several roles, so it is left out before the check that no sounding
        // effect is used twice.
        if (entry.item == SoundTable::kMusicItem) {
            continue;
        }
        EXPECT_TRUE(Effects::has(entry.item)) << entry.index << " " << entry.item;
        if (entry.item != "sfx_silent") {
            EXPECT_TRUE(sounding.insert(entry.item).second) << entry.item << " plays two roles";
        }
    }
}

TEST(SoundEffectsTest, TablesThatAreNotCompleteAreRefused) {
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"0 sfx_click\n", "too few entries"},
        {"1 sfx_click\n", "does not start at 0"},
        {"0 ab\n", "item name of two characters"},
        {"zero sfx_click\n", "no number"},
    };
    // Each text has a single line, and the first one is well formed: it is refused only because
    // the other entries are absent.
    for (const auto& c : cases) {
        SoundTable table;
        std::string reason;
        EXPECT_FALSE(table.parse(c.text, reason)) << c.why;
        EXPECT_FALSE(reason.empty()) << c.why;
    }
}

// Lengths that the roles call for; other effects lie between 20 ms and 2 s.
const std::map<std::string, double> kLengths = {
    {"sfx_click", 0.02},    {"sfx_dealcard", 0.08},      {"sfx_silent", 0.1},
    {"sfx_shuffle", 0.7},   {"sfx_newdeal", 0.4},        {"sfx_gamelost", 1.0},
    {"sfx_gamewon", 1.2},   {"sfx_fireworklaunch", 0.6}, {"sfx_pickup", 0.06},
    {"sfx_place", 0.07},    {"sfx_wrongmove", 0.25},     {"sfx_flipdiscard", 0.2},
    {"sfx_flipcard", 0.09}, {"sfx_clockwarning", 1.0},   {"sfx_challengesting", 1.5},
    {"sfx_rollover", 0.3},  {"sfx_transition", 0.5},
};

TEST(SoundEffectsTest, EveryEffectHasItsLengthLevelNoOffsetAndSilentEnds) {
    for (const std::string& item : Effects::names()) {
        SCOPED_TRACE(item);
        WavData wav = stored(item);
        ASSERT_EQ(wav.rate, 22050);
        ASSERT_EQ(wav.channels, 1);
        double seconds = double(wav.frames()) / wav.rate;
        auto length = kLengths.find(item);
        if (length != kLengths.end()) {
            // One frame of tolerance is needed because a length may not be a whole number of
            // frames: 0.09 s at 22050 Hz is 1984.5.
            EXPECT_NEAR(seconds, length->second, 1.0 / wav.rate);
        } else {
            EXPECT_GE(seconds, 0.02);
            EXPECT_LE(seconds, 2.0);
        }
        double peak = peakOf(wav);
        // Silence has to leave the loop here, as the logarithm of a zero peak is minus infinity
        // and would fail the level check.
        if (item == "sfx_silent") {
            EXPECT_EQ(peak, 0.0);
            continue;
        }
        // Audible, never clipped.
        EXPECT_GE(20 * std::log10(peak), -15.0);
        // The two bounds put the highest sample between about 5827 and 24573 of 32768.
        EXPECT_LE(20 * std::log10(peak), -2.5);
        double sum = 0;
        for (int16_t s : wav.samples) {
            sum += s;
        }
        // 2e-4 of full scale is about 6.5 steps of a 16-bit sample.
        EXPECT_LT(std::fabs(sum / wav.samples.size()) / 32768.0, 2e-4) << "DC offset";
        // Starting or stopping the sound makes no click.
        EXPECT_LE(std::abs(int(wav.samples.front())), 40);
        EXPECT_LE(std::abs(int(wav.samples.back())), 40);
    }
}

TEST(SoundEffectsTest, TheClockWarningLoopsEverySecondWithoutAClick) {
    Effect effect = Effects::render("sfx_clockwarning");
    EXPECT_TRUE(effect.loops);
    // 22050 samples are exactly one second, which is what makes the loop repeat every second; the
    // index arithmetic below also relies on it.
    ASSERT_EQ(effect.samples.size(), 22050u);
    std::vector<int16_t> pcm = toPcm16(effect.samples);
    // Around the seam (last 20 ms, first 3 ms) the sound is silent, so the jump back is smooth.
    int seamStep = std::abs(int(pcm.front()) - int(pcm.back()));
    EXPECT_LE(seamStep, 8);
    for (size_t i = pcm.size() - 441; i < pcm.size(); ++i) {
        EXPECT_LE(std::abs(int(pcm[i])), 8) << i;
    }
    // Two knocks, half a second apart.
    auto energy = [&](double from, double to) {
        double e = 0;
        for (size_t i = size_t(from * 22050); i < size_t(to * 22050); ++i) {
            e += double(pcm[i]) * pcm[i];
        }
        return e;
    };
    // The quiet window is 2.5 times as long as the knock's, so a ratio of 100 between the sums
    // asks for about 250 in mean power.
    EXPECT_GT(energy(0.0, 0.1), 100 * energy(0.2, 0.45));
    EXPECT_GT(energy(0.5, 0.6), 100 * energy(0.7, 0.95));
}

TEST(SoundEffectsTest, TheProgramWritesTheSameBytesTwiceAndOneFilePerItem) {
    std::string pattern = (fs::temp_directory_path() / "soundgen-XXXXXX").string();
    // mkdtemp writes the name it chose over the six X's, so pattern must be writable and root is
    // taken from it only afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    const std::string program = std::string(FENNIMOOR_BINARY_DIR) + "/tools/bin/soundgen";
    for (const char* run : {"first", "second"}) {
        std::string command = program + " --table " + FENNIMOOR_SOURCE_DIR +
                              "/data/sounds.tbl --items " + (root / run).string();
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    SoundTable table = readTable();
    for (const std::string& item : table.items()) {
        std::string file = item == SoundTable::kMusicItem ? item : item + ".wav";
        std::vector<uint8_t> first, second;
        ASSERT_TRUE(readFile((root / "first" / file).string(), first)) << file;
        ASSERT_TRUE(readFile((root / "second" / file).string(), second)) << file;
        EXPECT_TRUE(first == second) << file << " differs between the runs";
    }
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(root / "first")) {
        files += entry.is_regular_file();
    }
    // Every item's file was found above, so an equal count shows that the program wrote no further
    // files there.
    EXPECT_EQ(files, table.items().size());
    fs::remove_all(root);
}

} // namespace
