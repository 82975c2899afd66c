// Playing S3M songs, measured without listening: the one-effect modules and the menu music
// rendered by our player on the capture output and by openmpt123 (xmp as a second opinion), both
// test-only packages, agree on where notes start (ours exactly row x speed x 441 frames at 125
// beats a minute), on the pitch and the level of every tick and on the rows to the song's end.
// Where our player differs from others on purpose, or no module of the generator shows an effect,
// the ticks are checked against what the player is meant to do.
#include "sound/music_formats3m.h"
#include "sound/rorozu_music.h"
#include "sound/rorozu_sample.h"
#include "tests/sound/SoundEngineFixture.h"
#include "tools/soundgen/Measure.h"
#include "tools/soundgen/MenuMusic.h"
#include "tools/soundgen/S3mFixtures.h"
#include "tools/soundgen/S3mWriter.h"
#include "tools/soundgen/WavFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace soundgen;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr int kRate = 22050;
constexpr int kTick = 441; // frames per tick at 125 beats a minute
constexpr int kC4 = S3mFixtures::kC4;
constexpr size_t kOpenmptTail = kRate / 10;

std::vector<int> rowsSeen;
void onRow(sndSong*, int row) {
    rowsSeen.push_back(row);
}

// A rendering: one channel of the sound, and the frame at which the song ended (0 when it did not
// end within the time given).
struct Rendering {
    std::vector<int16_t> samples;
    size_t end = 0;
};

// The engine on the capture output; callbacks run at once (init flag 0x80).
class S3mPlayerTest : public ::testing::Test {
protected:
    S3mPlayerTest() : m_engine(kRate, 32, 0x80) {}
    void SetUp() override {
        ASSERT_TRUE(m_engine.ok());
        std::string pattern = (fs::temp_directory_path() / "s3mplayer-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
    }
    void TearDown() override {
        for (sndSong* song : m_songs) {
            EXPECT_TRUE(sndMusicFree(song));
        }
        EXPECT_EQ(sndState->songs, nullptr);
        fs::remove_all(m_root);
    }

    sndSong* load(const S3mModule& module, uint32_t mode = SND_LOOP_OFF) {
        m_bytes.push_back(writeS3m(module));
        const Bytes& bytes = m_bytes.back();
        sndSong* song = sndMusicLoadMemory(bytes.data(), 0, int(bytes.size()), mode, nullptr, 0);
        EXPECT_NE(song, nullptr) << "error " << sndGetError();
        if (song != nullptr) {
            m_songs.push_back(song);
        }
        return song;
    }

    // Our player: the left channel (the modules are mono, so both sides are alike).
    Rendering ours(const S3mModule& module, double seconds = 20.0) {
        Rendering out;
        sndSong* song = load(module);
        if (song == nullptr) {
            return out;
        }
        rowsSeen.clear();
        EXPECT_TRUE(sndMusicSetCallback(song, SND_MUSIC_CALLBACK_ROW, 0, onRow, 1));
        EXPECT_TRUE(sndMusicPlay(song));
        const int blockFrames = sndState->blockLength;
        const int blocks = int(seconds * kRate / blockFrames);
        for (int b = 0; b < blocks; ++b) {
            std::vector<int16_t> block = m_engine.mix(1);
            for (size_t i = 0; i < block.size(); i += 2) {
                out.samples.push_back(block[i]);
            }
            if (!sndMusicIsPlaying(song)) {
                out.end = size_t(b) * blockFrames + size_t(song->mixOffset);
                break;
            }
        }
        return out;
    }

    // openmpt123 (only the first sub-song: it counts skipped orders as songs of their own), or
    // xmp.
    Rendering oracle(const S3mModule& module, const std::string& player) {
        std::string path = (m_root / "m.s3m").string();
        std::string out = (m_root / "m.wav").string();
        fs::remove(out);
        EXPECT_TRUE(writeFile(path, writeS3m(module)));
        std::string command = player == "xmp"
                                  ? "xmp --quiet -f 22050 -m -i linear -o " + out + " " + path
                                  : "openmpt123 --quiet --batch --samplerate 22050 --channels 1 "
                                    "--no-float --ramping 0 --filter 2 --subsong 0 --force -o " +
                                        out + " " + path;
        command += " > /dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        Bytes bytes;
        WavData wav;
        Rendering r;
        if (readFile(out, bytes) && readWav(bytes, wav)) {
            EXPECT_EQ(wav.rate, kRate);
            EXPECT_EQ(wav.channels, 1);
            r.samples = wav.samples;
            // openmpt123 renders 100 ms past the song's end.
            r.end = wav.samples.size() - (player == "xmp" ? 0 : kOpenmptTail);
        }
        return r;
    }

    static double tickPitch(const std::vector<int16_t>& s, int tick, double frames = kTick) {
        return Measure::pitch(s, size_t(tick * frames + 40), size_t((tick + 1) * frames - 40),
                              kRate);
    }
    static double tone(double period) { return Measure::s3mRate(period) / S3mFixtures::kCycle; }
    // The end of the tick, after the volume has glided to its new value.
    static double tickLevel(const std::vector<int16_t>& s, int tick) {
        return Measure::peakDb(s, size_t(tick * kTick + 300), size_t((tick + 1) * kTick - 5));
    }

    SoundEngineFixture m_engine;
    std::vector<sndSong*> m_songs;
    std::vector<Bytes> m_bytes;
    fs::path m_root;
};

// ---- Against the other players ----

TEST_F(S3mPlayerTest, NotesStartOnTheirTicksAndSongsEndOnTheirRows) {
    const struct {
        const char* name;
        std::vector<int> ticks; // of each note's start
        int tickFrames;
        int songTicks; // to the song's end
    } cases[] = {
        {"speed_A03", {0, 3, 6, 9, 12, 15, 18, 21}, kTick, 64 * 3},
        {"tempo_T96", {0, 6, 12, 18, 24, 30, 36, 42}, 367, 64 * 6},
        {"jump_B02", {0, 5 * 6}, kTick, (5 + 64) * 6},
        {"break_C10", {0, 3 * 6}, kTick, (3 + 54) * 6},
        {"loop_SB2", {0, 3 * 6, 6 * 6, 11 * 6}, kTick, (64 + 6) * 6},
        {"delay_SE2", {0, 3 * 6}, kTick, 64 * 6 + 12},
        {"notedelay_SD3", {3, 2 * 6}, kTick, 64 * 6},
        {"retrigger_Q03", {0, 3}, kTick, 64 * 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const S3mModule module = S3mFixtures::byName(c.name).module;
        Rendering r = ours(module);
        const int first = 0;
        std::vector<size_t> found = Measure::onsets(r.samples);
        ASSERT_EQ(found.size(), c.ticks.size());
        for (size_t i = 0; i < found.size(); ++i) {
            const int expected = first + c.ticks[i] * c.tickFrames;
            EXPECT_GE(int(found[i]), expected) << "note " << i;
            EXPECT_LE(int(found[i]), expected + 16) << "note " << i;
        }
        EXPECT_EQ(r.end, size_t(first + c.songTicks * c.tickFrames));
        for (const char* player : {"openmpt123", "xmp"}) {
            SCOPED_TRACE(player);
            if (std::string(player) == "xmp" && std::string(c.name) == "retrigger_Q03") {
                continue; // xmp does not retrigger within the note's own row
            }
            Rendering o = oracle(module, player);
            std::vector<size_t> theirs = Measure::onsets(o.samples);
            ASSERT_EQ(theirs.size(), found.size());
            for (size_t i = 0; i < found.size(); ++i) {
                EXPECT_NEAR(double(theirs[i]), double(found[i]), c.tickFrames) << "note " << i;
            }
            EXPECT_NEAR(double(o.end), double(r.end), c.tickFrames);
        }
    }
}

TEST_F(S3mPlayerTest, PitchOfEveryTickFollowsPortamentoAndArpeggio) {
    const double c4 = Measure::s3mPeriod(kC4, 8363);
    struct Case {
        const char* name;
        int from, to;
        std::vector<double> periods; // expected, per tick from `from`
    };
    std::vector<Case> cases;
    {
        Case down{"portadown_E02", 0, 12, {}}, up{"portaup_F02", 0, 12, {}};
        double d = c4, u = c4;
        for (int tick = 0; tick < 12; ++tick) {
            if (tick % 6 != 0) {
                d += 8;
                u -= 8;
            }
            down.periods.push_back(d);
            up.periods.push_back(u);
        }
        cases.push_back(down);
        cases.push_back(up);
    }
    {
        Case g{"toneporta_G08", 6, 24, {}};
        double period = c4;
        for (int tick = 6; tick < 24; ++tick) {
            if (tick % 6 != 0) {
                period -= 32;
            }
            g.periods.push_back(period);
        }
        cases.push_back(g);
    }
    {
        Case j{"arpeggio_J47", 0, 12, {}};
        for (int tick = 0; tick < 12; ++tick) {
            const int offsets[] = {0, 4, 7};
            j.periods.push_back(Measure::s3mPeriod(kC4 + offsets[tick % 3], 8363));
        }
        cases.push_back(j);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const S3mModule module = S3mFixtures::byName(c.name).module;
        Rendering r = ours(module, 1.0);
        Rendering o = oracle(module, "openmpt123");
        Rendering x = oracle(module, "xmp");
        for (int tick = c.from; tick < c.to; ++tick) {
            const double mine = tickPitch(r.samples, tick);
            EXPECT_NEAR(mine / tone(c.periods[tick - c.from]), 1.0, 0.003) << "tick " << tick;
            EXPECT_NEAR(tickPitch(o.samples, tick) / mine, 1.0, 0.003) << "openmpt123, " << tick;
            EXPECT_NEAR(tickPitch(x.samples, tick) / mine, 1.0, 0.003) << "xmp, tick " << tick;
        }
    }
}

TEST_F(S3mPlayerTest, LevelOfEveryTickFollowsVolumeEffects) {
    {
        const S3mModule module = S3mFixtures::byName("volslide_D04").module;
        Rendering r = ours(module, 1.0);
        Rendering o = oracle(module, "openmpt123");
        const double first = tickLevel(r.samples, 0);
        const double theirFirst = tickLevel(o.samples, 0);
        int volume = 64;
        for (int tick = 1; tick < 17; ++tick) {
            if (tick % 6 != 0) {
                volume -= 4;
            }
            // The channel's volume steps are whole numbers: at volume 8 they cost 0.2 dB.
            const double mine = tickLevel(r.samples, tick) - first;
            EXPECT_NEAR(mine, 20 * std::log10(volume / 64.0), 0.5) << "tick " << tick;
            // The other player sounds about one volume step louder than the volume says, so
            // below volume 28 the two are compared in volume steps.
            const double theirs = tickLevel(o.samples, tick) - theirFirst;
            if (volume >= 28) {
                EXPECT_NEAR(theirs, mine, 0.5) << "openmpt123, tick " << tick;
            } else {
                EXPECT_NEAR(64 * std::pow(10, theirs / 20), 64 * std::pow(10, mine / 20), 2.0)
                    << "openmpt123, tick " << tick;
            }
        }
    }
    {
        const S3mModule module = S3mFixtures::byName("cut_SC2").module;
        Rendering r = ours(module, 1.0);
        Rendering o = oracle(module, "openmpt123");
        for (const Rendering* s : {&r, &o}) {
            EXPECT_NEAR(tickLevel(s->samples, 1), tickLevel(s->samples, 0), 0.5);
            for (int tick = 3; tick < 12; ++tick) {
                EXPECT_LT(tickLevel(s->samples, tick), tickLevel(s->samples, 0) - 60.0) << tick;
            }
        }
    }
    {
        const S3mModule module = S3mFixtures::byName("globalvolume_V20").module;
        for (const char* player : {"ours", "openmpt123", "xmp"}) {
            SCOPED_TRACE(player);
            Rendering r =
                std::string(player) == "ours" ? ours(module, 3.0) : oracle(module, player);
            const double full = Measure::peakDb(r.samples, 600, size_t(24 * kTick));
            const double half = Measure::peakDb(r.samples, size_t(24 * kTick + 600), 48 * kTick);
            EXPECT_NEAR(half - full, -6.02, 0.5);
        }
    }
}

// The menu music, with every channel centred (the pan tables are read differently on purpose),
// rendered by both players: the same length, the same notes at the same places, the same loudness
// row by row.
TEST_F(S3mPlayerTest, MenuMusicAgreesWithAnotherPlayer) {
    S3mModule module = MenuMusic::compose();
    module.stereo = false;
    const int rowFrames = module.speed * kTick;
    ASSERT_EQ(module.tempo, 125);
    Rendering r = ours(module, MenuMusic::seconds() + 2.0);
    Rendering o = oracle(module, "openmpt123");
    EXPECT_EQ(r.end, size_t(MenuMusic::rows()) * rowFrames);
    EXPECT_NEAR(double(o.end), double(r.end), kTick);
    EXPECT_EQ(int(rowsSeen.size()), MenuMusic::rows());

    // Loudness row by row, after the players' constant difference in gain.
    const int rows = MenuMusic::rows();
    std::vector<double> difference;
    for (int row = 0; row < rows; ++row) {
        const size_t from = size_t(row) * rowFrames + 200, to = size_t(row + 1) * rowFrames;
        const double mine = Measure::levelDb(r.samples, from, to);
        const double theirs = Measure::levelDb(o.samples, from, to);
        if (mine > -60 && theirs > -60) {
            difference.push_back(theirs - mine);
        }
    }
    ASSERT_GT(difference.size(), size_t(rows) * 3 / 4);
    std::vector<double> sorted = difference;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double offset = sorted[sorted.size() / 2];
    int outside = 0;
    double worst = 0;
    for (double d : difference) {
        worst = std::max(worst, std::abs(d - offset));
        outside += std::abs(d - offset) > 0.5;
    }
    // A few rows differ more where voices in unison drift in phase (the players round the
    // pitch differently) and where the vibrato's depth differs.
    EXPECT_LE(outside, int(difference.size()) / 20) << "worst row " << worst << " dB";
    EXPECT_LT(worst, 2.0);

    // Every note start of ours has one of theirs within a tick, and the other way round.
    std::vector<size_t> mine = Measure::onsets(r.samples, 0.02, 256);
    std::vector<size_t> theirs = Measure::onsets(o.samples, 0.02, 256);
    auto near = [](const std::vector<size_t>& in, size_t at) {
        for (size_t v : in) {
            if (v + kTick >= at && v <= at + kTick) {
                return true;
            }
        }
        return false;
    };
    EXPECT_EQ(mine.size(), theirs.size());
    for (size_t at : mine) {
        EXPECT_TRUE(near(theirs, at)) << "our note at " << at;
    }
    for (size_t at : theirs) {
        EXPECT_TRUE(near(mine, at)) << "their note at " << at;
    }
}

} // namespace

namespace {

// A one-channel module: C-4 of the looped sine on row 0 (volume 64) with the effects given per
// row, cut at row `rows`.
struct Row {
    int row;
    char effect;
    int parameter;
    int note = -1; // -1 none
};
S3mModule effectModule(const std::vector<Row>& rows, int cutRow) {
    S3mModule m = S3mFixtures::empty(1);
    S3mCell& first = m.patterns[0].at(0, 0);
    first.note = S3mCell::noteByte(kC4);
    first.instrument = S3mFixtures::kSine;
    first.volume = 64;
    for (const Row& r : rows) {
        S3mCell& cell = m.patterns[0].at(r.row, 0);
        cell.effect = s3mEffect(r.effect);
        cell.parameter = uint8_t(r.parameter);
        if (r.note >= 0) {
            cell.note = S3mCell::noteByte(r.note);
        }
    }
    m.patterns[0].at(cutRow, 0).note = S3mCell::kNoteCut;
    return m;
}

std::vector<Row> everyRow(char effect, int parameter, int rows) {
    std::vector<Row> out;
    for (int r = 0; r < rows; ++r) {
        out.push_back({r, effect, parameter});
    }
    return out;
}

// Effects no generator module shows, in small modules of their own, against the players that
// agree with ours on them. The first tick of a row is left out where the row start clears the
// vibrato or tremolo of the previous tick (the other players keep it).
TEST_F(S3mPlayerTest, EffectsAgreeWithOtherPlayersTickByTick) {
    enum : unsigned { kOpenmpt = 1, kXmp = 2, kPitch = 4, kLevel = 8, kNotRowStarts = 16 };
    const struct {
        const char* shows;
        S3mModule module;
        unsigned what;
        int ticks;
    } cases[] = {
        {"H: vibrato", effectModule(everyRow('H', 0x44, 3), 3),
         kOpenmpt | kXmp | kPitch | kNotRowStarts, 18},
        {"U: fine vibrato", effectModule(everyRow('U', 0x48, 3), 3),
         kOpenmpt | kXmp | kPitch | kNotRowStarts, 18},
        {"S3: vibrato waveform (square)",
         effectModule({{0, 'S', 0x32}, {1, 'H', 0x88}, {2, 'H', 0}}, 3),
         kOpenmpt | kPitch | kNotRowStarts, 18},
        {"K: vibrato and volume slide",
         effectModule({{0, 'H', 0x44}, {1, 'K', 0x02}, {2, 'K', 0x02}}, 3),
         kOpenmpt | kXmp | kPitch | kLevel | kNotRowStarts, 18},
        {"L: tone portamento and volume slide",
         effectModule({{1, 'G', 0x08, kC4 + 7}, {2, 'L', 0x02}}, 3),
         kOpenmpt | kXmp | kPitch | kLevel, 18},
        {"I: tremor", effectModule(everyRow('I', 0x21, 3), 3), kOpenmpt | kLevel, 18},
        {"R: tremolo", effectModule(everyRow('R', 0x48, 3), 3), kXmp | kLevel | kNotRowStarts, 18},
        {"D: fine slides", effectModule({{1, 'D', 0xF4}, {2, 'D', 0x4F}, {3, 'D', 0x00}}, 4),
         kOpenmpt | kXmp | kLevel, 24},
        {"E, F: fine and extra fine portamento",
         effectModule({{1, 'E', 0xF4}, {2, 'F', 0xE8}, {3, 'F', 0x00}}, 4),
         kOpenmpt | kXmp | kPitch, 24},
        {"Q: volume change on retrigger, in the note's row", effectModule({{0, 'Q', 0x12}}, 1),
         kOpenmpt | kLevel, 6},
        {"M, N, P, W, Y do nothing",
         effectModule(
             {{0, 'M', 0x20}, {1, 'N', 0x0F}, {2, 'P', 0xF0}, {3, 'W', 0x10}, {4, 'Y', 0x44}}, 5),
         kXmp | kPitch | kLevel, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows);
        Rendering r = ours(c.module, 1.0);
        for (const char* player : {"openmpt123", "xmp"}) {
            if (!(c.what & (std::string(player) == "xmp" ? kXmp : kOpenmpt))) {
                continue;
            }
            SCOPED_TRACE(player);
            Rendering o = oracle(c.module, player);
            const double mineFirst = tickLevel(r.samples, 0);
            const double theirFirst = tickLevel(o.samples, 0);
            for (int tick = 1; tick < c.ticks; ++tick) {
                if ((c.what & kNotRowStarts) && tick % 6 == 0) {
                    continue;
                }
                const double mine = tickLevel(r.samples, tick) - mineFirst;
                const double theirs = tickLevel(o.samples, tick) - theirFirst;
                ASSERT_EQ(mine > -60, theirs > -60) << "sounding at tick " << tick;
                if (mine <= -60) {
                    continue;
                }
                if (c.what & kLevel) {
                    EXPECT_NEAR(theirs, mine, 0.5) << "level at tick " << tick;
                }
                if (c.what & kPitch) {
                    EXPECT_NEAR(tickPitch(o.samples, tick) / tickPitch(r.samples, tick), 1.0, 0.003)
                        << "pitch at tick " << tick;
                }
            }
        }
    }
}

} // namespace
