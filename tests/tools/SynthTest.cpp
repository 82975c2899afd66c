// The synthesiser's building blocks: pitch, repeatable noise, filters, offset removal, and the WAV
// files it writes and reads.
#include "tools/soundgen/Synth.h"
#include "tools/soundgen/WavFile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace soundgen;

// Counts steps from below zero to zero or above, one per cycle, so over one second of a plain wave
// the count is its frequency in Hz.
int risingZeroCrossings(const Signal& s, size_t from, size_t to) {
    int count = 0;
    for (size_t i = from + 1; i < to; ++i) {
        count += s[i - 1] < 0 && s[i] >= 0;
    }
    return count;
}

double rms(const Signal& s, size_t from, size_t to) {
    double e = 0;
    for (size_t i = from; i < to; ++i) {
        e += double(s[i]) * s[i];
    }
    return std::sqrt(e / (to - from));
}

TEST(SynthTest, OscillatorsPlayTheirPitchAndSweepsEndWhereTheySay) {
    for (Wave wave : {Wave::Sine, Wave::Square, Wave::Saw, Wave::Triangle}) {
        Signal s = oscillator(wave, 1.0, Sweep::constant(441));
        EXPECT_NEAR(risingZeroCrossings(s, 0, s.size()), 441, 2) << int(wave);
        EXPECT_LE(peak(s), 1.2) << int(wave);
    }
    // An exponential sweep 200 -> 800 Hz is at 400 Hz halfway.
    Signal sweep = oscillator(Wave::Sine, 2.0, Sweep{200, 800});
    // The window is 0.2 s around the middle: 400 Hz gives 80 cycles there, while a linear sweep
    // would be at 500 Hz and give 100.
    EXPECT_NEAR(risingZeroCrossings(sweep, 22050 - 2205, 22050 + 2205), 80, 3);
}

TEST(SynthTest, NoiseRepeatsForItsSeedOnly) {
    EXPECT_EQ(whiteNoise(0.1, 7), whiteNoise(0.1, 7));
    EXPECT_NE(whiteNoise(0.1, 7), whiteNoise(0.1, 8));
    EXPECT_EQ(pinkNoise(0.1, 7), pinkNoise(0.1, 7));
    Signal white = whiteNoise(1.0, 3);
    // Values spread evenly over -1 to 1 have an RMS of 1 / sqrt(3), about 0.577.
    EXPECT_NEAR(rms(white, 0, white.size()), 1 / std::sqrt(3.0), 0.02);
}

TEST(SynthTest, FiltersPassTheirBandAndStopTheRest) {
    // The filter is taken by value, so each measurement starts with its own copy. Only the second
    // half is measured, after the filter's start-up has died away; sqrt(0.5) is the RMS of the
    // unfiltered sine.
    auto gainDb = [](Biquad filter, double frequency) {
        Signal s = oscillator(Wave::Sine, 0.5, Sweep::constant(frequency));
        filter.run(s);
        return 20 * std::log10(rms(s, s.size() / 2, s.size()) / std::sqrt(0.5));
    };
    EXPECT_NEAR(gainDb(Biquad::lowPass(1000, 0.707), 100), 0.0, 0.5);
    EXPECT_LT(gainDb(Biquad::lowPass(1000, 0.707), 8000), -30.0);
    EXPECT_NEAR(gainDb(Biquad::highPass(1000, 0.707), 8000), 0.0, 0.5);
    EXPECT_LT(gainDb(Biquad::highPass(1000, 0.707), 100), -30.0);
    EXPECT_NEAR(gainDb(Biquad::bandPass(2000, 2.0), 2000), 0.0, 0.5);
    EXPECT_LT(gainDb(Biquad::bandPass(2000, 2.0), 200), -15.0);
}

TEST(SynthTest, OffsetRemovalKeepsSilentEndsSilent) {
    Signal s = oscillator(Wave::Sine, 0.3, Sweep::constant(300));
    for (float& v : s) {
        v += 0.2f;
    }
    // The fades bring the ends to zero first; subtracting one mean from every sample afterwards
    // would lift them off zero again, which the checks on front and back rule out.
    applyFades(s, 0.01, 0.01);
    removeDc(s);
    double sum = 0;
    for (float v : s) {
        sum += v;
    }
    EXPECT_NEAR(sum / s.size(), 0.0, 1e-6);
    EXPECT_NEAR(s.front(), 0.0, 1e-6);
    EXPECT_NEAR(s.back(), 0.0, 1e-6);
    normalisePeak(s, -6.0);
    EXPECT_NEAR(peak(s), dbToGain(-6.0), 1e-6);
}

TEST(SynthTest, WavFilesRoundTripAndForeignChunksAreSkipped) {
    std::vector<int16_t> pcm = toPcm16({0.0f, 0.5f, -1.0f, 2.0f, -2.0f});
    // Full scale is 32767: 0.5 gives 16383.5, rounded to 16384. Values beyond the range are
    // clipped, down to -32768, which -1.0 itself does not reach.
    EXPECT_EQ(pcm, (std::vector<int16_t>{0, 16384, -32767, 32767, -32768}));
    std::vector<uint8_t> bytes = wavBytes(pcm, 22050);
    EXPECT_EQ(bytes.size(), 44u + 10u);
    // Another writer's file: a LIST chunk of odd size (padded) before the data.
    std::vector<uint8_t> foreign(bytes.begin(), bytes.begin() + 36);
    const uint8_t list[] = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    // The chunk states 3 bytes but takes 4 with its pad byte; a reader that skips only 3 would
    // look for the data chunk one byte too early.
    foreign.insert(foreign.end(), list, list + sizeof list);
    foreign.insert(foreign.end(), bytes.begin() + 36, bytes.end());
    for (const auto& file : {bytes, foreign}) {
        WavData wav;
        std::string reason;
        ASSERT_TRUE(readWav(file, wav, &reason)) << reason;
        EXPECT_EQ(wav.rate, 22050);
        EXPECT_EQ(wav.channels, 1);
        EXPECT_EQ(wav.samples, pcm);
    }
    WavData wav;
    std::string reason;
    EXPECT_FALSE(readWav(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 30), wav, &reason));
    EXPECT_FALSE(reason.empty());
}

} // namespace
