// Hand-built layer III streams: intensity stereo, mixed blocks, the bit reservoir after a reset,
// failing granules and frames the decoder must refuse, each checked against a direct computation.
#include "sound/mpeg_decoder.h"
#include "tests/sound/MpegFrameWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using mpegtest::BitWriter;
using mpegtest::GranuleFields;

// The part of one granule and channel that goes into the main data.
struct ChannelData {
    GranuleFields fields;
    std::vector<std::pair<int, int>> scalefactors; // value, bits
    std::vector<int> values;                       // big-values lines, -1..1
    std::vector<int> quads;                        // count1 lines after them, table B
};

struct FrameSpec {
    bool lsf = false;
    int channels = 2;
    int modeExtension = 0;
    int mainDataBegin = 0;
    ChannelData data[2][2];
};

const int kMpeg1FrameSize = 1040; // 320 kbit/s at 44100 Hz, no padding
const int kLsfFrameSize = 518;    // 160 kbit/s at 22050 Hz

std::vector<uint8_t> mainData(FrameSpec& frameDesc) {
    BitWriter m;
    for (int gr = 0; gr < (frameDesc.lsf ? 1 : 2); ++gr) {
        for (int ch = 0; ch < frameDesc.channels; ++ch) {
            ChannelData& c = frameDesc.data[gr][ch];
            int start = m.bits();
            for (auto& sf : c.scalefactors) {
                m.put(sf.first, sf.second);
            }
            for (size_t i = 0; i + 1 < c.values.size(); i += 2) {
                m.putPairTable1(c.values[i], c.values[i + 1]);
            }
            for (size_t i = 0; i + 3 < c.quads.size(); i += 4) {
                int index = 0;
                for (int k = 0; k < 4; ++k) {
                    index = index * 2 + (c.quads[i + k] != 0);
                }
                m.put(15 - index, 4);
                for (int k = 0; k < 4; ++k) {
                    if (c.quads[i + k]) {
                        m.putBit(c.quads[i + k] < 0);
                    }
                }
            }
            c.fields.big_values = int(c.values.size() / 2);
            c.fields.part2_3_length = m.bits() - start;
        }
    }
    return m.bytes();
}

// A whole frame; `tail` (main data of the next frame) is placed at the end of the main data.
std::vector<uint8_t> buildFrame(FrameSpec& frameDesc, const std::vector<uint8_t>& main,
                                const std::vector<uint8_t>& tail = {}) {
    int mode = frameDesc.channels == 1 ? 3 : 1;
    std::vector<uint8_t> frame = {0xFF, uint8_t(frameDesc.lsf ? 0xF3 : 0xFB), 0xE0,
                                  uint8_t((mode << 6) | (frameDesc.modeExtension << 4))};
    BitWriter side;
    GranuleFields fields[2][2];
    for (int gr = 0; gr < 2; ++gr) {
        for (int ch = 0; ch < 2; ++ch) {
            fields[gr][ch] = frameDesc.data[gr][ch].fields;
        }
    }
    mpegtest::putSideInfo(side, frameDesc.lsf, frameDesc.channels, frameDesc.mainDataBegin, fields);
    frame.insert(frame.end(), side.bytes().begin(), side.bytes().end());
    frame.insert(frame.end(), main.begin(), main.end());
    size_t total = 4 + (frameDesc.lsf ? kLsfFrameSize : kMpeg1FrameSize);
    EXPECT_LE(frame.size() + tail.size(), total) << "test frame overflows";
    frame.resize(total - tail.size(), 0);
    frame.insert(frame.end(), tail.begin(), tail.end());
    return frame;
}

std::vector<uint8_t> buildFrame(FrameSpec& frameDesc) {
    return buildFrame(frameDesc, mainData(frameDesc));
}

struct Decoder {
    std::unique_ptr<sndMpegDecoder> state = std::make_unique<sndMpegDecoder>();
    std::vector<int16_t> pcm = std::vector<int16_t>(2304, int16_t(0x1234));
    int bytes = -1;

    Decoder() {
        sndMpegInitTables();
        sndMpegResetDecoder(state.get());
    }
    int decode(const std::vector<uint8_t>& frame) {
        std::fill(pcm.begin(), pcm.end(), int16_t(0x1234));
        return sndMpegDecodeFrame(state.get(), frame.data(), pcm.data(), &bytes);
    }
};

// Lines -1, 0 or 1 in a pattern that leaves few zeros.
std::vector<int> pattern(int lines, int seed) {
    std::vector<int> v(lines);
    for (int i = 0; i < lines; ++i) {
        int k = (i * 7 + seed) % 5;
        v[i] = k == 0 ? 0 : (k & 1 ? 1 : -1);
    }
    return v;
}

const int kLong44[23] = {0,  4,  8,   12,  16,  20,  24,  30,  36,  44,  52, 62,
                         74, 90, 110, 134, 162, 196, 238, 288, 342, 418, 576};
const int kShort44[14] = {0, 4, 8, 12, 16, 22, 30, 40, 52, 66, 84, 106, 136, 192};
const int kLong22[23] = {0,   6,   12,  18,  24,  30,  36,  44,  54,  66,  80, 96,
                         116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576};

int bandOf(const int* bounds, int line) {
    int band = 0;
    while (bounds[band + 1] <= line) {
        ++band;
    }
    return band;
}

void expectSpectrum(const float* actual, const std::vector<double>& expected) {
    for (int i = 0; i < 576; ++i) {
        ASSERT_NEAR(actual[i], expected[i], 1e-4 * (1.0 + std::fabs(expected[i]))) << "line " << i;
    }
}

struct IntensityCase {
    const char* name;
    bool lsf;
    bool midSide;
    int intensityScale; // LSF only
};

void PrintTo(const IntensityCase& c, std::ostream* os) {
    *os << c.name;
}

class MpegIntensityStereo : public ::testing::TestWithParam<IntensityCase> {};

// The right channel carries the first four bands and the intensity positions; the bands above
// take the left channel's values split by the position's ratio (position 7 in MPEG-1, and the
// largest value of its field in LSF, are not intensity-coded).
TEST_P(MpegIntensityStereo, BandsAboveTheRightChannelFollowThePositions) {
    const IntensityCase& c = GetParam();
    FrameSpec frameDesc;
    frameDesc.lsf = c.lsf;
    frameDesc.modeExtension = 1 | (c.midSide ? 2 : 0);
    const int* bands = c.lsf ? kLong22 : kLong44;
    int rightLines = bands[4];
    int positions[22];
    for (int band = 0; band < 21; ++band) {
        positions[band] = band % 8;
    }
    positions[21] = positions[20];
    for (int gr = 0; gr < (c.lsf ? 1 : 2); ++gr) {
        ChannelData& left = frameDesc.data[gr][0];
        left.values = pattern(576, 1);
        ChannelData& right = frameDesc.data[gr][1];
        right.values = pattern(rightLines, 3);
        right.values.back() = 1;
        if (c.lsf) {
            // slen 3, 3, 3 over bands 0-6, 7-13, 14-20.
            right.fields.scalefac_compress = (129 << 1) | c.intensityScale;
            for (int band = 0; band < 21; ++band) {
                right.scalefactors.push_back({positions[band], 3});
            }
        } else {
            right.fields.scalefac_compress = 15; // slen1 4, slen2 3
            for (int band = 0; band < 21; ++band) {
                right.scalefactors.push_back({positions[band], band < 11 ? 4 : 3});
            }
        }
    }
    std::vector<uint8_t> frame = buildFrame(frameDesc);
    Decoder d;
    ASSERT_EQ(d.decode(frame), 1);

    const ChannelData& left = frameDesc.data[0][0];
    const ChannelData& right = frameDesc.data[0][1];
    std::vector<double> expectLeft(576), expectRight(576);
    double io = c.intensityScale ? std::pow(2.0, -0.5) : std::pow(2.0, -0.25);
    for (int i = 0; i < 576; ++i) {
        int band = bandOf(bands, i);
        double m = left.values[i];
        double s = i < rightLines ? right.values[i] * std::pow(2.0, -0.5 * positions[band]) : 0.0;
        int pos = positions[band];
        bool legal = pos != 7;
        if (band >= 4 && legal) {
            double kl, kr;
            if (c.lsf) {
                kl = pos & 1 ? std::pow(io, (pos + 1) / 2) : 1.0;
                kr = pos & 1 ? 1.0 : std::pow(io, pos / 2);
            } else if (pos == 6) {
                kl = 1.0;
                kr = 0.0;
            } else {
                double r = std::tan(pos * M_PI / 12);
                kl = r / (1 + r);
                kr = 1 / (1 + r);
            }
            expectLeft[i] = m * kl;
            expectRight[i] = m * kr;
        } else if (c.midSide) {
            expectLeft[i] = (m + s) / std::sqrt(2.0);
            expectRight[i] = (m - s) / std::sqrt(2.0);
        } else {
            expectLeft[i] = m;
            expectRight[i] = s;
        }
    }
    expectSpectrum(d.state->spectrum[0], expectLeft);
    expectSpectrum(d.state->spectrum[1], expectRight);
}

const IntensityCase kIntensityCases[] = {
    {"Mpeg1", false, false, 0},
    {"Mpeg1WithMidSide", false, true, 0},
    {"LsfScale0", true, false, 0},
    {"LsfScale1WithMidSide", true, true, 1},
};

INSTANTIATE_TEST_SUITE_P(Streams, MpegIntensityStereo, ::testing::ValuesIn(kIntensityCases),
                         [](const ::testing::TestParamInfo<IntensityCase>& info) {
                             return std::string(info.param.name);
                         });

FrameSpec monoFrame() {
    FrameSpec frameDesc;
    frameDesc.channels = 1;
    return frameDesc;
}

void makeMixed(GranuleFields& f, bool mixed) {
    f.window_switching = 1;
    f.block_type = 2;
    f.mixed_block = mixed ? 1 : 0;
}

std::vector<int16_t> decodeSingle(FrameSpec frameDesc) {
    Decoder d;
    EXPECT_EQ(d.decode(buildFrame(frameDesc)), 1);
    return std::vector<int16_t>(d.pcm.begin(), d.pcm.begin() + d.bytes / 2);
}

// A mixed block whose lines all lie in its long part sounds exactly like a long block, and one
// whose lines all lie in its short part exactly like a short block (the lines are kept away
// from the butterflies that only the long block applies).
TEST(MpegMixedBlocks, LongAndShortPartsDecodeLikeTheirOwnBlockTypes) {
    struct Variant {
        int firstLine, lines;
        bool otherIsShort;
    } variants[] = {{0, 28, false}, {36, 540, true}};
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.otherIsShort ? "short part" : "long part");
        FrameSpec mixed = monoFrame();
        FrameSpec other = monoFrame();
        for (int gr = 0; gr < 2; ++gr) {
            std::vector<int> values(v.firstLine + v.lines, 0);
            std::vector<int> p = pattern(v.lines, gr);
            std::copy(p.begin(), p.end(), values.begin() + v.firstLine);
            mixed.data[gr][0].values = values;
            makeMixed(mixed.data[gr][0].fields, true);
            other.data[gr][0].values = values;
            if (v.otherIsShort) {
                makeMixed(other.data[gr][0].fields, false);
            }
        }
        std::vector<int16_t> a = decodeSingle(mixed);
        std::vector<int16_t> b = decodeSingle(other);
        ASSERT_EQ(a.size(), 1152u);
        EXPECT_EQ(a, b);
        EXPECT_NE(std::count(a.begin(), a.end(), 0), long(a.size())) << "silent output";
    }
}

// Scalefactors of a mixed block: eight long bands, then short bands 3-11 per window, with the
// subblock gains on the short part.
TEST(MpegMixedBlocks, ScalefactorsAndSubblockGainsApplyByBandAndWindow) {
    FrameSpec frameDesc = monoFrame();
    int longSf[8], shortSf[13][3] = {};
    for (int band = 0; band < 8; ++band) {
        longSf[band] = (band * 3) % 16;
    }
    for (int band = 3; band < 12; ++band) {
        for (int w = 0; w < 3; ++w) {
            shortSf[band][w] = (band + 2 * w) % 8;
        }
    }
    const int gains[3] = {1, 0, 2};
    for (int gr = 0; gr < 2; ++gr) {
        ChannelData& c = frameDesc.data[gr][0];
        makeMixed(c.fields, true);
        c.fields.scalefac_compress = 15; // slen1 4, slen2 3
        c.fields.global_gain = 214;
        for (int w = 0; w < 3; ++w) {
            c.fields.subblock_gain[w] = gains[w];
        }
        for (int band = 0; band < 8; ++band) {
            c.scalefactors.push_back({longSf[band], 4});
        }
        for (int band = 3; band < 12; ++band) {
            for (int w = 0; w < 3; ++w) {
                c.scalefactors.push_back({shortSf[band][w], band < 6 ? 4 : 3});
            }
        }
        c.values = pattern(576, 2);
    }
    Decoder d;
    ASSERT_EQ(d.decode(buildFrame(frameDesc)), 1);
    std::vector<double> expected(576);
    const std::vector<int>& q = frameDesc.data[1][0].values;
    for (int i = 0; i < 36; ++i) {
        expected[i] = q[i] * std::pow(2.0, 1.0 - 0.5 * longSf[bandOf(kLong44, i)]);
    }
    int line = 36;
    for (int band = 3; band < 13; ++band) {
        for (int w = 0; w < 3; ++w) {
            for (int j = 0; j < kShort44[band + 1] - kShort44[band]; ++j, ++line) {
                expected[line] =
                    q[line] * std::pow(2.0, 1.0 - 2.0 * gains[w] - 0.5 * shortSf[band][w]);
            }
        }
    }
    expectSpectrum(d.state->spectrum[0], expected);
}

// After a reset, a frame that points back into data the decoder never saw plays silence; in
// stream order the same frame decodes from the reservoir. Its lines are all count1 quadruples,
// which decode from any bits, so reading the wrong bits would not fail and would be heard.
TEST(MpegReservoir, FrameWithMissingReservoirIsSilentAfterReset) {
    FrameSpec second = monoFrame();
    for (int gr = 0; gr < 2; ++gr) {
        second.data[gr][0].quads = pattern(400, gr);
    }
    std::vector<uint8_t> secondMain = mainData(second);
    const size_t borrowed = 100;
    second.mainDataBegin = int(borrowed);
    std::vector<uint8_t> head(secondMain.begin(), secondMain.begin() + borrowed);
    std::vector<uint8_t> rest(secondMain.begin() + borrowed, secondMain.end());
    std::vector<uint8_t> secondFrame = buildFrame(second, rest);

    FrameSpec first = monoFrame();
    for (int gr = 0; gr < 2; ++gr) {
        first.data[gr][0].values = pattern(100, gr);
    }
    std::vector<uint8_t> firstFrame = buildFrame(first, mainData(first), head);

    Decoder inOrder;
    ASSERT_EQ(inOrder.decode(firstFrame), 1);
    ASSERT_EQ(inOrder.decode(secondFrame), 1);
    EXPECT_GT(std::count_if(inOrder.pcm.begin(), inOrder.pcm.begin() + 1152,
                            [](int16_t s) { return s != 0; }),
              100);

    Decoder afterReset;
    ASSERT_EQ(afterReset.decode(firstFrame), 1);
    sndMpegResetDecoder(afterReset.state.get());
    ASSERT_EQ(afterReset.decode(secondFrame), 1);
    EXPECT_EQ(afterReset.bytes, 2304);
    EXPECT_EQ(std::count(afterReset.pcm.begin(), afterReset.pcm.begin() + 1152, 0), 1152);
}

// A granule whose Huffman data does not fit its part2_3_length, or that names an undefined
// table, ends the frame: the rest is silence, the frame still counts in full.
TEST(MpegFailingGranule, RestOfFrameIsSilence) {
    struct Damage {
        const char* name;
        void (*apply)(ChannelData&);
    } damages[] = {
        {"more lines than its bits hold", [](ChannelData& c) { c.fields.big_values = 288; }},
        {"length too short", [](ChannelData& c) { c.fields.part2_3_length -= 40; }},
        {"undefined table", [](ChannelData& c) { c.fields.table_select[0] = 4; }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        FrameSpec frameDesc = monoFrame();
        for (int gr = 0; gr < 2; ++gr) {
            frameDesc.data[gr][0].values = pattern(300, gr);
        }
        std::vector<uint8_t> main = mainData(frameDesc);
        damage.apply(frameDesc.data[1][0]);
        Decoder d;
        ASSERT_EQ(d.decode(buildFrame(frameDesc, main)), 1);
        EXPECT_EQ(d.bytes, 2304);
        EXPECT_GT(
            std::count_if(d.pcm.begin(), d.pcm.begin() + 576, [](int16_t s) { return s != 0; }),
            50);
        EXPECT_EQ(std::count(d.pcm.begin() + 576, d.pcm.begin() + 1152, 0), 576);
    }
}

// Count1 quadruples that would run past line 576 stop there: the spectrum ends with the first
// quadruple that fits, the bits of the others are skipped, and the next granule decodes from its
// own start. (The default region counts also reach past the last band and are clamped to it.)
TEST(MpegSpectrumEnd, QuadruplesStopAtTheLastLine) {
    FrameSpec frameDesc = monoFrame();
    for (int gr = 0; gr < 2; ++gr) {
        frameDesc.data[gr][0].values = pattern(572, gr);
        frameDesc.data[gr][0].quads = pattern(16, gr + 1);
        frameDesc.data[gr][0].quads[0] = 1; // the quadruple that fits is not all zeros
    }
    Decoder d;
    ASSERT_EQ(d.decode(buildFrame(frameDesc)), 1);
    EXPECT_EQ(d.bytes, 2304);
    const ChannelData& last = frameDesc.data[1][0];
    std::vector<double> expected(last.values.begin(), last.values.end());
    expected.insert(expected.end(), last.quads.begin(), last.quads.begin() + 4);
    expectSpectrum(d.state->spectrum[0], expected);
    EXPECT_EQ(d.state->granule[1][0].nonzero, 576);
}

// Frames the decoder refuses outright: no output at all.
TEST(MpegRefusedFrames, ReportFailureWithoutOutput) {
    struct Refusal {
        const char* name;
        void (*side)(GranuleFields&); // damage to the first granule's side information
        int byte;                     // or to one header byte
        uint8_t keep, set;
    } refusals[] = {
        {"big_values above 288", [](GranuleFields& f) { f.big_values = 289; }, 0, 0xFF, 0},
        {"window switching with block type 0",
         [](GranuleFields& f) {
             f.window_switching = 1;
             f.block_type = 0;
         },
         0, 0xFF, 0},
        {"layer II", nullptr, 1, 0xF9, 0x04},
        {"free format", nullptr, 2, 0x0F, 0x00},
        {"bit-rate index 15", nullptr, 2, 0xFF, 0xF0},
        {"reserved sampling frequency", nullptr, 2, 0xFF, 0x0C},
        {"no sync", nullptr, 1, 0x7F, 0x00},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        FrameSpec frameDesc = monoFrame();
        frameDesc.data[0][0].values = pattern(20, 0);
        frameDesc.data[1][0].values = pattern(20, 1);
        std::vector<uint8_t> main = mainData(frameDesc);
        if (r.side) {
            r.side(frameDesc.data[0][0].fields);
        }
        std::vector<uint8_t> frame = buildFrame(frameDesc, main);
        frame[r.byte] = uint8_t((frame[r.byte] & r.keep) | r.set);
        Decoder d;
        EXPECT_EQ(d.decode(frame), 0);
        EXPECT_EQ(d.bytes, 0);
    }
}

struct HeaderCase {
    uint8_t bytes[4];
    bool valid;
    int rate, channels, frameSize;
};

// Frame headers and the frame sizes they give.
TEST(MpegHeader, DecodesRateChannelsAndFrameSize) {
    const HeaderCase cases[] = {
        {{0xFF, 0xFB, 0x90, 0x64}, true, 44100, 2, 413},
        {{0xFF, 0xFB, 0x92, 0x64}, true, 44100, 2, 414},
        {{0xFF, 0xFB, 0x94, 0x64}, true, 48000, 2, 380},
        {{0xFF, 0xFB, 0x98, 0xC4}, true, 32000, 1, 572},
        {{0xFF, 0xF3, 0x80, 0x64}, true, 22050, 2, 204},
        {{0xFF, 0xF3, 0x84, 0xC4}, true, 24000, 1, 188},
        {{0xFF, 0xE3, 0x80, 0x64}, true, 11025, 2, 413},
        {{0xFF, 0xE3, 0x84, 0x64}, true, 12000, 2, 380},
        {{0xFF, 0xE3, 0x88, 0x64}, true, 8000, 2, 572},
        {{0xFF, 0xFD, 0x90, 0x64}, false, 0, 0, 0}, // layer II
        {{0xFF, 0xFF, 0x90, 0x64}, false, 0, 0, 0}, // layer I
        {{0xFF, 0xFB, 0x00, 0x64}, false, 0, 0, 0}, // free format
        {{0xFF, 0xFB, 0xF0, 0x64}, false, 0, 0, 0}, // bit-rate index 15
        {{0xFF, 0xFB, 0x9C, 0x64}, false, 0, 0, 0}, // reserved sampling frequency
        {{0xFF, 0x1B, 0x90, 0x64}, false, 0, 0, 0}, // no sync
        {{0xFF, 0xE3, 0x18, 0xC4}, true, 8000, 1, 68},
    };
    sndMpegInitTables();
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << int(c.bytes[1]) << " " << int(c.bytes[2])
                                          << " " << int(c.bytes[3]));
        auto d = std::make_unique<sndMpegDecoder>();
        int rate = 0, channels = 0, size = 0;
        ASSERT_EQ(sndMpegDecodeHeader(d.get(), c.bytes, &rate, &channels, &size), c.valid);
        if (c.valid) {
            EXPECT_EQ(rate, c.rate);
            EXPECT_EQ(channels, c.channels);
            EXPECT_EQ(size, c.frameSize);
            EXPECT_EQ(d->frameSize, c.frameSize);
        } else {
            EXPECT_EQ(d->frameSize, 0);
        }
    }
}

} // namespace
