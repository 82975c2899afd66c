// The converter's decoders against sox and ffmpeg decoding the same files, made here by sox and
// ffmpeg from generated signals. G.711 and both ADPCM formats must agree bit for bit; PCM wider
// than 16 bits and float are rounded to nearest and clipped, within 1 LSB of sox without dither.
#include "tests/platform/audio/AcmTestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

namespace {

using acmtest::run;
using acmtest::scratchFolder;

// A source signal made once: a sweep with noise over it, at 22050 Hz, mono or stereo.
std::string sourceFile(int channels) {
    static std::map<int, std::string> made;
    auto found = made.find(channels);
    if (found != made.end()) {
        return found->second;
    }
    std::string path = scratchFolder() + "/source" + std::to_string(channels) + ".wav";
    std::string synth = channels == 1 ? "synth 1.3 sine 300-3000 whitenoise"
                                      : "synth 1.3 sine 300-3000 whitenoise sine 3000-200";
    // The clipped burst at the end drives the coders to their extremes.
    if (!run("sox -R -n -r 22050 -c " + std::to_string(channels) + " -b 16 " + path + ".a.wav " +
             synth + " vol -6dB") ||
        !run("sox -R -n -r 22050 -c " + std::to_string(channels) + " -b 16 " + path +
             ".b.wav synth 0.1 square 100 vol 3") ||
        !run("sox " + path + ".a.wav " + path + ".b.wav " + path)) {
        path.clear();
    }
    made[channels] = path;
    return path;
}

struct Case {
    const char* name;
    bool withFfmpeg;
    const char* options;
    int channels;
    int tolerance; // 0 = bit-exact
    // ffmpeg's ADPCM decoders round differently: its IMA step uses a multiplied form and its
    // adaptive predictor truncates toward zero where the original coder shifts. They stay within
    // a few LSB, so only sox is held to bit-exactness for them.
    bool ffmpegAgrees;
};

std::string encode(const Case& c) {
    std::string in = sourceFile(c.channels);
    std::string out = scratchFolder() + "/" + c.name + ".wav";
    std::string command = c.withFfmpeg ? "ffmpeg -v error -y -i " + in + " " + c.options + " " + out
                                       : "sox " + in + " " + c.options + " " + out;
    return !in.empty() && run(command) ? out : "";
}

std::vector<int16_t> soxDecode(const std::string& path) {
    std::string raw = path + ".sox.raw";
    if (!run("sox -D " + path + " -e signed-integer -b 16 -t raw " + raw)) {
        return {};
    }
    return acmtest::readRaw16(raw);
}

std::vector<int16_t> ffmpegDecode(const std::string& path) {
    std::string raw = path + ".ffmpeg.raw";
    if (!run("ffmpeg -v error -y -i " + path + " -f s16le -c:a pcm_s16le " + raw)) {
        return {};
    }
    return acmtest::readRaw16(raw);
}

// Samples that differ by more than the tolerance, and the first of them.
struct Mismatch {
    size_t count = 0;
    size_t first = 0;
};
Mismatch compare(const std::vector<int16_t>& ours, const std::vector<int16_t>& reference,
                 int tolerance) {
    Mismatch m;
    for (size_t i = 0; i < std::min(ours.size(), reference.size()); ++i) {
        if (std::abs(int(ours[i]) - int(reference[i])) > tolerance && m.count++ == 0) {
            m.first = i;
        }
    }
    return m;
}

class AcmOracleTest : public ::testing::TestWithParam<Case> {};

TEST_P(AcmOracleTest, DecodesAsTheReferenceDecoders) {
    const Case& c = GetParam();
    std::string path = encode(c);
    ASSERT_FALSE(path.empty()) << "could not make the test file";
    acmtest::WaveFile wave;
    ASSERT_TRUE(acmtest::readWave(path, &wave));
    acmtest::Converted ours = acmtest::convertWhole(wave);
    ASSERT_TRUE(ours.ok);
    EXPECT_EQ(unsigned(ours.output.nChannels), unsigned(c.channels));
    EXPECT_EQ(unsigned(ours.output.nSamplesPerSec), 22050u);
    EXPECT_EQ(unsigned(ours.output.wBitsPerSample), 16u);

    // Both references decode every block, the padding of the last one included.
    const std::vector<int16_t> sox = soxDecode(path);
    const std::vector<int16_t> ffmpeg = ffmpegDecode(path);
    EXPECT_EQ(sox.size(), ours.samples.size());
    EXPECT_EQ(ffmpeg.size(), ours.samples.size());
    EXPECT_GE(ours.samples.size(), size_t(22050 * 1.4) * size_t(c.channels));
    Mismatch withSox = compare(ours.samples, sox, c.tolerance);
    EXPECT_EQ(withSox.count, 0u) << "first at " << withSox.first;
    if (c.ffmpegAgrees) {
        Mismatch withFfmpeg = compare(ours.samples, ffmpeg, c.tolerance);
        EXPECT_EQ(withFfmpeg.count, 0u) << "first at " << withFfmpeg.first;
    }
}

const Case cases[] = {
    {"ima_sox_mono", false, "-e ima-adpcm", 1, 0, false},
    {"ima_sox_stereo", false, "-e ima-adpcm", 2, 0, false},
    {"ima_ffmpeg_stereo", true, "-c:a adpcm_ima_wav", 2, 0, false},
    {"ima_ffmpeg_mono_small", true, "-c:a adpcm_ima_wav -block_size 256", 1, 0, false},
    {"ms_sox_mono", false, "-e ms-adpcm", 1, 0, false},
    {"ms_sox_stereo", false, "-e ms-adpcm", 2, 0, false},
    {"ms_ffmpeg_stereo", true, "-c:a adpcm_ms", 2, 0, false},
    {"ms_ffmpeg_mono_small", true, "-c:a adpcm_ms -block_size 256", 1, 0, false},
    {"mulaw_mono", false, "-e u-law", 1, 0, true},
    {"mulaw_stereo", false, "-e u-law", 2, 0, true},
    {"alaw_mono", false, "-e a-law", 1, 0, true},
    {"alaw_stereo", false, "-e a-law", 2, 0, true},
    {"pcm24_stereo", false, "-b 24", 2, 1, true},
    {"pcm32_mono", false, "-b 32 -e signed-integer", 1, 1, true},
    {"float32_stereo", false, "-e floating-point -b 32", 2, 1, true},
    {"float64_mono", false, "-e floating-point -b 64", 1, 1, true},
    {"pcm24_plain", false, "-b 24 -t wavpcm", 2, 1, true},
    {"pcm32_plain", false, "-b 32 -e signed-integer -t wavpcm", 2, 1, true},
};

INSTANTIATE_TEST_SUITE_P(Codecs, AcmOracleTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
