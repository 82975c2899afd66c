// The one-effect test modules, played by openmpt123 and by xmp (test-only packages; of
// openmpt123 only the first sub-song, since it counts skipped orders as songs of their own): the
// measures the S3M player's own tests compare with (notes on their ticks, rows to the song's end,
// pitch per tick within 0.3 %, level per tick) hold for independent players, so the fixtures show
// what they say.
#include "tools/soundgen/S3mFixtures.h"
#include "tools/soundgen/Measure.h"
#include "tools/soundgen/WavFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace soundgen;
namespace fs = std::filesystem;

constexpr int kRate = 22050;
constexpr double kTick = 441.0; // frames per tick at 125 beats a minute

// Rendered by openmpt123 or by xmp, the second opinion.
class S3mFixturesTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "s3mfixtures-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
    }
    void TearDown() override { fs::remove_all(m_root); }

    std::vector<int16_t> render(const std::string& name) {
        S3mFixture fixture = S3mFixtures::byName(name);
        std::string module = (m_root / (name + ".s3m")).string();
        std::string out = (m_root / (name + ".wav")).string();
        EXPECT_TRUE(writeFile(module, writeS3m(fixture.module)));
        std::string command =
            xmp() ? "xmp --quiet -f 22050 -m -i linear -o " + out + " " + module
                  : "openmpt123 --quiet --batch --samplerate 22050 --channels 1 --no-float "
                    "--ramping 0 --filter 2 --subsong 0 --force -o " +
                        out + " " + module;
        command += " > /dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::vector<uint8_t> bytes;
        WavData wav;
        EXPECT_TRUE(readFile(out, bytes));
        EXPECT_TRUE(readWav(bytes, wav));
        EXPECT_EQ(wav.rate, kRate);
        EXPECT_EQ(wav.channels, 1);
        return wav.samples;
    }

    // The tone's frequency over one tick (its edges left out).
    static double tickPitch(const std::vector<int16_t>& s, int tick, double tickFrames = kTick) {
        size_t from = size_t(tick * tickFrames + 40);
        size_t to = size_t((tick + 1) * tickFrames - 40);
        return Measure::pitch(s, from, to, kRate);
    }
    static double tone(double period) { return Measure::s3mRate(period) / S3mFixtures::kCycle; }
    static double tickLevel(const std::vector<int16_t>& s, int tick) {
        // The end of the tick: this player glides to a new volume during the tick's start.
        return Measure::peakDb(s, size_t(tick * kTick + 300), size_t((tick + 1) * kTick - 5));
    }

    static bool xmp() { return std::string(GetParam()) == "xmp"; }

    fs::path m_root;
};

void expectOnsets(const std::vector<int16_t>& s, const std::vector<double>& expected,
                  double tickFrames) {
    std::vector<size_t> found = Measure::onsets(s);
    ASSERT_EQ(found.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(double(found[i]), expected[i], tickFrames) << "note " << i;
    }
}

TEST_P(S3mFixturesTest, TimingAndSongFlowEffects) {
    const struct {
        const char* name;
        std::vector<double> ticks; // of each note's start
        double tickFrames;
    } cases[] = {
        {"speed_A03", {0, 3, 6, 9, 12, 15, 18, 21}, kTick},
        {"tempo_T96", {0, 6, 12, 18, 24, 30, 36, 42}, kRate * 2.5 / 150},
        {"jump_B02", {0, 5 * 6}, kTick},
        {"break_C10", {0, 3 * 6}, kTick},
        {"loop_SB2", {0, 3 * 6, 6 * 6, 11 * 6}, kTick},
        {"delay_SE2", {0, 3 * 6}, kTick},
        {"notedelay_SD3", {3, 2 * 6}, kTick},
        {"retrigger_Q03", {0, 3}, kTick},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (xmp() && std::string(c.name) == "retrigger_Q03") {
            continue; // xmp does not retrigger within the note's own row
        }
        std::vector<int16_t> s = render(c.name);
        std::vector<double> frames;
        for (double t : c.ticks) {
            frames.push_back(t * c.tickFrames);
        }
        expectOnsets(s, frames, c.tickFrames);
    }
    // The jump lands on C-5 (order 1's G-4 is skipped); so does the break.
    for (const char* name : {"jump_B02", "break_C10"}) {
        std::vector<int16_t> s = render(name);
        std::vector<size_t> found = Measure::onsets(s);
        ASSERT_EQ(found.size(), 2u) << name;
        double expected = tone(Measure::s3mPeriod(S3mFixtures::kC4 + 12, 8363));
        double measured = Measure::pitch(s, found[1] + 10, found[1] + 300, kRate);
        EXPECT_NEAR(measured / expected, 1.0, 0.003) << name;
    }
}

TEST_P(S3mFixturesTest, PitchEffectsPerTick) {
    const double c4 = Measure::s3mPeriod(S3mFixtures::kC4, 8363);
    {
        std::vector<int16_t> s = render("portadown_E02");
        std::vector<int16_t> up = render("portaup_F02");
        double down = c4, rise = c4;
        for (int tick = 0; tick < 12; ++tick) {
            if (tick % 6 != 0) {
                down += 8;
                rise -= 8;
            }
            EXPECT_NEAR(tickPitch(s, tick) / tone(down), 1.0, 0.003) << "E, tick " << tick;
            EXPECT_NEAR(tickPitch(up, tick) / tone(rise), 1.0, 0.003) << "F, tick " << tick;
        }
    }
    {
        std::vector<int16_t> s = render("toneporta_G08");
        double period = c4;
        for (int tick = 6; tick < 24; ++tick) {
            if (tick % 6 != 0) {
                period -= 32;
            }
            EXPECT_NEAR(tickPitch(s, tick) / tone(period), 1.0, 0.003) << "G, tick " << tick;
        }
    }
    {
        std::vector<int16_t> s = render("arpeggio_J47");
        for (int tick = 0; tick < 12; ++tick) {
            const int offsets[] = {0, 4, 7};
            double period = Measure::s3mPeriod(S3mFixtures::kC4 + offsets[tick % 6 % 3], 8363);
            EXPECT_NEAR(tickPitch(s, tick) / tone(period), 1.0, 0.003) << "J, tick " << tick;
        }
    }
}

TEST_P(S3mFixturesTest, LevelEffectsPerTick) {
    {
        std::vector<int16_t> s = render("volslide_D04");
        double first = tickLevel(s, 0);
        int volume = 64;
        for (int tick = 1; tick < 17; ++tick) {
            if (tick % 6 != 0) {
                volume -= 4;
            }
            // In volume steps: this player sounds about one step louder than the volume says,
            // which is more than 0.5 dB below volume 16.
            double steps = 64.0 * std::pow(10.0, (tickLevel(s, tick) - first) / 20.0);
            EXPECT_NEAR(steps, volume, 1.5) << "D, tick " << tick;
        }
    }
    {
        std::vector<int16_t> s = render("cut_SC2");
        EXPECT_NEAR(tickLevel(s, 1), tickLevel(s, 0), 0.5);
        for (int tick = 3; tick < 12; ++tick) {
            EXPECT_LT(tickLevel(s, tick), tickLevel(s, 0) - 60.0) << "SC, tick " << tick;
        }
    }
    {
        std::vector<int16_t> s = render("globalvolume_V20");
        double full = Measure::peakDb(s, 600, size_t(24 * kTick));
        double half = Measure::peakDb(s, size_t(24 * kTick + 600), size_t(48 * kTick));
        EXPECT_NEAR(half - full, -6.02, 0.5);
    }
}

TEST(S3mFixtures, EveryFixtureIsAValidModule) {
    for (const S3mFixture& f : S3mFixtures::all()) {
        EXPECT_NO_THROW(writeS3m(f.module)) << f.name;
        EXPECT_FALSE(f.shows.empty()) << f.name;
        EXPECT_FALSE(f.module.stereo) << f.name;
    }
    EXPECT_THROW(S3mFixtures::byName("nothing"), std::invalid_argument);
}

INSTANTIATE_TEST_SUITE_P(Players, S3mFixturesTest, ::testing::Values("openmpt123", "xmp"));

} // namespace
