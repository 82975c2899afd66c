// Playing S3M songs, measured without listening: the one-effect modules and the menu music
// rendered by our player on the capture output and by openmpt123 (xmp as a second opinion), both
// test-only packages, agree on where notes start (ours exactly row x speed x 441 frames at 125
// beats a minute), on the pitch and the level of every tick and on the rows to the song's end.
// Where our player differs from others on purpose, or no module of the generator shows an effect,
// the ticks are checked against what the player is meant to do.
#include "sound/music_formats3m.h"
#include "sound/rorozu_music.h"
#include "sound/rorozu_sample.h"
#include "sound/rorozu_stream.h"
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
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace soundgen;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Either renders small modules through the engine on the capture output and measures the samples,
// or steps a song's tick routine by hand and reads the song's state. In the first way `ours` and
// `oracle` each give a Rendering, which is cut into ticks and compared by onset, pitch and level.
// In the second, S3mTicksTest starts a song, calls `ticks` and looks at song, voice and channel
// fields. The callbacks write into globals, so a test clears those before the ticks it counts. The
// thread tests run a real mixer and load thread and wait with deadlines.
constexpr int kRate = 22050;
// 22050 x 5 / (2 x 125) is 441 without a remainder, so a tick's place in the output is a plain
// multiple. Tempo 150 gives 367.5, which is cut to 367.
constexpr int kTick = 441; // frames per tick at 125 beats a minute
constexpr int kC4 = S3mFixtures::kC4;
// 2205 frames. `oracle` takes them off the end time only; the samples keep them.
constexpr size_t kOpenmptTail = kRate / 10;

// A plain vector without a lock; the threaded tests count with the atomic `rowsHeard` instead.
std::vector<int> rowsSeen;
void onRow(sndSong*, int row) {
    rowsSeen.push_back(row);
}

// A rendering: one channel of the sound, and the frame at which the song ended (0 when it did not
// end within the time given).
struct Rendering {
    std::vector<int16_t> samples;
    // In frames from the start of `samples`. `oracle` also leaves 0 when no wave file could be
    // read.
    size_t end = 0;
};

// The engine on the capture output; callbacks run at once (init flag 0x80).
class S3mPlayerTest : public ::testing::Test {
protected:
    // With callbacks firing inside the tick that raises them, rowsSeen, syncs and instruments can
    // be checked right after `ticks`, without mixing past the output's latency.
    S3mPlayerTest() : m_engine(kRate, 32, 0x80) {}
    void SetUp() override {
        ASSERT_TRUE(m_engine.ok());
        std::string pattern = (fs::temp_directory_path() / "s3mplayer-XXXXXX").string();
        // mkdtemp replaces the X's in the string's own buffer, so `pattern` holds the real name
        // only after this call. A directory for each test keeps processes that run side by side
        // from sharing m.s3m and m.wav.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
    }
    void TearDown() override {
        // The songs go before the engine, which is a member and is destroyed after this. A test
        // that frees a song kept in m_songs must also take it off that list, or it is freed twice
        // here. The check below then catches songs that a failed load left behind.
        for (sndSong* song : m_songs) {
            EXPECT_TRUE(sndMusicFree(song));
        }
        EXPECT_EQ(sndState->songs, nullptr);
        fs::remove_all(m_root);
    }

    // Returns null after recording a failure when the load fails. It uses EXPECT because ASSERT
    // works only in functions that return nothing, so callers have to cope with the null.
    sndSong* load(const S3mModule& module, uint32_t mode = SND_LOOP_OFF) {
        // The bytes live as long as the fixture. When the outer vector grows it moves its
        // elements, and a moved vector keeps its heap block, so pointers given to earlier songs
        // stay valid.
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
        // Whole blocks only, rounded down: with blocks of 512 frames one second is 43 blocks or
        // 22016 frames, just short of 50 ticks.
        const int blockFrames = sndState->blockLength;
        const int blocks = int(seconds * kRate / blockFrames);
        for (int b = 0; b < blocks; ++b) {
            std::vector<int16_t> block = m_engine.mix(1);
            // The mix is interleaved stereo, so every second sample is the left side.
            for (size_t i = 0; i < block.size(); i += 2) {
                out.samples.push_back(block[i]);
            }
            // A song ends on a tick, which may lie inside a block. mixOffset says how far into
            // this block the song got. For example 192 ticks are 84672 frames: 165 blocks of 512
            // and 192 frames more.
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
        // A file left by an earlier call would otherwise be measured as this one's if the player
        // wrote nothing.
        fs::remove(out);
        EXPECT_TRUE(writeFile(path, writeS3m(module)));
        std::string command = player == "xmp"
                                  ? "xmp --quiet -f 22050 -m -i linear -o " + out + " " + path
                                  : "openmpt123 --quiet --batch --samplerate 22050 --channels 1 "
                                    "--no-float --ramping 0 --filter 2 --subsong 0 --force -o " +
                                        out + " " + path;
        command += " > /dev/null 2>&1";
        // Both players have to be on the path. A missing one makes the shell return a status other
        // than 0, so the test fails rather than skips.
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

    // Leaves out 40 frames at each side, so that a pitch change at the tick's border does not blur
    // the measure; 361 of 441 frames remain.
    static double tickPitch(const std::vector<int16_t>& s, int tick, double frames = kTick) {
        return Measure::pitch(s, size_t(tick * frames + 40), size_t((tick + 1) * frames - 40),
                              kRate);
    }
    // The rate at which the sample plays at this period, divided by the frames in one cycle of the
    // sine: the frequency heard, in hertz.
    static double tone(double period) { return Measure::s3mRate(period) / S3mFixtures::kCycle; }
    // The end of the tick, after the volume has glided to its new value.
    static double tickLevel(const std::vector<int16_t>& s, int tick) {
        // The window runs from frame 300 up to 436 of the tick, 136 frames.
        return Measure::peakDb(s, size_t(tick * kTick + 300), size_t((tick + 1) * kTick - 5));
    }

    SoundEngineFixture m_engine;
    std::vector<sndSong*> m_songs;
    std::vector<Bytes> m_bytes;
    fs::path m_root;
};

// ---- Against the other players ----

TEST_F(S3mPlayerTest, NotesStartOnTheirTicksAndSongsEndOnTheirRows) {
    // Ticks count from the song's start, 6 to a row unless the effect changes that. jump_B02 plays
    // 5 rows and then a whole pattern, (5 + 64) x 6 = 414 ticks. break_C10 plays 3 rows and then
    // rows 10 to 63, which are 54. loop_SB2 adds 6 rows to the 64, and delay_SE2 holds a row for 2
    // x 6 more ticks. The parameter of T96 is hexadecimal, 150 beats a minute, hence 367 frames a
    // tick.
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
        // Fatal, because c.ticks is indexed by the onsets found.
        ASSERT_EQ(found.size(), c.ticks.size());
        for (size_t i = 0; i < found.size(); ++i) {
            const int expected = first + c.ticks[i] * c.tickFrames;
            // An onset is detected only once the sound has risen from silence, so it may come up
            // to 16 frames late but not early.
            EXPECT_GE(int(found[i]), expected) << "note " << i;
            EXPECT_LE(int(found[i]), expected + 16) << "note " << i;
        }
        // Exact to the frame: break_C10 has to end at 57 x 6 x 441 = 150822.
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
                // The other players get a whole tick of tolerance either way; only our own output
                // is held to exact frames, above.
                EXPECT_NEAR(double(theirs[i]), double(found[i]), c.tickFrames) << "note " << i;
            }
            EXPECT_NEAR(double(o.end), double(r.end), c.tickFrames);
        }
    }
}

TEST_F(S3mPlayerTest, PitchOfEveryTickFollowsPortamentoAndArpeggio) {
    // Periods run against pitch: a larger period is a lower note. The tick tests further down use
    // 1712 for this one.
    const double c4 = Measure::s3mPeriod(kC4, 8363);
    struct Case {
        const char* name;
        int from, to;
        std::vector<double> periods; // expected, per tick from `from`
    };
    std::vector<Case> cases;
    {
        Case down{"portadown_E02", 0, 12, {}}, up{"portaup_F02", 0, 12, {}};
        // A slide moves the period by four times its parameter on each tick but the row's first,
        // so 02 makes 8 a tick. Two rows have 5 sliding ticks each, which takes 1712 to 1792 going
        // down in pitch and to 1632 going up.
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
        // The slide begins on row 1, hence tick 6. Each sliding tick takes off 8 x 4 = 32, and the
        // 15 of them lead from 1712 to 1232. The expected values do not stop at a target note, so
        // the range must end before the slide gets there.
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
            // J47 steps through the note itself, 4 semitones up and 7 up, one a tick. Six ticks a
            // row hold two full rounds, so counting from the song's start or from the row's start
            // gives the same offset. At a speed not divisible by 3 it would not.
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
            // 0.3 percent is about 5 cents. The smallest step of the slides, 8 in about 1792, is
            // 0.45 percent, so a slide that runs one tick early or late is still caught.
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
        // D04 takes off 4 on each tick but the row's first. Ticks 1 to 16 hold 14 such ticks, so
        // the volume ends at 64 - 56 = 8, which is 20 log10(8 / 64) = -18.06 dB.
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
                // Turns both levels back into volumes out of 64, which makes the tolerance two
                // steps. At volume 8 a single step is already 1 dB, twice what the check above
                // allows.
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
            // The cut comes on tick 2, so tick 1 still has the full level and tick 3 onwards must
            // be silent. Tick 2 itself is in neither check.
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
            // V20 is 32 of 64, half the amplitude, and 20 log10(0.5) is -6.02 dB. It takes hold on
            // tick 24, the start of row 4. Both windows begin 600 frames late to stay clear of the
            // note's start and of the glide to the new volume.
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
    // rowsSeen still holds the rows from `ours`, since the other player runs as a separate
    // program. Each row has to be reported once.
    EXPECT_EQ(int(rowsSeen.size()), MenuMusic::rows());

    // Loudness row by row, after the players' constant difference in gain.
    const int rows = MenuMusic::rows();
    std::vector<double> difference;
    for (int row = 0; row < rows; ++row) {
        // The first 200 frames are left out so that the change from one row to the next does not
        // count.
        const size_t from = size_t(row) * rowFrames + 200, to = size_t(row + 1) * rowFrames;
        const double mine = Measure::levelDb(r.samples, from, to);
        const double theirs = Measure::levelDb(o.samples, from, to);
        // Near silence a difference in decibels means little, so such rows are dropped. The check
        // after the loop makes sure that more than three quarters of the rows remain, and with
        // that that there is a median to take.
        if (mine > -60 && theirs > -60) {
            difference.push_back(theirs - mine);
        }
    }
    ASSERT_GT(difference.size(), size_t(rows) * 3 / 4);
    std::vector<double> sorted = difference;
    // The median stands for the gain difference, since a few rows that are far off do not pull it
    // along as they would a mean.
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
            // Written with additions because the frames are unsigned: v - kTick would wrap round
            // for an onset within the first tick.
            if (v + kTick >= at && v <= at + kTick) {
                return true;
            }
        }
        return false;
    };
    EXPECT_EQ(mine.size(), theirs.size());
    // Equal counts and one direction would not be enough: two of our onsets could lie near the
    // same one of theirs while another of theirs has no partner.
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
        // The cell is added to, not replaced. An entry for row 0 puts its effect beside the note
        // set above, because a note of -1 writes nothing.
        S3mCell& cell = m.patterns[0].at(r.row, 0);
        cell.effect = s3mEffect(r.effect);
        cell.parameter = uint8_t(r.parameter);
        if (r.note >= 0) {
            cell.note = S3mCell::noteByte(r.note);
        }
    }
    // The cut limits what is worth comparing: with cut row 3 and 6 ticks a row, ticks 0 to 17 come
    // before it.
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
    // The first two bits choose the players, the next two what is measured, and the last leaves
    // out ticks 6, 12, 18 and so on. A case with a player but no measure would only compare
    // sounding with silence.
    enum : unsigned { kOpenmpt = 1, kXmp = 2, kPitch = 4, kLevel = 8, kNotRowStarts = 16 };
    // `ticks` is 6 times the cut row, so the cut itself is not compared. In S3M a parameter of 0
    // takes up an earlier one, which the last rows of the waveform, fine slide and fine portamento
    // cases rely on.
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
            // Each player is measured against its own tick 0, which takes out the constant
            // difference in gain.
            const double mineFirst = tickLevel(r.samples, 0);
            const double theirFirst = tickLevel(o.samples, 0);
            for (int tick = 1; tick < c.ticks; ++tick) {
                if ((c.what & kNotRowStarts) && tick % 6 == 0) {
                    continue;
                }
                const double mine = tickLevel(r.samples, tick) - mineFirst;
                const double theirs = tickLevel(o.samples, tick) - theirFirst;
                // Fatal, as one player sounding alone makes the later ticks pointless to compare.
                // When both are silent they agree, and there is no level or pitch to measure.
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

// ---- What our player does on purpose, tick by tick ----

namespace {

// Cells of channel 0 of pattern 0, by row.
struct Cell {
    int row;
    int note = -1; // -1 none, -2 cut
    int instrument = 0;
    char effect = 0;
    int parameter = 0;
    int volume = -1;
};

// The song plays patterns 0 to `patterns` - 1 in order. All cells go into pattern 0; the others
// stay as S3mFixtures::empty made them and give a jump or break somewhere to go.
S3mModule cellModule(const std::vector<Cell>& cells, int patterns = 1) {
    S3mModule m = S3mFixtures::empty(patterns);
    std::vector<uint8_t> orders;
    for (int p = 0; p < patterns; ++p) {
        orders.push_back(uint8_t(p));
    }
    m.orders = orders;
    for (const Cell& c : cells) {
        S3mCell& cell = m.patterns[0].at(c.row, 0);
        if (c.note >= 0) {
            cell.note = S3mCell::noteByte(c.note);
        } else if (c.note == -2) {
            cell.note = S3mCell::kNoteCut;
        }
        cell.instrument = uint8_t(c.instrument);
        if (c.effect != 0) {
            cell.effect = s3mEffect(c.effect);
            cell.parameter = uint8_t(c.parameter);
        }
        // Volume 0 is a real value and is written, so only a negative number stands for an empty
        // column. The same goes for note 0 above.
        if (c.volume >= 0) {
            cell.volume = uint8_t(c.volume);
        }
    }
    return m;
}

std::vector<int> syncs;
void onSync(sndSong*, int value) {
    syncs.push_back(value);
}
std::vector<int> instruments;
void onInstrument(sndSong*, int value) {
    instruments.push_back(value);
}

// Runs the tick routine by hand so that the state after an exact number of ticks can be read. The
// first call plays the first tick of row 0; at 6 ticks a row the 7th call plays the first tick of
// row 1 and the 13th that of row 2.
class S3mTicksTest : public S3mPlayerTest {
protected:
    // Loads and plays without mixing: the test runs the ticks.
    sndSong* start(const S3mModule& module, uint32_t mode = SND_LOOP_OFF) {
        sndSong* song = load(module, mode);
        if (song != nullptr) {
            EXPECT_TRUE(sndMusicPlay(song));
        }
        return song;
    }
    static void ticks(sndSong* song, int count) {
        for (int i = 0; i < count; ++i) {
            song->tickRoutine(song);
        }
    }
    // Null when the song's channel has no voice yet, and also when the voice has given its engine
    // channel back. Tests that expect silence therefore accept either null or a channel without a
    // sample.
    static sndChannel* engineChannel(sndSong* song, int channel = 0) {
        sndMusicVoice* v = song->channels[channel].voices;
        return v != nullptr ? v->channel : nullptr;
    }
    static int frequency(sndSong* song) {
        sndChannel* c = engineChannel(song);
        return c != nullptr ? c->frequency : 0;
    }
    // Division in whole numbers: the result is 8362, one below the base rate of 8363. The player's
    // frequencies are expected to be cut off in the same way.
    static int c4Hz() { return 14317056 / 1712; }
};

TEST_F(S3mTicksTest, SongFlowEffects) {
    {
        SCOPED_TRACE("A00: every tick plays a row, the song never freezes");
        sndSong* song = start(cellModule({{0, kC4, 1, 'A', 0}}));
        rowsSeen.clear();
        ASSERT_TRUE(sndMusicSetCallback(song, SND_MUSIC_CALLBACK_ROW, 0, onRow, 1));
        ticks(song, 10);
        EXPECT_EQ(rowsSeen.size(), 10u);
        ticks(song, 60);
        EXPECT_FALSE(sndMusicIsPlaying(song)) << "64 rows in 64 ticks, then the end";
    }
    {
        SCOPED_TRACE("B beyond the song's length: order 0, finished");
        sndSong* song = start(cellModule({{0, kC4, 1}, {1, -1, 0, 'B', 5}}, 2));
        // Rows 0 and 1 take 12 ticks. The jump is settled by the end of row 1, but the song stops
        // only when the next row is due, on the 13th.
        ticks(song, 12);
        EXPECT_TRUE(song->finished);
        EXPECT_EQ(song->nextOrder, 0);
        ticks(song, 1);
        EXPECT_FALSE(sndMusicIsPlaying(song)) << "not looping: stopped at the next row";
    }
    {
        SCOPED_TRACE("B beyond the length of a looping song plays on from order 0");
        // Mode 0 leaves looping on, unlike the default of `start`.
        sndSong* song = start(cellModule({{0, kC4, 1}, {1, -1, 0, 'B', 5}}, 2), 0);
        ticks(song, 13);
        EXPECT_TRUE(sndMusicIsPlaying(song));
        EXPECT_EQ(song->order, 0);
        EXPECT_EQ(song->row, 0);
    }
    {
        SCOPED_TRACE("C64: row 64 is row 0 of the next order");
        // The parameter of C is read as two decimal digits, so 0x64 means row 64, one past the
        // last row, 63.
        sndSong* song = start(cellModule({{0, kC4, 1, 'C', 0x64}}, 2));
        ticks(song, 7);
        EXPECT_EQ(song->order, 1);
        EXPECT_EQ(song->row, 0);
    }
    {
        SCOPED_TRACE("SD0 never starts its note; SE delays; T sets the tempo above 31 only");
        sndSong* song = start(
            cellModule({{0, kC4, 1, 'S', 0xD0}, {1, -1, 0, 'T', 0x1F}, {2, -1, 0, 'T', 0x20}}));
        ticks(song, 6);
        EXPECT_EQ(engineChannel(song) == nullptr ? nullptr : engineChannel(song)->currentSample,
                  nullptr);
        // 0x1F is 31 and leaves the tempo alone. 0x20 is 32 and counts from the first tick of its
        // row: 22050 x 5 / 64 gives 1722 frames a tick, with the fraction cut off.
        ticks(song, 6);
        EXPECT_EQ(song->tempo, 125);
        EXPECT_EQ(song->samplesPerTick, 441);
        ticks(song, 1);
        EXPECT_EQ(song->tempo, 32);
        EXPECT_EQ(song->samplesPerTick, 22050 * 5 / 64);
    }
}

TEST_F(S3mTicksTest, PitchEffects) {
    {
        SCOPED_TRACE("J at the top of the table stays on its last note");
        sndSong* song = start(cellModule({{0, 119, 1, 'J', 0x47}}));
        // The third tick of J47 asks for note 119 + 7 = 126, past the end of the table, and has to
        // sound like 119.
        ticks(song, 3);
        const int top = 14317056 / Measure::s3mPeriod(119, 8363);
        EXPECT_EQ(frequency(song), top);
        ASSERT_NE(engineChannel(song), nullptr);
    }
    {
        SCOPED_TRACE("S2x: the finetune gives the instrument its base rate for later notes");
        sndSong* song = start(cellModule({{0, kC4, 1, 'S', 0x2F}, {1, kC4, 1}}));
        ticks(song, 6);
        // The new base rate is stored in the sample and does not retune the note it comes with. On
        // row 1 the period becomes 1712 x 8363 / 8280 = 1729, and 14317056 / 1729 gives 8280.
        EXPECT_EQ(frequency(song), c4Hz());
        EXPECT_EQ(song->samples[0]->baseNoteRate, 8280);
        ticks(song, 1);
        EXPECT_EQ(frequency(song), 14317056 / (1712 * 8363 / 8280));
    }
    {
        SCOPED_TRACE("F below period 0 stops the voice");
        sndSong* song = start(cellModule({{0, kC4, 1, 'F', 0xDF}}));
        // 0xDF is an ordinary slide of 223 x 4 = 892 a tick, so the period goes 1712, 820, -72.
        // After two ticks the note is higher; the third ends it.
        ticks(song, 2);
        EXPECT_GT(frequency(song), c4Hz());
        ticks(song, 2);
        sndChannel* c = engineChannel(song);
        EXPECT_TRUE(c == nullptr || c->currentSample == nullptr);
    }
    {
        SCOPED_TRACE("H: the vibrato's period offsets by the sine of its position");
        sndSong* song = start(cellModule({{0, kC4, 1, 'H', 0x8F}}));
        ticks(song, 1);
        EXPECT_EQ(frequency(song), c4Hz());
        ticks(song, 1); // position 0: sine 0
        EXPECT_EQ(frequency(song), c4Hz());
        ticks(song, 1); // position 8: sine 180, depth 15
        // 15 x 180 = 2700, and shifting by 5 leaves 84, already a multiple of 4, so the mask
        // changes nothing here. Period 1796 gives 7971.
        EXPECT_EQ(frequency(song), 14317056 / (1712 + (((15 * 180) >> 5) & ~3)));
    }
}

TEST_F(S3mTicksTest, VolumeAndPanEffects) {
    struct Case {
        const char* shows;
        std::vector<Cell> cells;
        int ticks;
        int volume; // the engine channel's, -1 not checked
        int pan;    // -1 not checked
    };
    // The engine's volume is twice the module's, so 64 reads as 128. QF1 takes 20 to 40 and reads
    // 80; V50 is 80, held at 64. SA2 swaps the halves of the 16 pan steps, 2 becoming 10 and so
    // 0xA0, while SAC turns 12 into 4, 0x40. X80 doubles to 256 and is held at 255. A retrigger
    // with interval 1 first acts on the second tick, hence the 2 ticks.
    const Case cases[] = {
        {"Q6x sets the volume to 0 (not two thirds)", {{0, kC4, 1, 'Q', 0x61}}, 2, 0, -1},
        {"Q7x halves", {{0, kC4, 1, 'Q', 0x71}}, 2, 64, -1},
        {"QFx doubles, at most 64", {{0, kC4, 1, 'Q', 0xF1, 20}}, 2, 80, -1},
        {"Q8x changes nothing", {{0, kC4, 1, 'Q', 0x81, 20}}, 2, 40, -1},
        {"V above 64 is 64", {{0, kC4, 1, 'V', 0x50}}, 1, 128, -1},
        {"V20 halves", {{0, kC4, 1, 'V', 0x20}}, 1, 64, -1},
        {"the volume column", {{0, kC4, 1, 0, 0, 32}}, 1, 64, -1},
        {"a note cut", {{0, kC4, 1}, {1, -2}}, 7, 0, -1},
        {"SC2: silent from tick 2", {{0, kC4, 1, 'S', 0xC2}}, 3, 0, -1},
        {"R then another effect keeps the tremolo's last step",
         {{0, kC4, 1, 'R', 0x8F, 32}, {1, -1, 0, 'D', 0}},
         7,
         -2,
         -1},
        {"S8x: pan x << 4", {{0, kC4, 1, 'S', 0x84}}, 1, -1, 0x40},
        {"SAx: pan swapped around the centre", {{0, kC4, 1, 'S', 0xA2}}, 1, -1, 0xA0},
        {"SAx above 7", {{0, kC4, 1, 'S', 0xAC}}, 1, -1, 0x40},
        {"X: pan x 2", {{0, kC4, 1, 'X', 0x30}}, 1, -1, 0x60},
        {"X80: pan 255", {{0, kC4, 1, 'X', 0x80}}, 1, -1, 255},
        {"a mono module centres its channels", {{0, kC4, 1}}, 1, -1, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        sndSong* song = start(cellModule(c.cells));
        ASSERT_NE(song, nullptr);
        ticks(song, c.ticks);
        sndChannel* channel = engineChannel(song);
        ASSERT_NE(channel, nullptr);
        if (c.volume >= 0) {
            EXPECT_EQ(channel->volume, c.volume);
        }
        if (c.pan >= 0) {
            EXPECT_EQ(channel->pan, c.pan);
        }
        EXPECT_TRUE(sndMusicFree(song));
        // `start` put this song last in m_songs, so pop_back takes off the one just freed.
        m_songs.pop_back();
    }
}

TEST_F(S3mTicksTest, InstrumentsVoicesAndCallbacks) {
    S3mModule module =
        cellModule({{0, kC4, 0, 'Z', 0x42}, {1, kC4, 2}, {2, kC4, 2}, {3, -1, 0, 'O', 1}});
    module.stereo = true;
    // In an S3M header the settings 8 to 15 are right-hand channels.
    module.channelSettings = {8};
    // Row 1 names instrument 9, which the module does not have (the writer refuses to write it).
    Bytes bytes = writeS3m(module);
    const uint8_t cell[] = {0x20, S3mCell::noteByte(kC4), 2};
    // A packed cell is one byte of flags and channel, here 0x20 for note and instrument on channel
    // 0, then the two values. The first match is row 1, since row 0 also carries an effect. Row 2
    // is packed alike and keeps its instrument 2.
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(cell), std::end(cell));
    ASSERT_NE(at, bytes.end());
    at[2] = 9;
    m_bytes.push_back(bytes);
    sndSong* song =
        sndMusicLoadMemory(m_bytes.back().data(), 0, int(bytes.size()), SND_LOOP_OFF, nullptr, 0);
    ASSERT_NE(song, nullptr);
    m_songs.push_back(song);
    ASSERT_TRUE(sndMusicPlay(song));
    syncs.clear();
    instruments.clear();
    ASSERT_TRUE(sndMusicSetCallback(song, SND_MUSIC_CALLBACK_SYNC, 0, onSync, 0));
    // For this kind of callback the third argument picks the instrument, so 2 and 9 each need a
    // call.
    ASSERT_TRUE(sndMusicSetCallback(song, SND_MUSIC_CALLBACK_INSTRUMENT, 2, onInstrument, 0));
    ASSERT_TRUE(sndMusicSetCallback(song, SND_MUSIC_CALLBACK_INSTRUMENT, 9, onInstrument, 0));

    // A note without an instrument plays the first; a right channel of a stereo module pans 255.
    ticks(song, 1);
    sndChannel* channel = engineChannel(song);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->currentSample, song->samples[0]);
    EXPECT_EQ(channel->pan, 255);
    EXPECT_EQ(syncs, std::vector<int>{0x42});
    // The lent channel is reserved, kept from 3D processing and mixed from the song's list.
    EXPECT_TRUE(channel->flags & SND_CHANNEL_RESERVED);
    EXPECT_TRUE(channel->flags & SND_CHANNEL_NO3D);
    EXPECT_EQ(channel->owner, &song->voices);

    // An instrument the song lacks plays nothing; its callback still fires.
    ticks(song, 6);
    EXPECT_EQ(channel->currentSample, nullptr);
    ticks(song, 6);
    EXPECT_EQ(instruments, (std::vector<int>{9, 2}));
    // The blip of row 2 ends; O01 on row 3 (offset 256: its whole length) stops it anyway.
    ticks(song, 6);
    EXPECT_TRUE(engineChannel(song) == nullptr || engineChannel(song)->currentSample == nullptr);

    // Stop gives every channel back.
    ticks(song, 1);
    EXPECT_TRUE(sndMusicStop(song));
    // `channel` points into the engine's own channels, so its flags can still be read when the
    // voice that borrowed it is gone.
    EXPECT_FALSE(channel->flags & SND_CHANNEL_RESERVED);
    EXPECT_EQ(song->channels[0].voices, nullptr);
    EXPECT_TRUE(sndRingEmpty(&song->voices));
}

TEST_F(S3mTicksTest, AnEndedSoundGivesItsChannelBack) {
    sndSong* song = load(cellModule({{0, kC4, 2}, {8, kC4, 2}}));
    ASSERT_TRUE(sndMusicPlay(song));
    m_engine.mix(1);
    sndChannel* channel = engineChannel(song);
    ASSERT_NE(channel, nullptr);
    EXPECT_TRUE(channel->flags & SND_CHANNEL_RESERVED);
    // The blip lasts 675 frames; by the next tick after that the channel is the engine's again.
    m_engine.mix(4);
    EXPECT_EQ(engineChannel(song), nullptr);
    EXPECT_FALSE(channel->flags & SND_CHANNEL_RESERVED);
    ASSERT_NE(song->channels[0].voices, nullptr) << "the voice stays, with its volume";
    // Row 8 borrows one again.
    m_engine.mix((8 * 6 * kTick + 100) / 512 + 1 - 5);
    EXPECT_NE(engineChannel(song), nullptr);
}

TEST_F(S3mTicksTest, SongOperations) {
    sndSong* song = load(cellModule({{0, kC4, 1}}), 0);
    ASSERT_NE(song, nullptr);
    EXPECT_TRUE(song->looping) << "a song loaded without a mode loops";
    // Volumes are held to the range 0 to 256 and the call still succeeds.
    EXPECT_TRUE(sndMusicSetVolume(song, 300));
    EXPECT_EQ(song->masterVolume, 256);
    EXPECT_TRUE(sndMusicSetVolume(song, -1));
    EXPECT_EQ(song->masterVolume, 0);
    // The tempo is a divisor, so 0 is raised to 1: 22050 x 5 / 2 = 55125 frames a tick.
    EXPECT_TRUE(sndMusicSetTempo(song, 0));
    EXPECT_EQ(song->tempo, 1);
    EXPECT_EQ(song->samplesPerTick, 55125);
    EXPECT_TRUE(sndMusicSetTempo(song, 125));
    EXPECT_EQ(song->samplesPerTick, 441);
    // The 1 means success, not the setting: it comes back for false and for true. A song that is
    // not ready gives -1.
    EXPECT_EQ(sndMusicSetLooping(song, false), 1);
    EXPECT_FALSE(song->looping);
    EXPECT_EQ(sndMusicSetLooping(song, true), 1);

    // A looping song plays on past its end; playing it again restarts it.
    ASSERT_TRUE(sndMusicPlay(song));
    rowsSeen.clear();
    // The last argument is the interval in rows. With 4, one pass makes 16 calls, rows 0 to 60,
    // and the 17th is row 0 again. The 361 blocks mixed next reach row 5 of the second pass.
    ASSERT_TRUE(sndMusicSetCallback(song, SND_MUSIC_CALLBACK_ROW, 0, onRow, 4));
    m_engine.mix(int(70 * 6 * kTick / 512));
    EXPECT_TRUE(sndMusicIsPlaying(song));
    ASSERT_GE(rowsSeen.size(), 17u);
    EXPECT_EQ((std::vector<int>(rowsSeen.begin(), rowsSeen.begin() + 4)),
              (std::vector<int>{0, 4, 8, 12}));
    EXPECT_EQ(rowsSeen[16], 0) << "row 0 again after row 60";
    ASSERT_TRUE(sndMusicPlay(song));
    EXPECT_EQ(song->order, 0);
    EXPECT_EQ(song->row, 0);
    EXPECT_EQ(song->tick, 0);

    // The volume is still 0 from the call with -1 above. Left so, the sound check would fail and
    // the silence checks would pass for the wrong reason.
    ASSERT_TRUE(sndMusicSetVolume(song, 256));
    // Paused, the song's ticks stop and its voices are not mixed.
    ASSERT_TRUE(sndMusicSetPaused(song, true));
    EXPECT_TRUE(sndMusicGetPaused(song));
    std::vector<int16_t> quiet = m_engine.mix(4);
    // Four blocks of 512 frames span more than four ticks, so a tick still at 0 shows that none
    // ran.
    EXPECT_EQ(song->tick, 0);
    EXPECT_TRUE(std::all_of(quiet.begin(), quiet.end(), [](int16_t v) { return v == 0; }));
    ASSERT_TRUE(sndMusicSetPaused(song, false));
    std::vector<int16_t> sound = m_engine.mix(4);
    EXPECT_FALSE(std::all_of(sound.begin(), sound.end(), [](int16_t v) { return v == 0; }));

    // Freeing one of its samples leaves the song a hole, which plays nothing.
    sndSampleFree(song->samples[0]);
    EXPECT_EQ(song->samples[0], nullptr);
    ASSERT_TRUE(sndMusicPlay(song));
    std::vector<int16_t> hole = m_engine.mix(4);
    EXPECT_TRUE(std::all_of(hole.begin(), hole.end(), [](int16_t v) { return v == 0; }));
}

TEST_F(S3mTicksTest, SongsNotReadyOrNotLoaded) {
    // A created song has nothing loaded and is not ready, so its operations report failure,
    // sndMusicSetLooping with -1 where the others return false.
    sndSong* song = sndMusicCreate();
    ASSERT_NE(song, nullptr);
    m_songs.push_back(song);
    EXPECT_FALSE(sndMusicPlay(song));
    EXPECT_EQ(sndGetError(), SND_ERR_INVALID_PARAM);
    EXPECT_FALSE(sndMusicStop(song));
    EXPECT_FALSE(sndMusicSetPaused(song, true));
    EXPECT_FALSE(sndMusicSetVolume(song, 10));
    EXPECT_FALSE(sndMusicIsPlaying(song));
    EXPECT_EQ(sndMusicSetLooping(song, true), -1);
    EXPECT_FALSE(sndMusicSetTempo(song, 100));
    EXPECT_FALSE(sndMusicPlay(nullptr));

    const Bytes junk(300, 0x41);
    EXPECT_EQ(sndMusicLoadMemory(junk.data(), 0, int(junk.size()), 0, nullptr, 0), nullptr);
    EXPECT_EQ(sndGetError(), SND_ERR_FILE_FORMAT);
    EXPECT_EQ(sndMusicLoad((m_root / "missing.s3m").string().c_str()), nullptr);
    EXPECT_EQ(sndGetError(), SND_ERR_FILE_NOT_FOUND);
    const std::string path = (m_root / "song.s3m").string();
    ASSERT_TRUE(writeFile(path, writeS3m(cellModule({{0, kC4, 1}}))));
    sndSong* fromFile = sndMusicLoad(path.c_str());
    ASSERT_NE(fromFile, nullptr);
    m_songs.push_back(fromFile);
    EXPECT_TRUE(sndMusicIsReady(fromFile));
    // `song` heads the list. Had the junk or the missing file left an entry, it would stand
    // between these two.
    EXPECT_EQ(sndState->songs->next, fromFile) << "failed loads leave no song behind";
}

// Callbacks queued with the time they become audible fire when the mixer's song time passes it.
TEST(S3mQueuedCallbacks, FireOnceTheirRowIsAudible) {
    // Flag 0 in place of 0x80 makes the callbacks wait until their row is due to be heard.
    SoundEngineFixture engine(kRate, 32, 0);
    ASSERT_TRUE(engine.ok());
    Bytes bytes = writeS3m(cellModule({{0, kC4, 1}}));
    sndSong* song =
        sndMusicLoadMemory(bytes.data(), 0, int(bytes.size()), SND_LOOP_OFF, nullptr, 0);
    ASSERT_NE(song, nullptr);
    ASSERT_NE(song->blockRecords, nullptr);
    rowsSeen.clear();
    ASSERT_TRUE(sndMusicSetCallback(song, SND_MUSIC_CALLBACK_ROW, 0, onRow, 1));
    ASSERT_TRUE(sndMusicPlay(song));
    // This block already contains the start of row 0, but the output's buffer still lies between
    // mixing and hearing.
    engine.mix(1);
    EXPECT_TRUE(rowsSeen.empty()) << "queued, not yet audible";
    // Row r is heard r x 120 ms plus the buffer's length after play.
    const double latency = sndState->bufferMs;
    // A row is 6 ticks of 20 ms, so row 10 is due 1200 ms after the latency. Rounding and the two
    // extra blocks leave the last rows open, which is why 10 to 12 calls are accepted.
    const int blocks = int((latency + 10 * 120.0) / sndState->blockMs) + 2;
    engine.mix(blocks);
    ASSERT_GE(rowsSeen.size(), 10u);
    EXPECT_LE(rowsSeen.size(), 12u);
    for (size_t i = 0; i < rowsSeen.size(); ++i) {
        EXPECT_EQ(rowsSeen[i], int(i));
    }
    EXPECT_TRUE(sndMusicFree(song));
}

} // namespace

namespace {

// The no-sound output in real time: the mixer thread ticks the songs while the test's thread
// plays and stops them, and the load thread loads queued songs.
class ThreadedEngine : public SoundEngineFixture {
public:
    ThreadedEngine() : SoundEngineFixture(kRate, 8) {
        sndState->outputType = 0;
        sndNoSoundDriver.realTime = 1;
        // The lock has to exist before the thread starts, because from then on the mixer and the
        // test's thread work on the same songs.
        sndState->mixer->lock = sndLockCreate();
        m_ok = sndMixerThreadStart();
    }
    ~ThreadedEngine() {
        // The load thread stops before the output is closed. All this runs ahead of the base
        // class's destructor, which then finds the output type it started with.
        sndLoadThreadStop();
        sndSoftwareClose();
        sndState->outputType = 12;
    }
    bool ok() const { return SoundEngineFixture::ok() && m_ok; }

private:
    bool m_ok = false;
};

// Atomic, since the callback runs on another thread than the test that waits for the count.
std::atomic<int> rowsHeard{0};
void onRowHeard(sndSong*, int) {
    ++rowsHeard;
}

// Tests the condition on the calling thread, at least once and then about every 2 ms, until it
// holds or `ms` have passed. The steady clock keeps a change of the system time from shortening or
// stretching the wait.
template <typename Condition> bool waitFor(Condition condition, int ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST(S3mThreads, QueuedLoadsAndPlayingWhileTheMixerTicks) {
    ThreadedEngine engine;
    ASSERT_TRUE(engine.ok());
    const Bytes bytes = writeS3m(MenuMusic::compose());
    sndSong* song =
        sndMusicLoadMemory(bytes.data(), 0, int(bytes.size()), SND_NONBLOCKING, nullptr, 0);
    ASSERT_NE(song, nullptr);
    ASSERT_NE(sndState->loadThread, nullptr);
    const Bytes junk(500, 0x33);
    // A load that does not block returns a song even for junk. The error shows later, as `failed`,
    // once `pending` is cleared.
    sndSong* bad =
        sndMusicLoadMemory(junk.data(), 0, int(junk.size()), SND_NONBLOCKING, nullptr, 0);
    ASSERT_NE(bad, nullptr);
    ASSERT_TRUE(waitFor([&] { return sndMusicIsReady(song) && !bad->pending; }, 5000));
    EXPECT_TRUE(bad->failed);
    EXPECT_FALSE(sndMusicIsReady(bad));
    EXPECT_FALSE(sndMusicPlay(bad));
    EXPECT_TRUE(sndMusicFree(bad));

    ASSERT_TRUE(sndMusicSetCallback(song, SND_MUSIC_CALLBACK_ROW, 0, onRowHeard, 1));
    for (int round = 0; round < 3; ++round) {
        // Reset while the song is stopped, so each round waits for rows of its own.
        rowsHeard = 0;
        ASSERT_TRUE(sndMusicPlay(song));
        EXPECT_TRUE(waitFor([&] { return rowsHeard.load() >= 2; }, 3000)) << "round " << round;
        // Round 1 stops the song while it is paused. Round 2 must then sound without being
        // unpaused first, because its two rows are awaited before this call.
        EXPECT_TRUE(sndMusicSetPaused(song, round == 1));
        EXPECT_TRUE(sndMusicStop(song));
    }
    ASSERT_TRUE(sndMusicPlay(song));
    EXPECT_TRUE(sndMusicFree(song)) << "freed while the mixer plays it";
    EXPECT_EQ(sndState->songs, nullptr);
}

// Holds the load thread until it is told to stop, so that what is queued behind stays queued.
std::atomic<bool> holdEntered{false};
// Runs on the load thread in the place of a load. It reports that it has the thread and then waits
// for the stop request, so the thread does not get to what is queued behind it.
void holdTheLoadThread(void*) {
    holdEntered = true;
    while (__atomic_load_n(&sndState->loadThreadState, __ATOMIC_ACQUIRE) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(S3mThreads, ASongStillQueuedWhenTheLoadThreadStopsEndsAsFailed) {
    ThreadedEngine engine;
    ASSERT_TRUE(engine.ok());
    ASSERT_TRUE(sndLoadThreadStart());
    // This request lies on the stack, so the load thread has to be stopped before the test
    // returns.
    sndLoadRequest hold{};
    hold.serve = holdTheLoadThread;
    holdEntered = false;
    sndLoadQueueAppend(&hold);
    // Only when the thread is known to be inside the hold is it certain that the song queued next
    // stays pending.
    ASSERT_TRUE(waitFor([] { return holdEntered.load(); }, 5000));
    const Bytes bytes = writeS3m(MenuMusic::compose());
    sndSong* song =
        sndMusicLoadMemory(bytes.data(), 0, int(bytes.size()), SND_NONBLOCKING, nullptr, 0);
    ASSERT_NE(song, nullptr);
    EXPECT_TRUE(song->pending);
    // The destructor of ThreadedEngine stops the load thread again, so stopping has to work when
    // none is running.
    sndLoadThreadStop();
    EXPECT_FALSE(song->pending);
    EXPECT_TRUE(song->failed);
    EXPECT_FALSE(sndMusicIsReady(song));
    EXPECT_TRUE(sndMusicFree(song));
}

} // namespace

namespace {

// A module inside a larger memory block: `length` bytes from `offset`, whatever the two are.
TEST_F(S3mTicksTest, ASongLoadsFromAnOffsetIntoAMemoryBlock) {
    const Bytes module = writeS3m(cellModule({{0, kC4, 1}}));
    sndSong* whole =
        sndMusicLoadMemory(module.data(), 0, int(module.size()), SND_LOOP_OFF, nullptr, 0);
    ASSERT_NE(whole, nullptr);
    m_songs.push_back(whole);
    // One offset is a multiple of 16, one is not, and one is larger than the module, so offset and
    // length cannot be confused unnoticed. The places stored inside an S3M count from the module's
    // start, so the loader has to add the offset to them.
    for (size_t offset : {size_t(16), size_t(100), module.size() + 7}) {
        SCOPED_TRACE(offset);
        // The filler differs before and after the module, so data taken from a wrong place would
        // not match the samples of `whole`.
        Bytes block(offset, 0x5A);
        block.insert(block.end(), module.begin(), module.end());
        block.insert(block.end(), 64, 0xA5);
        m_bytes.push_back(block);
        sndSong* song = sndMusicLoadMemory(m_bytes.back().data(), int(offset), int(module.size()),
                                           SND_LOOP_OFF, nullptr, 0);
        ASSERT_NE(song, nullptr) << "error " << sndGetError();
        m_songs.push_back(song);
        EXPECT_EQ(song->songLength, whole->songLength);
        EXPECT_EQ(song->sampleCount, whole->sampleCount);
        ASSERT_NE(song->samples[0], nullptr);
        EXPECT_EQ(song->samples[0]->length, whole->samples[0]->length);
        EXPECT_EQ(0, std::memcmp(song->samples[0]->data, whole->samples[0]->data,
                                 sndSampleBytes(whole->samples[0])));
    }
}

TEST_F(S3mTicksTest, AModuleWithoutChannelsRunsThroughItsRows) {
    Bytes bytes = writeS3m(cellModule({{0, kC4, 1}}));
    // Byte 64 is the first of the channel settings in an S3M header.
    bytes.at(64) = 0xFF; // its one channel disabled
    m_bytes.push_back(bytes);
    sndSong* song =
        sndMusicLoadMemory(m_bytes.back().data(), 0, int(bytes.size()), SND_LOOP_OFF, nullptr, 0);
    ASSERT_NE(song, nullptr);
    m_songs.push_back(song);
    EXPECT_EQ(song->channelCount, 0);
    ASSERT_TRUE(sndMusicPlay(song));
    // After 64 rows of 6 ticks the song still counts as playing; its end is noticed when the next
    // row is due.
    ticks(song, 64 * 6);
    EXPECT_TRUE(sndMusicIsPlaying(song));
    ticks(song, 1);
    EXPECT_FALSE(sndMusicIsPlaying(song));
}

} // namespace

namespace {

TEST_F(S3mTicksTest, FastSlidesAndSampleOffsets) {
    {
        SCOPED_TRACE("with fast slides (flag 0x40) D0y slides on the row's first tick too");
        S3mModule module = cellModule({{0, kC4, 1, 'D', 0x04}});
        module.flags = 0x40;
        sndSong* song = start(module);
        // 64 - 4 = 60 on the first tick, doubled for the engine. Without the flag this tick would
        // still read 128.
        ticks(song, 1);
        EXPECT_EQ(engineChannel(song)->volume, 2 * 60);
        ticks(song, 1);
        EXPECT_EQ(engineChannel(song)->volume, 2 * 56);
    }
    {
        SCOPED_TRACE("tracker version 0x12C slides fast as well; 0x1320 does not");
        for (uint16_t version : {0x12C, 0x1320}) {
            // D40 slides up. From volume 20 the first tick gives 24 when slides are fast and stays
            // at 20 when they are not.
            S3mModule module = cellModule({{0, kC4, 1, 'D', 0x40, 20}});
            module.trackerVersion = version;
            sndSong* song = start(module);
            ticks(song, 1);
            EXPECT_EQ(engineChannel(song)->volume, version == 0x12C ? 2 * 24 : 2 * 20);
        }
    }
    {
        SCOPED_TRACE("O: the note starts at parameter x 256 frames");
        S3mModule module = cellModule({{0, kC4, 1, 'O', 2}, {1, kC4, 1, 'O', 4}});
        S3mInstrument& sine = module.instruments[0];
        // Copied first, because a vector must not be given its own range to insert. Three copies
        // more take the 256 frames to 1024, and the loop's end has to follow, or both offsets
        // would lie beyond it.
        std::vector<int16_t> cycle(sine.data);
        for (int i = 0; i < 3; ++i) {
            sine.data.insert(sine.data.end(), cycle.begin(), cycle.end());
        }
        sine.loopEnd = uint32_t(sine.data.size()); // 1024 frames
        sndSong* song = start(module);
        ticks(song, 1);
        // Nothing has been mixed, so the position is still where the note started, 2 x 256.
        EXPECT_EQ(engineChannel(song)->samplePosition, 512u);
        ticks(song, 6);
        sndChannel* channel = engineChannel(song);
        EXPECT_TRUE(channel == nullptr || channel->currentSample == nullptr)
            << "offset 1024: past the end";
    }
}

} // namespace
