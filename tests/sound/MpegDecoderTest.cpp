// Checks the layer III decoder against libmpg123 on files encoded at test time from generated
// signals, and its handling of hand-built and damaged streams.
#include "sound/mpeg_decoder.h"
#include "tests/sound/MpegTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using mpegtest::Decoded;

// One encoded input: which generated signal, how lame encodes it, and whether the content stays
// below full scale (then the strict accuracy gate applies).
struct Case {
    const char* name;
    const char* signal;
    const char* lameOptions;
    bool belowFullScale;
};

const Case kCases[] = {
    {"Mpeg1Joint128", "sweep", "-b 128 -m j", true},
    {"Mpeg1Joint32", "sweep", "-b 32 -m j --resample 32", true},
    {"Mpeg1Stereo320", "sweep", "-b 320 -m s", true},
    {"Mpeg1Mono128", "sweep", "-b 128 -m m", true},
    {"Mpeg1ForcedMidSide", "noise", "-b 128 -m f", true},
    {"Mpeg1Crc", "sweep", "-b 128 -m j -p", true},
    {"Mpeg1NoReservoir", "noise", "-b 128 -m s --nores", true},
    {"Mpeg1Vbr", "sweep", "-V 2", true},
    {"Mpeg1ClicksShortBlocks", "clicks", "-b 128 -m j", true},
    {"Mpeg1At48kHz", "noise", "-b 192 -m j --resample 48", true},
    {"Mpeg1At32kHzClicks", "clicks", "-b 96 -m s --resample 32", true},
    {"Mpeg1FullScaleSquare", "square", "-b 128 -m j", false},
    {"Lsf22kStereo", "sweep", "-b 64 -m j --resample 22.05", true},
    {"Lsf22kMonoClicks", "clicks", "-b 32 -m m --resample 22.05", true},
    {"Lsf24kStereoClicks", "clicks", "-b 64 -m s --resample 24", true},
    {"Lsf24kMono", "noise", "-b 48 -m m --resample 24", true},
    {"Lsf16kStereo", "noise", "-b 48 -m j --resample 16", true},
    {"Lsf16kMono", "sweep", "-b 24 -m m --resample 16", true},
    {"Mpeg25At11kStereo", "sweep", "-b 32 -m j --resample 11.025", true},
    {"Mpeg25At11kMonoClicks", "clicks", "-b 16 -m m --resample 11.025", true},
    {"Mpeg25At8kStereoClicks", "clicks", "-b 24 -m j --resample 8", true},
    {"Mpeg25At8kMono", "noise", "-b 8 -m m --resample 8", true},
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class MpegDecoderOracle : public ::testing::TestWithParam<Case> {};

TEST_P(MpegDecoderOracle, MatchesReferenceDecoder) {
    const Case& c = GetParam();
    std::string path = mpegtest::encodedFile(c.signal, c.lameOptions);
    ASSERT_FALSE(path.empty()) << "could not make the test input";
    Decoded ours = mpegtest::decodeOurs(mpegtest::readFile(path));
    Decoded reference = mpegtest::decodeReference(path);
    ASSERT_GT(reference.frames, 0);
    EXPECT_EQ(ours.frames, reference.frames);
    EXPECT_EQ(ours.channels, reference.channels);
    EXPECT_EQ(ours.rate, reference.rate);
    ASSERT_EQ(ours.samples.size(), reference.samples.size());

    mpegtest::Difference diff = mpegtest::compare(ours, reference);
    EXPECT_GT(diff.level, 100.0) << "the reference is nearly silent";
    EXPECT_EQ(diff.lag, 0) << "output is shifted against the reference";
    EXPECT_LE(diff.rms, 4.6);
    if (c.belowFullScale) {
        EXPECT_LE(diff.rms, 0.32);
        EXPECT_LE(diff.maximum, 2.0);
    }
    std::printf("[ %s ] rms %.4f LSB, max %.1f LSB, level %.0f, %d frames\n", c.name, diff.rms,
                diff.maximum, diff.level,
                ours.frames);
}

INSTANTIATE_TEST_SUITE_P(Corpus, MpegDecoderOracle, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
