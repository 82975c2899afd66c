// The MPEG reader's open: the first frame found and confirmed behind junk (100 bytes open, 5000
// do not), the bytes per frame learnt from the first frame (half for the low sampling
// frequencies), the bit-rate estimate multiplying before dividing, the exact count and its seek
// table against libmpg123's frame count, and MPEG data in a WAV wrapper.
#include "sound/format_mpeg.h"
#include "sound/rorozu.h"
#include "tests/sound/MpegTestSupport.h"
#include "tests/sound/WavChunkWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct Opened {
    std::vector<uint8_t> bytes;
    sndFile* file = nullptr;
    bool ok = false;
    int error = 0;
    uint32_t mode = 0;
    int frequency = 0, dataLength = 0, pcmLength = 0, readBlock = 0, dataStart = 0, lengthMs = 0;
    sndMpegReaderState* state = nullptr;
    sndMpegFrameTable table{nullptr, 0, 0};
    sndReaderLoop loop{};

    Opened(std::vector<uint8_t> data, uint32_t openMode) : bytes(std::move(data)), mode(openMode) {
        sndMpegInitTables();
        file = sndFileOpen(bytes.data(), SND_FILE_MEMORY, int(bytes.size()));
        sndSetError(SND_ERR_NONE);
        ok = mpegOpen(file, &mode, &frequency, &dataLength, &pcmLength, &state, &readBlock,
                      &dataStart, &lengthMs, &table, &loop, nullptr);
        error = sndGetError();
    }
    ~Opened() {
        mpegStateFree(state);
        mpegFrameTableFree(&table);
        sndFileClose(file);
    }
};

std::vector<uint8_t> junk(size_t n) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) {
        bytes[i] = uint8_t(i * 13 + 1) & 0x7F; // never a sync byte
    }
    return bytes;
}

TEST(MpegReaderTest, OpensEveryKindAndCountsFramesAsTheReference) {
    struct Case {
        const char* lame;
        int channels, rate, bytesPerFrame;
    };
    const Case cases[] = {
        {"-b 128 -m j", 2, 44100, 4608},
        {"-b 320 -m s", 2, 44100, 4608}, // 1044-byte frames: dividing first would lose 9 %
        {"-b 96 -m m", 1, 44100, 2304},
        {"--resample 22.05 -b 64 -m j", 2, 22050, 2304},
        {"--resample 16 -b 32 -m m", 1, 16000, 1152},
        {"--resample 11.025 -b 32 -m j", 2, 11025, 2304},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lame);
        const std::string path = mpegtest::encodedFile("sweep", c.lame);
        ASSERT_FALSE(path.empty());
        const mpegtest::Decoded reference = mpegtest::decodeReference(path);
        const std::vector<uint8_t> data = mpegtest::readFile(path);

        Opened exact(data, SND_MPEG_ACCURATE | SND_LOOP_OFF);
        ASSERT_TRUE(exact.ok);
        EXPECT_EQ(exact.mode, uint32_t(SND_MPEG_ACCURATE | SND_LOOP_OFF | SND_16BITS | SND_SIGNED |
                                       (c.channels == 1 ? SND_MONO : SND_STEREO)));
        EXPECT_EQ(exact.frequency, c.rate);
        EXPECT_EQ(exact.state->bytesPerFrame, c.bytesPerFrame);
        EXPECT_EQ(exact.readBlock, 5000);
        EXPECT_EQ(exact.dataStart, 0);
        EXPECT_EQ(exact.dataLength, int(data.size()));
        EXPECT_EQ(exact.table.count, reference.frames);
        EXPECT_EQ(exact.pcmLength, reference.frames * c.bytesPerFrame);
        EXPECT_EQ(exact.state->totalBytes, exact.pcmLength);
        const int frames = exact.pcmLength / 2 / c.channels;
        EXPECT_EQ(exact.lengthMs, int(int64_t(frames) * 1000 / c.rate));
        // The table holds each frame's offset, in order, the first at the data start.
        ASSERT_GT(exact.table.count, 1);
        EXPECT_EQ(exact.table.offsets[0], 0);
        for (int i = 1; i < exact.table.count; ++i) {
            ASSERT_GT(exact.table.offsets[i], exact.table.offsets[i - 1]);
        }

        // The constant-bit-rate estimate stays within a frame of the count.
        Opened estimate(data, 0);
        ASSERT_TRUE(estimate.ok);
        EXPECT_EQ(estimate.state->totalBytes, 0);
        EXPECT_EQ(estimate.table.count, 0);
        EXPECT_NEAR(estimate.pcmLength, exact.pcmLength, c.bytesPerFrame);
        EXPECT_EQ(estimate.pcmLength % (2 * c.channels), 0);
    }
}

TEST(MpegReaderTest, FindsTheFirstFrameBehindShortJunkOnly) {
    const std::vector<uint8_t> mp3 = mpegtest::readFile(mpegtest::encodedFile("sweep", "-b 128"));
    ASSERT_FALSE(mp3.empty());
    for (size_t prefix : {size_t(1), size_t(100), size_t(4000)}) {
        SCOPED_TRACE(prefix);
        std::vector<uint8_t> data = junk(prefix);
        data.insert(data.end(), mp3.begin(), mp3.end());
        Opened o(data, SND_MPEG_ACCURATE);
        ASSERT_TRUE(o.ok);
        EXPECT_EQ(o.dataStart, int(prefix));
        EXPECT_EQ(o.dataLength, int(mp3.size()));
        EXPECT_EQ(o.table.offsets[0], int(prefix));
    }
    std::vector<uint8_t> far = junk(5000);
    far.insert(far.end(), mp3.begin(), mp3.end());
    Opened o(far, 0);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.error, SND_ERR_FILE_FORMAT);
    EXPECT_EQ(o.state, nullptr);
}

TEST(MpegReaderTest, AFalseSyncIsNotTakenWithoutAConfirmingFrame) {
    const std::vector<uint8_t> mp3 = mpegtest::readFile(mpegtest::encodedFile("sweep", "-b 128"));
    // A lone valid-looking header whose "next frame" is junk, then the real stream.
    std::vector<uint8_t> data = {0xFF, 0xFB, 0x90, 0x64};
    std::vector<uint8_t> filler = junk(600);
    data.insert(data.end(), filler.begin(), filler.end());
    data.insert(data.end(), mp3.begin(), mp3.end());
    Opened o(data, 0);
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.dataStart, 604);
}

TEST(MpegReaderTest, MpegInAWavWrapperIsBoundedByItsDataChunk) {
    const std::vector<uint8_t> mp3 = mpegtest::readFile(mpegtest::encodedFile("sweep", "-b 128"));
    std::vector<uint8_t> extra(12, 0);
    wavtest::ChunkWriter riff;
    riff.chunk("fmt ", wavtest::formatChunk(0x55, 2, 44100, 0, 1, extra))
        .chunk("smpl", wavtest::samplerChunk(100, 900))
        .chunk("data", mp3)
        .chunk("junk", std::vector<uint8_t>(3000, 0xFF)); // sync bytes past the data
    Opened wrapped(riff.bytes(), SND_MPEG_ACCURATE);
    ASSERT_TRUE(wrapped.ok);
    Opened bare(mp3, SND_MPEG_ACCURATE);
    ASSERT_TRUE(bare.ok);
    EXPECT_EQ(wrapped.table.count, bare.table.count);
    EXPECT_EQ(wrapped.pcmLength, bare.pcmLength);
    EXPECT_EQ(wrapped.dataLength, int(mp3.size()));
    EXPECT_EQ(wrapped.loop.start, 100u);
    EXPECT_EQ(wrapped.loop.end, 900u);

    // A WAV of any other format is not the MPEG reader's.
    wavtest::ChunkWriter pcm;
    pcm.chunk("fmt ", wavtest::pcmFormat(2, 16)).chunk("data", mp3);
    Opened refused(pcm.bytes(), 0);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, SND_ERR_FILE_FORMAT);
}

TEST(MpegReaderTest, DamagedStreamsAnswerAnErrorCode) {
    const std::vector<uint8_t> mp3 = mpegtest::readFile(mpegtest::encodedFile("sweep", "-b 128"));
    const std::vector<uint8_t> cases[] = {
        junk(3), junk(20000),
        std::vector<uint8_t>(mp3.begin(), mp3.begin() + 300), // one frame, cut
        std::vector<uint8_t>(8192, 0xFF),                     // sync bytes, no valid header
    };
    for (const auto& data : cases) {
        Opened o(data, SND_MPEG_ACCURATE);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.error, SND_ERR_FILE_FORMAT);
        EXPECT_EQ(o.table.offsets, nullptr);
    }
    // A stream cut in its last frame counts only the frames it holds whole.
    std::vector<uint8_t> cut(mp3.begin(), mp3.end() - 100);
    Opened whole(mp3, SND_MPEG_ACCURATE), shorter(cut, SND_MPEG_ACCURATE);
    ASSERT_TRUE(shorter.ok);
    EXPECT_EQ(shorter.table.count, whole.table.count - 1);
}

} // namespace
