// Loading samples through the readers: Ogg Vorbis bit for bit as oggdec decodes it, MPEG and WAV
// found after the readers before them gave up, the 8-bit and mono conversions after loading,
// and data no reader knows or damaged data answering an error code.
#include "MpegTestSupport.h"
#include "SoundEngineFixture.h"
#include "WavChunkWriter.h"
#include "sound/rorozu_stream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// True only when the shell reports exit status 0. Output is thrown away, so a tool that is not
// installed looks the same as one that failed, and makeOgg turns either into an empty case.
bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// A path that cannot be opened gives an empty vector rather than an error, so callers assert that
// the bytes are not empty before using them.
std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The engine with the decoder tables its start-up builds.
class LoadEngine : public SoundEngineFixture {
public:
    // The base fixture is constructed first, so the tables are built after its set-up and before a
    // test body loads any MPEG data.
    LoadEngine() { sndMpegInitTables(); }
};

// SND_LOAD_MEMORY makes the second argument the file's bytes instead of a path, which is why the
// byte count goes along as the last argument. A test that passes an index expects the sample in
// that slot; the others keep the default of -1.
sndSample* loadMemory(const std::vector<uint8_t>& bytes, uint32_t mode, int index = -1) {
    return sndSampleLoad(index, bytes.data(), SND_LOAD_MEMORY | mode, 0, int(bytes.size()));
}

// The length counts frames, so a stereo sample holds twice as many values: 700 frames give 1400.
// Use it only on 16-bit samples, since the data is read as int16_t without looking at the mode.
std::vector<int16_t> values16(const sndSample* sample) {
    int count = int(sample->length) * ((sample->mode & SND_STEREO) ? 2 : 1);
    const auto* data = reinterpret_cast<const int16_t*>(sample->data);
    return std::vector<int16_t>(data, data + count);
}

// An Ogg Vorbis file made by oggenc from a sox signal, and oggdec's decoding of it.
struct OggCase {
    std::vector<uint8_t> file;
    std::vector<int16_t> reference;
};
OggCase makeOgg(int channels, const std::string& name, const std::string& signal) {
    const std::string base = mpegtest::scratchFolder() + "/" + name;
    OggCase c;
    // The three tools run in order, each reading what the one before wrote, and the first failure
    // leaves both vectors empty. The -R given to sox keeps its random noise the same from run to
    // run. oggdec is told to write headerless, signed, little-endian 16-bit values, so the bytes
    // can be copied straight into int16_t on a little-endian host.
    if (run("sox -R -n -r 22050 -c " + std::to_string(channels) + " -b 16 " + base + ".wav synth " +
            signal) &&
        run("oggenc -Q -q 4 -o " + base + ".ogg " + base + ".wav") &&
        run("oggdec -Q -R -b 16 -e 0 -s 1 -o " + base + ".raw " + base + ".ogg")) {
        c.file = readAll(base + ".ogg");
        std::vector<uint8_t> raw = readAll(base + ".raw");
        c.reference.resize(raw.size() / 2);
        std::memcpy(c.reference.data(), raw.data(), c.reference.size() * 2);
    }
    return c;
}

TEST(SampleLoad, OggVorbisWholeLoadIsBitExactWithOggdec) {
    LoadEngine engine;
    ASSERT_TRUE(engine.ok());
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        OggCase c = makeOgg(channels, "whole" + std::to_string(channels),
                            "1.3 sine 100-6000 pinknoise vol -8dB");
        ASSERT_FALSE(c.file.empty());
        sndSample* sample = loadMemory(c.file, 0);
        ASSERT_NE(sample, nullptr) << sndGetError();
        EXPECT_EQ(sndGetError(), SND_ERR_NONE);
        EXPECT_TRUE(sample->mode & SND_16BITS);
        EXPECT_TRUE(sample->mode & (channels == 1 ? SND_MONO : SND_STEREO));
        EXPECT_EQ(sample->defaultFrequency, 22050);
        EXPECT_EQ(sample->defaultPan, channels == 1 ? 128 : -1);
        // Comparing whole vectors checks the length too, because values16 sizes its result from
        // the sample's own length and channel mode.
        EXPECT_EQ(values16(sample), c.reference);
        sndSampleFree(sample);
    }
}

TEST(SampleLoad, EachReaderIsReachedAndUnknownDataIsErrorTen) {
    LoadEngine engine;
    ASSERT_TRUE(engine.ok());
    using namespace wavtest;
    ChunkWriter w;
    w.chunk("fmt ", pcmFormat(2, 16));
    w.chunk("data", pcm16Data(700, 2));
    std::vector<uint8_t> wav = w.bytes();
    sndSample* fromWav = loadMemory(wav, 0, 5);
    ASSERT_NE(fromWav, nullptr) << sndGetError();
    EXPECT_EQ(fromWav->index, 5);
    EXPECT_EQ(fromWav->length, 700u);
    EXPECT_EQ(sndGetError(), SND_ERR_NONE);

    std::string mp3 = mpegtest::encodedFile("sweep", "--resample 22.05 -b 64 -m m");
    ASSERT_FALSE(mp3.empty());
    std::vector<uint8_t> mpeg = mpegtest::readFile(mp3);
    mpegtest::Decoded decoded = mpegtest::decodeOurs(mpeg);
    sndSample* fromMpeg = loadMemory(mpeg, 0);
    ASSERT_NE(fromMpeg, nullptr) << sndGetError();
    EXPECT_TRUE(fromMpeg->mode & SND_MONO);
    // The sample is mono, so its frame count equals the number of decoded values with no division
    // by channels.
    EXPECT_EQ(fromMpeg->length, decoded.samples.size());

    std::vector<uint8_t> junk(4000);
    for (size_t i = 0; i < junk.size(); ++i) {
        // Neighbouring bytes differ by 29 modulo 256, so 0xFF is followed by 0x1C. The eleven set
        // bits that start an MPEG frame therefore never occur, and the bytes begin 3, 32, 61,
        // which matches neither RIFF nor OggS.
        junk[i] = uint8_t(i * 29 + 3);
    }
    EXPECT_EQ(loadMemory(junk, 0), nullptr);
    EXPECT_EQ(sndGetError(), SND_ERR_FILE_FORMAT);
    // The bytes just refused load once the caller states the format: 4000 bytes at 4 per 16-bit
    // stereo frame make 1000 frames.
    sndSample* raw = loadMemory(junk, SND_LOAD_RAW | SND_16BITS | SND_STEREO);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->length, 1000u);
    EXPECT_EQ(raw->defaultPan, -1);
}

TEST(SampleLoad, EightBitAndMonoRequestsConvertAfterLoading) {
    LoadEngine engine;
    ASSERT_TRUE(engine.ok());
    using namespace wavtest;
    ChunkWriter w;
    w.chunk("fmt ", pcmFormat(2, 16));
    std::vector<uint8_t> data = pcm16Data(600, 2);
    w.chunk("data", data);
    std::vector<uint8_t> wav = w.bytes();
    std::vector<int16_t> source(data.size() / 2);
    std::memcpy(source.data(), data.data(), data.size());

    // The 8-bit copy takes the old sample's slot; the old one is freed only after the copy.
    sndSample* eight = loadMemory(wav, SND_8BITS, 7);
    ASSERT_NE(eight, nullptr);
    EXPECT_EQ(eight->index, 7);
    EXPECT_EQ(sndState->samples[7], eight);
    EXPECT_TRUE(eight->mode & SND_8BITS);
    for (size_t i = 0; i < source.size(); ++i) {
        // The 8-bit data is signed and keeps the high byte, which rounds down: -300 becomes -2,
        // where dividing by 256 would give -1.
        ASSERT_EQ(int8_t(eight->data[i]), int8_t(source[i] >> 8)) << i;
    }

    sndSample* mono = loadMemory(wav, SND_FORCE_MONO, 8);
    ASSERT_NE(mono, nullptr);
    EXPECT_EQ(sndState->samples[8], mono);
    EXPECT_TRUE(mono->mode & SND_MONO);
    std::vector<int16_t> mixed = values16(mono);
    ASSERT_EQ(mixed.size(), 600u);
    for (size_t f = 0; f < mixed.size(); ++f) {
        // The sum is taken in int because two 16-bit values can overflow 16 bits. The shift rounds
        // down, so -3 and 0 mix to -2, where dividing by 2 would give -1.
        ASSERT_EQ(mixed[f], int16_t((int(source[2 * f]) + int(source[2 * f + 1])) >> 1)) << f;
    }

    // A 16-bit file loaded without an 8-bit request stays 16-bit.
    sndSample* plain = loadMemory(wav, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->mode & SND_16BITS);
}

TEST(SampleLoad, DamagedFilesGiveAnErrorOrASampleNeverACrash) {
    LoadEngine engine;
    ASSERT_TRUE(engine.ok());
    // Three channels make a valid Ogg file that the engine is expected to refuse, as its samples
    // are mono or stereo.
    OggCase three = makeOgg(3, "three", "0.3 sine 440");
    ASSERT_FALSE(three.file.empty());
    EXPECT_EQ(loadMemory(three.file, 0), nullptr);
    EXPECT_EQ(sndGetError(), SND_ERR_FILE_FORMAT);

    OggCase ogg = makeOgg(2, "damaged", "0.8 sine 300 whitenoise vol -6dB");
    ASSERT_FALSE(ogg.file.empty());
    std::string mp3 = mpegtest::encodedFile("noise", "--resample 22.05 -b 64 -m s");
    ASSERT_FALSE(mp3.empty());
    std::vector<uint8_t> mpeg = mpegtest::readFile(mp3);
    wavtest::ChunkWriter w;
    w.chunk("fmt ", wavtest::pcmFormat(2, 16));
    w.chunk("data", wavtest::pcm16Data(5000, 2));
    std::vector<uint8_t> wav = w.bytes();
    for (const std::vector<uint8_t>* whole : {&ogg.file, &mpeg, &wav}) {
        for (double share : {0.8, 0.4, 0.05}) {
            std::vector<uint8_t> cut(whole->begin(),
                                     whole->begin() + std::ptrdiff_t(whole->size() * share));
            for (size_t i = cut.size() / 3; i < cut.size() / 3 + 40 && i < cut.size(); ++i) {
                // Multiplying by 7 and adding 1 changes every byte it touches: b * 7 + 1 equals b
                // only if 6b + 1 is a multiple of 256, and that sum is odd. For example, 16
                // becomes 113.
                cut[i] = uint8_t(cut[i] * 7 + 1);
            }
            sndSample* sample = loadMemory(cut, 0);
            // Either outcome passes, since a cut file may still hold enough to decode. A refusal
            // must carry one of these two codes.
            if (sample == nullptr) {
                int error = sndGetError();
                EXPECT_TRUE(error == SND_ERR_FILE_FORMAT || error == SND_ERR_FILE_DECODING)
                    << error;
            } else {
                sndSampleFree(sample);
            }
        }
    }
}

} // namespace

namespace {

// The Ogg page checksum (polynomial 0x04C11DB7, no reflection, no final xor).
uint32_t oggChecksum(const uint8_t* data, size_t size) {
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        crc ^= uint32_t(data[i]) << 24;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
        }
    }
    return crc;
}

// The file with its last page's granule position replaced and the page's checksum made good.
std::vector<uint8_t> withLastGranule(std::vector<uint8_t> ogg, uint64_t granule) {
    size_t last = 0;
    for (size_t at = 0; at + 27 <= ogg.size();) {
        last = at;
        size_t body = 0;
        for (int i = 0; i < ogg[at + 26]; ++i) {
            body += ogg[at + 27 + i];
        }
        // A page is a 27-byte header, a table with one length byte per segment, then the body
        // those lengths add up to. Two segments of 255 and 10 bytes advance by 27 + 2 + 265 = 294.
        at += 27 + ogg[at + 26] + body;
    }
    for (int i = 0; i < 8; ++i) {
        // The granule position is eight bytes at offset 6, lowest byte first.
        ogg[last + 6 + i] = uint8_t(granule >> (8 * i));
    }
    // The checksum is defined over the page with its own field zero, so the old value must be
    // cleared before computing the new one.
    std::memset(&ogg[last + 22], 0, 4);
    const uint32_t crc = oggChecksum(&ogg[last], ogg.size() - last);
    for (int i = 0; i < 4; ++i) {
        ogg[last + 22 + i] = uint8_t(crc >> (8 * i));
    }
    return ogg;
}

// A small file that states a huge length is refused before anything that large is allocated; a
// whole load of truly long PCM fails with error 12, and a stream still plays it.
TEST(SampleLoad, LengthsPastWhatTheFileHoldsOrTheLimitAreRefused) {
    LoadEngine engine;
    ASSERT_TRUE(engine.ok());
    OggCase c = makeOgg(2, "granule", "6 sine 300 vol -8dB"); // several audio pages
    ASSERT_FALSE(c.file.empty());
    // The granule counts frames, so the stereo value count is halved. This load shows that the
    // refusals below come from the stated length and not from a broken checksum.
    const std::vector<uint8_t> honest = withLastGranule(c.file, c.reference.size() / 2);
    sndSample* sample = loadMemory(honest, 0);
    ASSERT_NE(sample, nullptr) << "rewriting the checksum keeps the file good: " << sndGetError();
    sndSampleFree(sample);
    // The reference holds two values per frame, so the first granule states 80 times the real
    // length. The second, 268435456 frames, would need 1 GiB as 16-bit stereo.
    for (uint64_t granule : {uint64_t(c.reference.size()) * 40, uint64_t(0x10000000)}) {
        SCOPED_TRACE(granule);
        const std::vector<uint8_t> lying = withLastGranule(c.file, granule);
        EXPECT_EQ(loadMemory(lying, 0), nullptr);
        EXPECT_EQ(sndGetError(), SND_ERR_FILE_FORMAT);
        sndStream* stream = sndStreamOpen(lying.data(), SND_LOAD_MEMORY, 0, int(lying.size()));
        EXPECT_NE(stream, nullptr) << "a stream reads what is there: " << sndGetError();
        sndStreamClose(stream);
    }

    using namespace wavtest;
    // One frame takes 4 bytes, so this is the largest whole number of frames within the limit, and
    // one more is sure to pass it.
    const int limitFrames = int(SND_MAX_LOADED_BYTES / 4); // 16-bit stereo
    struct Case {
        const char* name;
        int frames;
        bool loads;
    } cases[] = {{"at the limit", limitFrames, true}, {"one frame past", limitFrames + 1, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ChunkWriter w;
        w.chunk("fmt ", pcmFormat(2, 16));
        w.chunk("data", std::vector<uint8_t>(size_t(k.frames) * 4));
        const std::vector<uint8_t> wav = w.bytes();
        sndSample* whole = loadMemory(wav, 0);
        EXPECT_EQ(whole != nullptr, k.loads);
        EXPECT_EQ(sndGetError(), k.loads ? SND_ERR_NONE : SND_ERR_MEMORY);
        // In the refused case this passes null, so the test also relies on sndSampleFree accepting
        // it.
        sndSampleFree(whole);
        std::vector<uint8_t> raw(size_t(k.frames) * 4);
        sndSample* rawWhole = loadMemory(raw, SND_LOAD_RAW | SND_16BITS | SND_STEREO);
        EXPECT_EQ(rawWhole != nullptr, k.loads);
        sndSampleFree(rawWhole);
        // The stream opens in both cases, which shows that the limit applies to whole loads and
        // not to the file itself.
        sndStream* stream = sndStreamOpen(wav.data(), SND_LOAD_MEMORY, 0, int(wav.size()));
        EXPECT_NE(stream, nullptr) << sndGetError();
        sndStreamClose(stream);
    }
}

} // namespace
