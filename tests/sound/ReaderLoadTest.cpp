// Whole-file loads of the three readers into samples on the test engine: WAV data as it is
// (8-bit turned signed, compressed data as sox decodes it, the sampler loop), MPEG streams equal
// to their frame-by-frame decoding with every frame in place (low sampling frequencies and the
// last frame of a mono stream included), Ogg Vorbis as oggdec decodes it.
#include "sound/format_mpeg.h"
#include "sound/format_oggvorbis.h"
#include "sound/format_wav.h"
#include "tests/sound/MpegTestSupport.h"
#include "tests/sound/SoundEngineFixture.h"
#include "tests/sound/WavChunkWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// A file that cannot be opened gives an empty vector, not an error, so callers have to check or
// compare the content.
std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A chain joined by && stops at its first failing command, so true means that its steps all ended
// with status 0.
bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

int frameBytes(const sndSample* s) {
    return ((s->mode & SND_16BITS) ? 2 : 1) * ((s->mode & SND_STEREO) ? 2 : 1);
}

// Locks the whole sample from offset 0 and copies the first region, which holds everything when
// the lock does not wrap. If that region is shorter, the resize fills up with zero bytes, so the
// result still has the sample's size.
std::vector<uint8_t> sampleBytes(sndSample* s) {
    void *p1 = nullptr, *p2 = nullptr;
    int l1 = 0, l2 = 0;
    const int bytes = int(s->length) * frameBytes(s);
    EXPECT_TRUE(sndSampleLock(s, 0, bytes, &p1, &p2, &l1, &l2));
    std::vector<uint8_t> out(static_cast<uint8_t*>(p1), static_cast<uint8_t*>(p1) + l1);
    sndSampleUnlock(s, p1, p2, l1, l2);
    out.resize(size_t(bytes));
    return out;
}

// Loads through a reader from a memory file.
template <typename Loader>
sndSample* load(Loader loader, const std::vector<uint8_t>& bytes, uint32_t mode) {
    // SND_FILE_MEMORY makes the file read from the vector itself, so the bytes must stay alive
    // until the close. The error is reset before the loader runs, so sndGetError afterwards tells
    // about this load. The caller owns a non-null result and frees it with sndSampleFree.
    sndFile* file = sndFileOpen(bytes.data(), SND_FILE_MEMORY, int(bytes.size()));
    sndSetError(SND_ERR_NONE);
    sndSample* sample = loader(-1, file, mode);
    sndFileClose(file);
    return sample;
}

struct Folder {
    std::string path;
    Folder() {
        // mkdtemp writes the final name over the X's, so this must be a writable array. If it
        // fails, path stays empty.
        char name[] = "/tmp/fennimoor-load-XXXXXX";
        if (mkdtemp(name)) {
            path = name;
        }
    }
    // Also runs when an ASSERT leaves the test early, so the files are removed then as well.
    ~Folder() { run("rm -rf " + path); }
};

TEST(ReaderLoadTest, WavPcmLoadsAsItIsWithEightBitMadeSigned) {
    SoundEngineFixture engine;
    ASSERT_TRUE(engine.ok());
    const std::vector<uint8_t> pcm16 = wavtest::pcm16Data(500, 2);
    sndSample* stereo = load(wavLoadSample,
                             wavtest::ChunkWriter()
                                 .chunk("fmt ", wavtest::pcmFormat(2, 16, 11025))
                                 .chunk("data", pcm16)
                                 .bytes(),
                             SND_2D);
    ASSERT_NE(stereo, nullptr);
    // Length counts frames, not bytes: 500 stereo frames of 16 bits are 2000 bytes.
    EXPECT_EQ(stereo->length, 500u);
    EXPECT_EQ(stereo->defaultFrequency, 11025);
    EXPECT_EQ(stereo->defaultPan, -1);
    EXPECT_EQ(sampleBytes(stereo), pcm16);
    EXPECT_EQ(stereo->loopStart, 0u);
    EXPECT_EQ(stereo->loopLength, 500u);
    sndSampleFree(stereo);

    sndSample* eight = load(wavLoadSample,
                            wavtest::ChunkWriter()
                                .chunk("fmt ", wavtest::pcmFormat(1, 8))
                                .chunk("data", {0x80, 0x00, 0xFF, 0x81})
                                .bytes(),
                            0);
    ASSERT_NE(eight, nullptr);
    EXPECT_EQ(eight->defaultPan, 128);
    EXPECT_EQ(eight->mode & (SND_UNSIGNED | SND_SIGNED | SND_8BITS), SND_SIGNED | SND_8BITS);
    // Signed is unsigned minus 128: 0x80 becomes 0x00, 0x00 becomes 0x80 (-128), 0xFF becomes 0x7F
    // (127) and 0x81 becomes 0x01.
    EXPECT_EQ(sampleBytes(eight), (std::vector<uint8_t>{0x00, 0x80, 0x7F, 0x01}));
    sndSampleFree(eight);
}

TEST(ReaderLoadTest, WavSamplerLoopBecomesANormalLoopUnlessLoopOffIsAsked) {
    SoundEngineFixture engine;
    const auto file = wavtest::ChunkWriter()
                          .chunk("fmt ", wavtest::pcmFormat(1, 16))
                          .chunk("smpl", wavtest::samplerChunk(1000, 2000))
                          .chunk("data", wavtest::pcm16Data(3000, 1))
                          .bytes();
    sndSample* looped = load(wavLoadSample, file, 0);
    ASSERT_NE(looped, nullptr);
    EXPECT_EQ(looped->loopStart, 1000u);
    // The sampler chunk's end names the last frame played, so frames 1000 to 2000 make 2000 - 1000
    // + 1 = 1001.
    EXPECT_EQ(looped->loopLength, 1001u);
    EXPECT_NE(looped->mode & SND_LOOP_NORMAL, 0u);
    sndSampleFree(looped);
    sndSample* off = load(wavLoadSample, file, SND_LOOP_OFF);
    ASSERT_NE(off, nullptr);
    // Loop off changes the mode flags; the loop start from the file is still stored.
    EXPECT_EQ(off->loopStart, 1000u);
    EXPECT_EQ(off->mode & SND_LOOP_NORMAL, 0u);
    EXPECT_NE(off->mode & SND_LOOP_OFF, 0u);
    sndSampleFree(off);
}

TEST(ReaderLoadTest, WavDataShorterThanClaimedLoadsWhatTheFileHolds) {
    SoundEngineFixture engine;
    std::vector<uint8_t> file = wavtest::ChunkWriter()
                                    .chunk("fmt ", wavtest::pcmFormat(1, 16))
                                    .chunk("data", wavtest::pcm16Data(1000, 1))
                                    .bytes();
    // The header still claims 2000 data bytes but 999 are left: 499 whole 16-bit values and one
    // odd byte, which is dropped.
    file.resize(file.size() - 1001); // cut inside a value
    sndSample* s = load(wavLoadSample, file, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->length, 499u);
}

TEST(ReaderLoadTest, CompressedWavLoadsAsSoxDecodesIt) {
    SoundEngineFixture engine;
    Folder folder;
    const std::string src = folder.path + "/s.wav", ms = folder.path + "/ms.wav",
                      raw = folder.path + "/ms.raw";
    // -R makes sox repeatable and -D turns dither off, so the raw file holds the bare decoder
    // output and can be compared byte for byte.
    ASSERT_TRUE(run("sox -R -n -r 22050 -c 1 -b 16 " + src + " synth 0.7 sine 300-900 && sox " +
                    src + " -e ms-adpcm " + ms + " && sox -D " + ms +
                    " -e signed-integer -b 16 -t raw " + raw));
    sndSample* s = load(wavLoadSample, readAll(ms), 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(sampleBytes(s), readAll(raw));
    // A codec nobody has: error 10, no sample.
    std::vector<uint8_t> unknown =
        wavtest::ChunkWriter()
            .chunk("fmt ", wavtest::formatChunk(0x22, 1, 8000, 1, 32, {0, 0}))
            .chunk("data", std::vector<uint8_t>(64, 1))
            .bytes();
    EXPECT_EQ(load(wavLoadSample, unknown, 0), nullptr);
    EXPECT_EQ(sndGetError(), SND_ERR_FILE_FORMAT);
}

// The stream decoded frame by frame with one decoder, as 16-bit bytes.
std::vector<uint8_t> frameByFrame(const std::vector<uint8_t>& data, int* frames) {
    // The decoder lives in a zeroed byte buffer, which is its start state here. One decoder serves
    // the whole stream because Layer III frames depend on earlier ones through the bit reservoir
    // and the overlap.
    std::vector<uint8_t> scratch(sizeof(sndMpegDecoder), 0);
    auto* decoder = reinterpret_cast<sndMpegDecoder*>(scratch.data());
    std::vector<uint8_t> out;
    size_t pos = 0;
    *frames = 0;
    while (pos + 4 <= data.size()) {
        int frameSize = 0;
        // frameSize leaves out the 4 header bytes. A header that is not recognised or a frame cut
        // off by the end of the data ends the walk; there is no resync, so this fits streams
        // without junk.
        if (!sndMpegDecodeHeader(decoder, &data[pos], nullptr, nullptr, &frameSize) ||
            pos + 4 + size_t(frameSize) > data.size()) {
            break;
        }
        // Room for the largest frame: 1152 values for each of two channels.
        int16_t pcm[2304];
        int bytes = 0;
        // The frame is copied out alone, so the decoder is given nothing of the next one.
        std::vector<uint8_t> frame(data.begin() + long(pos),
                                   data.begin() + long(pos + 4 + frameSize));
        sndMpegDecodeFrame(decoder, frame.data(), pcm, &bytes);
        const uint8_t* p = reinterpret_cast<const uint8_t*>(pcm);
        out.insert(out.end(), p, p + bytes);
        ++*frames;
        pos += 4 + size_t(frameSize);
    }
    return out;
}

TEST(ReaderLoadTest, MpegWholeLoadEqualsTheFrameByFrameDecode) {
    SoundEngineFixture engine;
    // frameByFrame calls the decoder directly, so the tables must be ready before it.
    sndMpegInitTables();
    const char* kinds[] = {"-b 128 -m j", "-b 64 -m m", "--resample 22.05 -b 64 -m j",
                           "--resample 22.05 -b 32 -m m", "--resample 8 -b 16 -m m"};
    for (const char* lame : kinds) {
        SCOPED_TRACE(lame);
        const std::vector<uint8_t> mp3 = mpegtest::readFile(mpegtest::encodedFile("clicks", lame));
        ASSERT_FALSE(mp3.empty());
        int frames = 0;
        const std::vector<uint8_t> expected = frameByFrame(mp3, &frames);
        // Without this, an empty decode would match an empty load and prove nothing.
        ASSERT_GT(frames, 10);
        for (uint32_t mode : {uint32_t(0), uint32_t(SND_MPEG_ACCURATE)}) {
            sndSample* s = load(mpegLoadSample, mp3, mode);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->length * uint32_t(frameBytes(s)), expected.size());
            // Compared inside EXPECT_TRUE so that a mismatch does not print the whole buffers.
            EXPECT_TRUE(sampleBytes(s) == expected);
            EXPECT_EQ(s->loopLength, s->length);
            sndSampleFree(s);
        }
    }
}

TEST(ReaderLoadTest, MpegLoadSkipsJunkBetweenFrames) {
    SoundEngineFixture engine;
    sndMpegInitTables();
    std::vector<uint8_t> mp3 = mpegtest::readFile(mpegtest::encodedFile("sweep", "-b 128"));
    int frames = 0;
    // Decoded before the junk goes in, since frameByFrame would stop there.
    const std::vector<uint8_t> clean = frameByFrame(mp3, &frames);
    // 37 bytes of junk after the fifth frame: the load resyncs and decodes every frame.
    size_t pos = 0;
    for (int i = 0; i < 5; ++i) {
        int size = 0;
        // Just the size is needed here, so a fresh zeroed decoder per header will do.
        std::vector<uint8_t> scratch(sizeof(sndMpegDecoder), 0);
        sndMpegDecodeHeader(reinterpret_cast<sndMpegDecoder*>(scratch.data()), &mp3[pos], nullptr,
                            nullptr, &size);
        pos += 4 + size_t(size);
    }
    std::vector<uint8_t> junk(37, 0x21);
    junk[5] = 0xFF; // a stray sync byte in the junk
    junk[6] = 0xFB;
    mp3.insert(mp3.begin() + long(pos), junk.begin(), junk.end());
    sndSample* s = load(mpegLoadSample, mp3, SND_MPEG_ACCURATE);
    ASSERT_NE(s, nullptr);
    // This compares the length alone: the frames are all there, but their content is not checked.
    EXPECT_EQ(s->length * uint32_t(frameBytes(s)), clean.size());
    sndSampleFree(s);
}

TEST(ReaderLoadTest, OggLoadsAsOggdecDecodes) {
    SoundEngineFixture engine;
    Folder folder;
    const std::string wav = folder.path + "/s.wav", ogg = folder.path + "/s.ogg",
                      raw = folder.path + "/s.raw";
    // The oggdec options ask for headerless, little-endian, signed 16-bit output, the form the
    // sample is compared in. One second at 22050 Hz gives 22050 frames.
    ASSERT_TRUE(run("sox -R -n -r 22050 -c 2 -b 16 " + wav +
                    " synth 1 sine 300 sine 500 && oggenc -Q -q 2 -o " + ogg + " " + wav +
                    " && oggdec -Q -R -b 16 -e 0 -s 1 -o " + raw + " " + ogg));
    sndSample* s = load(oggLoadSample, readAll(ogg), 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->length, 22050u);
    EXPECT_EQ(s->defaultPan, -1);
    EXPECT_TRUE(sampleBytes(s) == readAll(raw));
    EXPECT_EQ(s->loopLength, 22050u);
    sndSampleFree(s);
}

} // namespace
