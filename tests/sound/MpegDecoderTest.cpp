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
                diff.maximum, diff.level, ours.frames);
}

INSTANTIATE_TEST_SUITE_P(Corpus, MpegDecoderOracle, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

// A full-scale square wave overshoots after decoding: those samples clip to the 16-bit rails
// with the reference's sign instead of wrapping around.
TEST(MpegDecoderCorpus, OvershootClipsInsteadOfWrapping) {
    std::string path = mpegtest::encodedFile("square", "-b 128 -m j");
    ASSERT_FALSE(path.empty()) << "could not make the test input";
    Decoded ours = mpegtest::decodeOurs(mpegtest::readFile(path));
    Decoded reference = mpegtest::decodeReference(path);
    ASSERT_EQ(ours.samples.size(), reference.samples.size());
    // Four seconds of stereo: a shorter input would hold too few edges to overshoot both rails.
    ASSERT_GE(reference.samples.size(), size_t(4 * 44100 * 2 * 95 / 100)) << "input cut short";
    int above = 0, below = 0;
    for (size_t i = 0; i < ours.samples.size(); ++i) {
        if (reference.samples[i] > 32767.5f) {
            ASSERT_EQ(ours.samples[i], 32767.0f) << "sample " << i;
            ++above;
        } else if (reference.samples[i] < -32768.5f) {
            ASSERT_EQ(ours.samples[i], -32768.0f) << "sample " << i;
            ++below;
        }
    }
    EXPECT_GT(above, 0);
    EXPECT_GT(below, 0);
}

// Damaged files: junk before the first frame and a truncated last frame change nothing in the
// frames that are whole; corrupt side information and main data decode without harm (the
// sanitizer builds check the memory accesses).
TEST(MpegDecoderCorpus, DamagedStreamsDecodeSafely) {
    std::string path = mpegtest::encodedFile("clicks", "-b 128 -m j");
    ASSERT_FALSE(path.empty()) << "could not make the test input";
    std::vector<uint8_t> clean = mpegtest::readFile(path);
    ASSERT_GT(clean.size(), 10000u);
    Decoded expected = mpegtest::decodeOurs(clean);

    std::vector<uint8_t> junk(100);
    for (size_t i = 0; i < junk.size(); ++i) {
        junk[i] = uint8_t((i * 37) & 0x7F);
    }
    junk.insert(junk.end(), clean.begin(), clean.end());
    Decoded afterJunk = mpegtest::decodeOurs(junk);
    EXPECT_EQ(afterJunk.frames, expected.frames);
    EXPECT_EQ(afterJunk.samples, expected.samples);

    std::vector<uint8_t> truncated(clean.begin(), clean.end() - 200);
    Decoded cut = mpegtest::decodeOurs(truncated);
    EXPECT_EQ(cut.frames, expected.frames - 1);
    ASSERT_LE(cut.samples.size(), expected.samples.size());
    EXPECT_TRUE(std::equal(cut.samples.begin(), cut.samples.end(), expected.samples.begin()));

    // Every frame of this file is 417 or 418 bytes; damage bytes at fixed places in each.
    struct Damage {
        const char* name;
        int from, to; // byte range after each header
    } damages[] = {{"side information", 0, 32}, {"main data", 32, 400}};
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        std::vector<uint8_t> bad = clean;
        uint32_t seed = 12345;
        for (size_t pos = 0; pos + 4 < bad.size(); ++pos) {
            if (bad[pos] != 0xFF || (bad[pos + 1] & 0xE0) != 0xE0) {
                continue;
            }
            for (int k = damage.from; k < damage.to && pos + 4 + k < bad.size(); k += 3) {
                seed = seed * 1103515245u + 12345u;
                bad[pos + 4 + k] ^= uint8_t(seed >> 16);
            }
            pos += 4 + damage.to;
        }
        Decoded damaged = mpegtest::decodeOurs(bad);
        EXPECT_GT(damaged.frames, 0);
    }
}

// Which Huffman tables, block types and stereo modes the corpus exercises (printed for the
// record); the block types and the stereo modes the encoder makes must all be there.
TEST(MpegDecoderCorpus, CoverageOfTablesBlockTypesAndStereoModes) {
    struct Counts {
        std::map<std::string, long> seen;
    } counts;
    auto onFrame = [](const sndMpegDecoder& d, void* context) {
        auto& seen = static_cast<Counts*>(context)->seen;
        static const char* kModes[4] = {"stereo", "joint", "dual", "mono"};
        std::string mode = kModes[d.mode];
        if (d.mode == 1) {
            mode += (d.modeExtension & 2) ? "+ms" : "";
            mode += (d.modeExtension & 1) ? "+is" : "";
        }
        ++seen["mode " + mode];
        for (int gr = 0; gr < (d.lsf ? 1 : 2); ++gr) {
            for (int ch = 0; ch < d.channels; ++ch) {
                const sndMpegGranule& g = d.granule[gr][ch];
                std::string block = "block type " + std::to_string(g.block_type);
                ++seen[block + (g.mixed_block ? " mixed" : "")];
                int bigEnd = g.big_values * 2;
                int bounds[4] = {0, std::min(g.region1_start, bigEnd),
                                 std::min(g.region2_start, bigEnd), bigEnd};
                for (int r = 0; r < 3; ++r) {
                    if (bounds[r + 1] > bounds[r]) {
                        char name[32];
                        std::snprintf(name, sizeof name, "table %02d", g.table_select[r]);
                        ++seen[name];
                    }
                }
                if (g.nonzero > bigEnd) {
                    ++seen[g.count1table_select ? "count1 B" : "count1 A"];
                }
            }
        }
    };
    for (const Case& c : kCases) {
        std::string path = mpegtest::encodedFile(c.signal, c.lameOptions);
        ASSERT_FALSE(path.empty()) << "could not make the test input " << c.name;
        mpegtest::decodeOurs(mpegtest::readFile(path), onFrame, &counts);
    }
    for (const auto& entry : counts.seen) {
        std::printf("coverage: %-20s %ld\n", entry.first.c_str(), entry.second);
    }
    for (const char* needed :
         {"block type 0", "block type 1", "block type 2", "block type 3", "mode joint+ms",
          "mode stereo", "mode mono", "count1 A", "count1 B"}) {
        EXPECT_GT(counts.seen[needed], 0) << needed;
    }
    for (int table = 1; table < 32; ++table) {
        if (table == 4 || table == 14) {
            continue; // not defined by the format
        }
        char name[32];
        std::snprintf(name, sizeof name, "table %02d", table);
        EXPECT_GT(counts.seen[name], 0) << name;
    }
}

} // namespace
