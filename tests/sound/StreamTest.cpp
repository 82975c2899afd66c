// Streams on the capture output, on the test's thread: a stream played to its end equals its
// data (WAV, Ogg Vorbis against oggdec, MPEG against the frame-by-frame decode), loops (whole and
// sampler loops), sync points from cue points and labels, seeking, the double buffer's sizes,
// closing twice, refused plays and bad input. Then the stream and load threads for real: the
// load queue opens in the background and a stream plays to its end on the mixer thread.
#include "MpegTestSupport.h"
#include "SoundEngineFixture.h"
#include "WavChunkWriter.h"

#include "sound/format_mpeg.h"
#include "sound/rorozu_stream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace wavtest;

const int block = 512;
const int blockMs = block * 1000 / 22050;

// The engine on the capture output with the stream service in place (the sync pass unit).
class StreamEngine : public SoundEngineFixture {
public:
    StreamEngine() {
        sndMpegInitTables(); // as the engine's start-up does
        m_started = sndStreamThreadStart();
    }
    ~StreamEngine() { sndStreamThreadStop(); }
    bool ok() const { return SoundEngineFixture::ok() && m_started; }

    // Mixes block after block, running the service after each as the engine's update does, until
    // `done` answers true or `limit` blocks went by.
    template <typename Done> std::vector<int16_t> run(int limit, Done done) {
        std::vector<int16_t> out;
        for (int i = 0; i < limit && !done(); ++i) {
            std::vector<int16_t> one = mix(1);
            out.insert(out.end(), one.begin(), one.end());
            sndStreamService(blockMs);
        }
        return out;
    }

private:
    bool m_started = false;
};

struct Ended {
    static std::atomic<int> count;
    static bool callback(sndStream*, void*, int, void*) {
        ++count;
        return true;
    }
};
std::atomic<int> Ended::count{0};

// 16-bit values that change every frame, so a misplaced frame shows.
std::vector<int16_t> pseudoRandom(int count, uint32_t seed = 12345) {
    std::vector<int16_t> out(static_cast<size_t>(count));
    for (int16_t& v : out) {
        seed = seed * 1103515245u + 12345u;
        v = int16_t((seed >> 8) & 0xFFFF) / 2;
    }
    return out;
}

std::vector<uint8_t> asBytes(const std::vector<int16_t>& values) {
    std::vector<uint8_t> out;
    for (int16_t v : values) {
        put16(out, uint16_t(v));
    }
    return out;
}

std::vector<uint8_t> stereoWav(const std::vector<int16_t>& interleaved,
                               const std::vector<uint8_t>& extra = {}) {
    ChunkWriter w;
    w.chunk("fmt ", pcmFormat(2, 16));
    std::vector<uint8_t> data = asBytes(interleaved);
    w.chunk("data", data);
    std::vector<uint8_t> bytes = w.bytes();
    bytes.insert(bytes.end(), extra.begin(), extra.end());
    return bytes;
}

long rampedUp(int value, int k) {
    return std::lrint(k < 64 ? static_cast<double>(value) * k / 64.0 : value);
}

// Checks that the capture holds `expected` (interleaved stereo) from frame 0, the voice ramping
// up over its first 64 frames, and silence after it.
void expectPlayed(const std::vector<int16_t>& out, const std::vector<int16_t>& expected) {
    ASSERT_GE(out.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        int k = int(i / 2);
        ASSERT_EQ(out[i], rampedUp(expected[i], k)) << "frame " << k;
    }
    for (size_t i = expected.size(); i < out.size(); ++i) {
        ASSERT_EQ(out[i], 0) << "frame " << i / 2 << " after the end";
    }
}

sndStream* openMemory(const std::vector<uint8_t>& bytes, uint32_t mode) {
    return sndStreamOpen(bytes.data(), SND_LOAD_MEMORY | SND_2D | mode, 0, int(bytes.size()));
}

bool playing(sndStream* s) {
    return (s->flags.load() & SND_STREAM_PLAYING) != 0;
}

// The double buffer is sized by the stated rate: a rate past 384 kHz is a damaged file, refused
// before anything is allocated for it (a 377-byte file stating 65 MHz asked for 200 MB).
TEST(Stream, RatesPastWhatAStreamPlaysAreRefused) {
    StreamEngine engine;
    ASSERT_TRUE(engine.ok());
    struct Case {
        uint32_t rate;
        bool opens;
    } cases[] = {{8000, true}, {384000, true}, {384001, false}, {65347392, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        wavtest::ChunkWriter w;
        w.chunk("fmt ", wavtest::pcmFormat(1, 16, c.rate));
        w.chunk("data", wavtest::pcm16Data(400, 1));
        const std::vector<uint8_t> wav = w.bytes();
        sndStream* s = openMemory(wav, 0);
        EXPECT_EQ(s != nullptr, c.opens);
        if (s == nullptr) {
            EXPECT_EQ(sndGetError(), SND_ERR_FILE_FORMAT);
        } else {
            EXPECT_LE(sndStreamGetSample(s)->length, 2u * 384000 * 400 / 1000);
            EXPECT_TRUE(sndStreamClose(s));
        }
    }
}

TEST(Stream, DoubleBufferOfWholeBlocksAndTheStreamerSample) {
    StreamEngine engine;
    ASSERT_TRUE(engine.ok());
    std::vector<uint8_t> wav = stereoWav(pseudoRandom(2 * 1000));
    sndStream* s = openMemory(wav, 0);
    ASSERT_NE(s, nullptr) << sndGetError();
    sndSample* sample = sndStreamGetSample(s);
    ASSERT_NE(sample, nullptr);
    // 400 ms at 22050 Hz is 8820 frames, lowered to whole blocks of 512: 8704 per half.
    EXPECT_EQ(sample->length, 17408u);
    EXPECT_EQ(sample->index, -2);
    EXPECT_EQ(sample->defaultPriority, 256);
    EXPECT_EQ(sample->defaultPan, -1);
    EXPECT_TRUE(sample->mode & SND_LOOP_NORMAL);
    EXPECT_TRUE(sample->mode & SND_STOP_PREVIOUS);
    EXPECT_STREQ(sample->name, ""); // a memory block has no file name
    EXPECT_EQ(s->lengthFrames, 1000u);
    EXPECT_EQ(s->lengthMs, 46); // 45.35 ms, a remainder counting as a whole ms
    EXPECT_EQ(sndStreamGetTime(s), 0);
    EXPECT_TRUE(sndStreamClose(s));
}

TEST(Stream, PlayedToItsEndEqualsItsDataThenStopsWithOneEndCallback) {
    StreamEngine engine;
    ASSERT_TRUE(engine.ok());
    // Longer than the whole double buffer, so both halves are refilled several times.
    std::vector<int16_t> pcm = pseudoRandom(2 * 40000);
    std::vector<uint8_t> wav = stereoWav(pcm);
    sndStream* s = openMemory(wav, SND_LOOP_OFF);
    ASSERT_NE(s, nullptr);
    Ended::count = 0;
    sndStreamSetEndCallback(s, Ended::callback, nullptr);
    int channel = sndStreamPlay(SND_FREE, s);
    ASSERT_NE(channel, -1);
    EXPECT_EQ(sndStreamPlay(SND_FREE, s), channel); // a second play does not restart it
    std::vector<int16_t> out = engine.run(400, [&] { return !playing(s); });
    EXPECT_FALSE(playing(s));
    EXPECT_EQ(Ended::count.load(), 1);
    expectPlayed(out, pcm);
    // The countdown covers the data still in the buffer and the output's own buffer.
    EXPECT_GT(out.size(), pcm.size() + 2 * 50 * 22050 / 1000);
    EXPECT_FALSE(sndChannelIsPlaying(channel));
    EXPECT_TRUE(sndStreamClose(s));
}

bool closeAtTheEnd(sndStream* stream, void*, int, void*) {
    ++Ended::count;
    return sndStreamClose(stream);
}

TEST(Stream, AnEndCallbackMayCloseItsStream) {
    StreamEngine engine;
    ASSERT_TRUE(engine.ok());
    std::vector<uint8_t> wav = stereoWav(pseudoRandom(2 * 3000));
    std::vector<sndStream*> streams;
    for (int i = 0; i < 3; ++i) {
        streams.push_back(openMemory(wav, SND_LOOP_OFF));
        ASSERT_NE(streams.back(), nullptr);
        sndStreamSetEndCallback(streams.back(), closeAtTheEnd, nullptr);
        ASSERT_NE(sndStreamPlay(SND_FREE, streams.back()), -1);
    }
    Ended::count = 0;
    engine.run(100, [] { return Ended::count.load() == 3; });
    EXPECT_EQ(Ended::count.load(), 3);
    sndStreamService(blockMs);
    EXPECT_EQ(sndState->streams->next, sndState->streams); // all gone from the list
    for (sndStream* s : streams) {
        EXPECT_TRUE(sndStreamClose(s)); // harmless: the record is not touched
    }
}

TEST(Stream, MonoAndEightBitStreamsPlayTheirData) {
    StreamEngine engine;
    ASSERT_TRUE(engine.ok());
    struct Case {
        uint16_t bits;
        uint32_t mode;
    };
    for (Case c : {Case{16, 0}, Case{8, 0}, Case{16, SND_FORCE_MONO}}) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, mode " << c.mode);
        const int frames = 12000;
        std::vector<int16_t> expected;
        ChunkWriter w;
        std::vector<uint8_t> data;
        std::vector<int16_t> source = pseudoRandom(frames * 2, 99);
        if (c.mode & SND_FORCE_MONO) {
            w.chunk("fmt ", pcmFormat(2, 16));
            data = asBytes(source);
            for (int i = 0; i < frames; ++i) {
                int16_t mono = int16_t((int(source[2 * i]) + int(source[2 * i + 1])) >> 1);
                expected.push_back(mono);
                expected.push_back(mono);
            }
        } else if (c.bits == 8) {
            w.chunk("fmt ", pcmFormat(1, 8));
            for (int i = 0; i < frames; ++i) {
                uint8_t u = uint8_t(source[i] >> 8) ^ 0x80; // unsigned, as 8-bit WAV data is
                data.push_back(u);
                // The float kernel maps 8-bit values to 16-bit through its table (x 256 + ...).
            }
        } else {
            w.chunk("fmt ", pcmFormat(1, 16));
            data = asBytes(std::vector<int16_t>(source.begin(), source.begin() + frames));
            for (int i = 0; i < frames; ++i) {
                expected.push_back(source[size_t(i)]);
                expected.push_back(source[size_t(i)]);
            }
        }
        w.chunk("data", data);
        std::vector<uint8_t> wav = w.bytes();
        sndStream* s = openMemory(wav, SND_LOOP_OFF | c.mode);
        ASSERT_NE(s, nullptr);
        sndSample* sample = sndStreamGetSample(s);
        EXPECT_TRUE(sample->mode & SND_MONO);
        int channel = sndStreamPlay(SND_FREE, s);
        ASSERT_NE(channel, -1);
        sndChannelSetPan(channel, -1); // both sides at full gain
        std::vector<int16_t> out = engine.run(400, [&] { return !playing(s); });
        EXPECT_FALSE(playing(s));
        if (c.bits == 8) {
            // Signed after the flip: the value 0x80 plays as silence, 0x00 as the most negative.
            ASSERT_GE(out.size(), size_t(2 * frames));
            for (int k = 64; k < frames; ++k) {
                int8_t value = int8_t(data[size_t(k)] ^ 0x80);
                ASSERT_EQ(out[size_t(2 * k)] < 0, value < 0) << k;
                ASSERT_EQ(out[size_t(2 * k)] == 0, value == 0) << k;
            }
        } else {
            expectPlayed(out, expected);
        }
        EXPECT_TRUE(sndStreamClose(s));
    }
}

TEST(Stream, LoopedStreamsRepeatTheirDataOrTheirSamplerLoop) {
    StreamEngine engine;
    ASSERT_TRUE(engine.ok());
    const int frames = 5000;
    std::vector<int16_t> pcm = pseudoRandom(2 * frames, 7);
    struct Case {
        bool sampler;
        uint32_t start, end;
    };
    for (Case c : {Case{false, 0, 0}, Case{true, 1000, 2999}}) {
        SCOPED_TRACE(c.sampler ? "sampler loop" : "whole data");
        ChunkWriter w;
        w.chunk("fmt ", pcmFormat(2, 16));
        if (c.sampler) {
            w.chunk("smpl", samplerChunk(c.start, c.end));
        }
        w.chunk("data", asBytes(pcm));
        std::vector<uint8_t> wav = w.bytes();
        sndStream* s = openMemory(wav, SND_LOOP_NORMAL);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->loopCount, -1); // endless
        ASSERT_NE(sndStreamPlay(SND_FREE, s), -1);
        std::vector<int16_t> out = engine.run(120, [] { return false; });
        EXPECT_TRUE(playing(s));
        // What should be heard: the data up to the loop end, then the loop for ever.
        std::vector<int16_t> expected;
        uint32_t loopStart = c.sampler ? c.start : 0;
        uint32_t loopEnd = c.sampler ? c.end : frames - 1;
        for (uint32_t f = 0; expected.size() < out.size(); ++f) {
            if (f > loopEnd) {
                f = loopStart;
            }
            expected.push_back(pcm[2 * f]);
            expected.push_back(pcm[2 * f + 1]);
        }
        for (size_t i = 0; i < out.size(); ++i) {
            ASSERT_EQ(out[i], rampedUp(expected[i], int(i / 2))) << "frame " << i / 2;
        }
        EXPECT_GE(s->loopsDone.load(), 5);
        EXPECT_EQ(s->loopCount, -1);
        EXPECT_TRUE(sndStreamClose(s));
    }
}

struct Fired {
    std::string name;
    int offset;
    size_t frame;
};
std::vector<Fired> fired;
size_t mixedFrames = 0;
bool recordSync(sndStream*, void* name, int offset, void*) {
    fired.push_back({static_cast<const char*>(name), offset, mixedFrames});
    return true;
}

TEST(Stream, SyncPointsFromCuesAndLabelsFireAsPlaybackPassesThemAndAgainAfterEachLoop) {
    StreamEngine engine;
    ASSERT_TRUE(engine.ok());
    const int frames = 6000;
    ChunkWriter w;
    w.chunk("fmt ", pcmFormat(2, 16));
    w.chunk("cue ", cueChunk({{1, 0}, {2, 3000}, {3, 3000}}));
    w.chunk("LIST", adtlList({{1, "start"}, {3, "middle"}}));
    w.chunk("data", asBytes(pseudoRandom(2 * frames)));
    std::vector<uint8_t> wav = w.bytes();
    sndStream* s = openMemory(wav, SND_LOOP_NORMAL);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(sndStreamGetSyncPoint(s, 3), nullptr);
    EXPECT_EQ(sndStreamGetSyncPoint(s, 4), nullptr);
    // Cue 3 went before cue 2 at the same offset; one more, added by the application, goes
    // before both.
    sndSyncPoint* added = sndStreamAddSyncPoint(s, 3000, "added");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(sndStreamGetSyncPoint(s, 2), added);
    sndSyncPoint* extra = sndStreamAddSyncPoint(s, 5000, "gone");
    EXPECT_TRUE(sndStreamDeleteSyncPoint(extra));

    fired.clear();
    mixedFrames = 0;
    sndStreamSetSyncCallback(s, recordSync, nullptr);
    ASSERT_NE(sndStreamPlay(SND_FREE, s), -1);
    for (int i = 0; i < 30; ++i) {
        engine.mix(1);
        mixedFrames += block;
        sndStreamService(blockMs);
    }
    // Each pass runs as a block is mixed, for the frame the block begins with.
    std::vector<Fired> expected = {
        {"start", 0, 0},        {"added", 3000, 3072}, {"middle", 3000, 3072},
        {"", 3000, 3072},       {"start", 0, 6144},    {"added", 3000, 9216},
        {"middle", 3000, 9216}, {"", 3000, 9216},      {"start", 0, 12288}};
    ASSERT_GE(fired.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(fired[i].name, expected[i].name) << i;
        EXPECT_EQ(fired[i].offset, expected[i].offset) << i;
        // A pass sees the block's first frame; the loop wraps inside a block, so its points fire
        // at the first block that begins after it.
        EXPECT_NEAR(double(fired[i].frame + block), double(expected[i].frame), double(block)) << i;
    }
    EXPECT_TRUE(sndStreamClose(s));
}

TEST(Stream, SeekPlaysFromTheNewPositionAndStopResetsToTheStart) {
    StreamEngine engine;
    ASSERT_TRUE(engine.ok());
    const int frames = 30000;
    std::vector<int16_t> pcm = pseudoRandom(2 * frames, 3);
    std::vector<uint8_t> wav = stereoWav(pcm);
    sndStream* s = openMemory(wav, SND_LOOP_OFF);
    ASSERT_NE(s, nullptr);
    // Before playing: the position is kept for the play.
    ASSERT_TRUE(sndStreamSetPosition(s, 12345));
    EXPECT_EQ(sndStreamGetPosition(s), 12345);
    int channel = sndStreamPlay(SND_FREE, s);
    ASSERT_NE(channel, -1);
    std::vector<int16_t> out = engine.run(4, [] { return false; });
    for (int k = 64; k < 4 * block; ++k) {
        ASSERT_EQ(out[size_t(2 * k)], pcm[size_t(2 * (12345 + k))]) << k;
    }
    EXPECT_EQ(sndStreamGetPosition(s), 12345 + 4 * block);
    EXPECT_EQ(sndStreamGetTime(s), (int64_t(12345 + 4 * block) * 1000 + 22049) / 22050);
    // While playing: the next block starts at the target.
    ASSERT_TRUE(sndStreamSetPosition(s, 20000));
    out = engine.run(3, [] { return false; });
    for (int k = 64; k < 3 * block; ++k) {
        ASSERT_EQ(out[size_t(2 * k + 1)], pcm[size_t(2 * (20000 + k) + 1)]) << k;
    }
    // Past the end: refused.
    EXPECT_FALSE(sndStreamSetPosition(s, frames));
    EXPECT_EQ(sndGetError(), SND_ERR_INVALID_PARAM);
    // A stop and a new play start again at the beginning.
    EXPECT_TRUE(sndStreamStop(s));
    EXPECT_EQ(s->channel.load(), -1);
    ASSERT_NE(sndStreamPlay(SND_FREE, s), -1);
    out = engine.run(2, [] { return false; });
    for (int k = 64; k < 2 * block; ++k) {
        ASSERT_EQ(out[size_t(2 * k)], pcm[size_t(2 * k)]) << k;
    }
    EXPECT_TRUE(sndStreamClose(s));
}

// A unit of the stream's own chain: halves every 16-bit value of the half just filled.
void* halve(void* first, void* current, int frames, void* user) {
    auto* values = static_cast<int16_t*>(current);
    for (int i = 0; i < 2 * frames; ++i) {
        values[i] = int16_t(values[i] / 2);
    }
    ++*static_cast<int*>(user);
    return first;
}

TEST(Stream, TheStreamsOwnUnitsRunOverEachHalfAndTimeSeeksRoundUpToAFrame) {
    StreamEngine engine;
    ASSERT_TRUE(engine.ok());
    const int frames = 30000;
    std::vector<int16_t> pcm = pseudoRandom(2 * frames, 11);
    std::vector<uint8_t> wav = stereoWav(pcm);
    sndStream* s = openMemory(wav, SND_LOOP_OFF);
    ASSERT_NE(s, nullptr);
    int halves = 0;
    sndDspUnit* unit = sndStreamCreateDsp(s, halve, 10, &halves);
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(sndStreamSetDspActive(s, unit, true));
    int other = 0;
    EXPECT_FALSE(sndStreamSetDspActive(s, reinterpret_cast<sndDspUnit*>(&other), true));
    // 1000 ms at 22050 Hz is exactly frame 22050; 1 ms is 22.05 frames, so frame 23.
    ASSERT_TRUE(sndStreamSetTime(s, 1));
    EXPECT_EQ(sndStreamGetPosition(s), 23);
    ASSERT_NE(sndStreamPlay(SND_FREE, s), -1);
    std::vector<int16_t> out = engine.run(40, [] { return false; });
    EXPECT_GE(halves, 3); // the prefill and the refills
    for (int k = 64; k < 40 * block; ++k) {
        ASSERT_EQ(out[size_t(2 * k)], int16_t(pcm[size_t(2 * (23 + k))] / 2)) << k;
    }
    EXPECT_TRUE(sndStreamFreeDsp(s, unit));
    EXPECT_FALSE(sndStreamFreeDsp(s, unit));
    EXPECT_FALSE(sndStreamSetTime(s, 2000)); // past the end
    EXPECT_TRUE(sndStreamClose(s));
}

TEST(Stream, RefusalsAndClosingTwice) {
    StreamEngine engine;
    ASSERT_TRUE(engine.ok());
    std::vector<uint8_t> wav = stereoWav(pseudoRandom(2 * 3000));
    sndStream* s = openMemory(wav, 0);
    ASSERT_NE(s, nullptr);
    // An unknown DSP unit fails the play instead of answering channel 0.
    int bogus = 0;
    EXPECT_EQ(sndStreamPlayEx(SND_FREE, s, reinterpret_cast<sndDspUnit*>(&bogus), false), -1);
    EXPECT_EQ(sndGetError(), SND_ERR_INVALID_PARAM);
    EXPECT_FALSE(playing(s));
    EXPECT_EQ(sndStreamPlay(SND_FREE, nullptr), -1);
    EXPECT_EQ(sndStreamOpen(nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(sndGetError(), SND_ERR_INVALID_PARAM);
    EXPECT_EQ(sndStreamOpen("/nonexistent/file.wav", 0, 0, 0), nullptr);
    EXPECT_EQ(sndGetError(), SND_ERR_FILE_NOT_FOUND);
    EXPECT_TRUE(sndStreamClose(s));
    // The record is gone: a second close and a play do not touch it.
    EXPECT_TRUE(sndStreamClose(s));
    EXPECT_EQ(sndStreamPlay(SND_FREE, s), -1);
}

TEST(Stream, FileNamesWithTheFileSchemeOpenThePath) {
    StreamEngine engine;
    ASSERT_TRUE(engine.ok());
    char folder[] = "/tmp/fennimoor-stream-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string path = std::string(folder) + "/tone.wav";
    std::vector<uint8_t> wav = stereoWav(pseudoRandom(2 * 2000));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
    sndStream* s = sndStreamOpen(("file://" + path).c_str(), 0, 0, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::string(sndStreamGetSample(s)->name), path);
    EXPECT_TRUE(sndStreamClose(s));
    std::remove(path.c_str());
    rmdir(folder);
}

// ---- Ogg Vorbis and MPEG streams against their references ----

bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(Stream, OggStreamPlaysAsOggdecDecodesAndSeeksExactly) {
    StreamEngine engine;
    ASSERT_TRUE(engine.ok());
    const std::string& dir = mpegtest::scratchFolder();
    std::string wav = dir + "/stream.wav", ogg = dir + "/stream.ogg", raw = dir + "/stream.raw";
    ASSERT_TRUE(run("sox -R -n -r 22050 -c 2 -b 16 " + wav +
                    " synth 1.2 sine 300-3000 whitenoise vol -10dB") &&
                run("oggenc -Q -q 3 -t \"Sweep and noise\" -o " + ogg + " " + wav) &&
                run("oggdec -Q -R -b 16 -e 0 -s 1 -o " + raw + " " + ogg));
    std::vector<uint8_t> file = readAll(ogg);
    std::vector<uint8_t> reference = readAll(raw);
    std::vector<int16_t> pcm(reference.size() / 2);
    std::memcpy(pcm.data(), reference.data(), pcm.size() * 2);
    sndStream* s = openMemory(file, SND_LOOP_OFF);
    ASSERT_NE(s, nullptr) << sndGetError();
    EXPECT_EQ(s->lengthFrames, pcm.size() / 2);
    EXPECT_STREQ(sndStreamGetSample(s)->name, "Sweep and noise"); // the file's own title
    ASSERT_NE(sndStreamPlay(SND_FREE, s), -1);
    std::vector<int16_t> out = engine.run(400, [&] { return !playing(s); });
    EXPECT_FALSE(playing(s));
    expectPlayed(out, pcm);

    ASSERT_TRUE(sndStreamSetPosition(s, 10000));
    ASSERT_NE(sndStreamPlay(SND_FREE, s), -1);
    // A new play after the stop starts at 0 again unless the position is set after it.
    ASSERT_TRUE(sndStreamSetPosition(s, 10000));
    out = engine.run(3, [] { return false; });
    for (int k = 64; k < 3 * block; ++k) {
        ASSERT_EQ(out[size_t(2 * k)], pcm[size_t(2 * (10000 + k))]) << k;
    }
    EXPECT_TRUE(sndStreamClose(s));
}

TEST(Stream, MpegStreamPlaysItsFramesAsTheDecoderDecodesThem) {
    StreamEngine engine;
    ASSERT_TRUE(engine.ok());
    std::string path = mpegtest::encodedFile("sweep", "--resample 22.05 -b 64 -m s");
    ASSERT_FALSE(path.empty());
    std::vector<uint8_t> file = mpegtest::readFile(path);
    mpegtest::Decoded decoded = mpegtest::decodeOurs(file);
    ASSERT_EQ(decoded.rate, 22050);
    ASSERT_EQ(decoded.channels, 2);
    sndStream* s = openMemory(file, SND_LOOP_OFF | SND_MPEG_ACCURATE);
    ASSERT_NE(s, nullptr) << sndGetError();
    EXPECT_EQ(s->lengthFrames, decoded.samples.size() / 2);
    ASSERT_NE(sndStreamPlay(SND_FREE, s), -1);
    std::vector<int16_t> out = engine.run(2000, [&] { return !playing(s); });
    EXPECT_FALSE(playing(s));
    std::vector<int16_t> expected;
    for (float v : decoded.samples) {
        expected.push_back(int16_t(std::lrint(v)));
    }
    expectPlayed(out, expected);
    EXPECT_TRUE(sndStreamClose(s));
}

TEST(Stream, CompressedWavStreamEqualsTheWholeLoadAndSeeksInsideABlock) {
    StreamEngine engine;
    ASSERT_TRUE(engine.ok());
    const std::string& dir = mpegtest::scratchFolder();
    std::string source = dir + "/adpcm-source.wav", ima = dir + "/adpcm.wav";
    ASSERT_TRUE(run("sox -R -n -r 22050 -c 2 -b 16 " + source +
                    " synth 1.1 sine 250-2500 whitenoise vol -12dB") &&
                run("sox " + source + " -e ima-adpcm " + ima));
    std::vector<uint8_t> file = readAll(ima);
    sndSample* whole = sndSampleLoad(-1, file.data(), SND_LOAD_MEMORY, 0, int(file.size()));
    ASSERT_NE(whole, nullptr) << sndGetError();
    const auto* data = reinterpret_cast<const int16_t*>(whole->data);
    std::vector<int16_t> pcm(data, data + 2 * whole->length);

    sndStream* s = openMemory(file, SND_LOOP_OFF);
    ASSERT_NE(s, nullptr) << sndGetError();
    EXPECT_EQ(s->lengthFrames, whole->length);
    EXPECT_GT(s->decodeBufferSize, 0); // compressed data decodes through the decode buffer
    ASSERT_NE(sndStreamPlay(SND_FREE, s), -1);
    std::vector<int16_t> out = engine.run(400, [&] { return !playing(s); });
    EXPECT_FALSE(playing(s));
    expectPlayed(out, pcm);

    // A target inside a block: the block is decoded and the frames before the target dropped.
    ASSERT_NE(sndStreamPlay(SND_FREE, s), -1);
    ASSERT_TRUE(sndStreamSetPosition(s, 10007));
    out = engine.run(3, [] { return false; });
    for (int k = 64; k < 3 * block; ++k) {
        ASSERT_EQ(out[size_t(2 * k)], pcm[size_t(2 * (10007 + k))]) << k;
    }
    EXPECT_TRUE(sndStreamClose(s));
}

TEST(Stream, MpegSeekWithTheFrameTableLandsOnTheTarget) {
    StreamEngine engine;
    ASSERT_TRUE(engine.ok());
    std::string path = mpegtest::encodedFile("sweep", "--resample 22.05 -b 64 -m s");
    ASSERT_FALSE(path.empty());
    std::vector<uint8_t> file = mpegtest::readFile(path);
    mpegtest::Decoded decoded = mpegtest::decodeOurs(file);
    sndStream* s = openMemory(file, SND_LOOP_OFF | SND_MPEG_ACCURATE);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(sndStreamPlay(SND_FREE, s), -1);
    const int target = 30000;
    ASSERT_TRUE(sndStreamSetPosition(s, target));
    std::vector<int16_t> out = engine.run(4, [] { return false; });
    // Decoding starts two frames early (frame 50 for a target in frame 52). Those frames rebuild
    // the bit reservoir and the filter banks as far as they can, so from the frame after the
    // target's on the output is the continuous decode's, and the target's position is kept.
    const int exactFrom = 54 * 576 - target;
    for (int k = exactFrom; k < 4 * block; ++k) {
        for (int side = 0; side < 2; ++side) {
            ASSERT_EQ(out[size_t(2 * k + side)],
                      std::lrint(decoded.samples[size_t(2 * (target + k) + side)]))
                << k;
        }
    }
    EXPECT_EQ(sndStreamGetPosition(s), target + 4 * block);
    EXPECT_TRUE(sndStreamClose(s));
}

TEST(Stream, BadInputGivesAnErrorOrPlaysWhatIsThereNeverHangs) {
    StreamEngine engine;
    ASSERT_TRUE(engine.ok());
    const std::string& dir = mpegtest::scratchFolder();
    std::string wav3 = dir + "/three.wav", ogg3 = dir + "/three.ogg";
    ASSERT_TRUE(run("sox -R -n -r 22050 -c 3 -b 16 " + wav3 + " synth 0.3 sine 440") &&
                run("oggenc -Q -q 3 -o " + ogg3 + " " + wav3));
    std::vector<uint8_t> threeChannels = readAll(ogg3);
    sndSetError(SND_ERR_NONE);
    EXPECT_EQ(openMemory(threeChannels, 0), nullptr);
    EXPECT_EQ(sndGetError(), SND_ERR_FILE_FORMAT);

    std::vector<uint8_t> junk(5000);
    for (size_t i = 0; i < junk.size(); ++i) {
        junk[i] = uint8_t(i * 131 + 7);
    }
    EXPECT_EQ(openMemory(junk, 0), nullptr);
    EXPECT_EQ(sndGetError(), SND_ERR_FILE_FORMAT);

    std::string mp3 = mpegtest::encodedFile("noise", "--resample 22.05 -b 64 -m s");
    ASSERT_FALSE(mp3.empty());
    std::vector<uint8_t> mpeg = mpegtest::readFile(mp3);
    std::vector<uint8_t> wav = stereoWav(pseudoRandom(2 * 20000));
    std::vector<uint8_t> ogg = readAll(dir + "/stream.ogg");
    if (ogg.empty()) {
        ASSERT_TRUE(run("sox -R -n -r 22050 -c 2 -b 16 " + dir + "/bad.wav synth 1 sine 500") &&
                    run("oggenc -Q -q 3 -o " + dir + "/stream.ogg " + dir + "/bad.wav"));
        ogg = readAll(dir + "/stream.ogg");
    }
    for (const std::vector<uint8_t>* whole : {&wav, &ogg, &mpeg}) {
        for (double share : {0.9, 0.5, 0.1}) {
            SCOPED_TRACE(testing::Message() << "file " << (whole - &wav) << ", share " << share);
            std::vector<uint8_t> cut(whole->begin(),
                                     whole->begin() + std::ptrdiff_t(whole->size() * share));
            // Damage the middle as well.
            for (size_t i = cut.size() / 2; i < cut.size() / 2 + 64 && i < cut.size(); ++i) {
                cut[i] ^= 0x5A;
            }
            sndStream* s = openMemory(cut, SND_LOOP_OFF);
            if (s == nullptr) {
                int error = sndGetError();
                EXPECT_TRUE(error == SND_ERR_FILE_FORMAT || error == SND_ERR_FILE_DECODING)
                    << error;
                continue;
            }
            ASSERT_NE(sndStreamPlay(SND_FREE, s), -1);
            engine.run(1000, [&] { return !playing(s); });
            EXPECT_FALSE(playing(s));
            EXPECT_TRUE(sndStreamClose(s));
        }
    }
}

// ---- The threads ----

// The engine with the no-sound output in real time: a mixer thread following the clock, the
// stream thread and its locks.
class ThreadedEngine : public SoundEngineFixture {
public:
    ThreadedEngine() : SoundEngineFixture(22050, 8) {
        sndMpegInitTables();
        sndState->outputType = 0;
        sndNoSoundDriver.realTime = 1;
        sndState->mixer->lock = sndLockCreate();
        m_ok = sndMixerThreadStart() && sndStreamThreadStart();
    }
    ~ThreadedEngine() {
        sndLoadThreadStop();
        sndStreamThreadStop();
        sndSoftwareClose();
        sndState->outputType = 12;
    }
    bool ok() const { return SoundEngineFixture::ok() && m_ok; }

private:
    bool m_ok = false;
};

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

std::atomic<int> opened{0};
bool onOpened(sndStream*, void*, int, void*) {
    ++opened;
    return true;
}

TEST(StreamThreads, TheLoadQueueOpensInTheBackgroundAndTheStreamPlaysToItsEnd) {
    ThreadedEngine engine;
    ASSERT_TRUE(engine.ok());
    std::vector<int16_t> pcm = pseudoRandom(2 * 6000);
    std::vector<uint8_t> wav = stereoWav(pcm);
    opened = 0;
    Ended::count = 0;
    sndStream* s = openMemory(wav, SND_LOOP_OFF | SND_NONBLOCKING);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(sndState->loadThread, nullptr);
    EXPECT_TRUE(sndStreamSetPosition(s, 100) || sndStreamGetOpenState(s) != 0);
    sndStreamSetOpenCallback(s, onOpened);
    if (sndStreamGetOpenState(s) == 0) {
        EXPECT_EQ(sndStreamPlay(SND_FREE, s), -1); // not ready yet
    }
    ASSERT_TRUE(waitFor([] { return opened.load() == 1; }, 5000));
    EXPECT_EQ(sndStreamGetOpenState(s), 1);
    EXPECT_EQ(s->lengthFrames, 6000u);
    sndStreamSetEndCallback(s, Ended::callback, nullptr);
    ASSERT_NE(sndStreamPlay(SND_FREE, s), -1);
    // 6000 frames (0.27 s), then the countdown of the buffered rest: about a second in all.
    EXPECT_TRUE(waitFor([] { return Ended::count.load() == 1; }, 5000));
    EXPECT_TRUE(waitFor([&] { return !playing(s); }, 1000));
    // With nothing playing the stream thread waits for a play; this one wakes it again.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_NE(sndStreamPlay(SND_FREE, s), -1);
    EXPECT_TRUE(waitFor([] { return Ended::count.load() == 2; }, 5000));
    EXPECT_TRUE(waitFor([&] { return !playing(s); }, 1000));

    // A queued open of data no reader knows fails, and closing frees it.
    std::vector<uint8_t> junk(3000, 0x11);
    sndStream* bad = openMemory(junk, SND_NONBLOCKING);
    ASSERT_NE(bad, nullptr);
    ASSERT_TRUE(waitFor([&] { return sndStreamGetOpenState(bad) != 0; }, 5000));
    EXPECT_EQ(sndStreamGetOpenState(bad), -1);
    EXPECT_EQ(sndStreamPlay(SND_FREE, bad), -1);
    EXPECT_TRUE(sndStreamClose(bad));
    EXPECT_TRUE(sndStreamClose(s));
}

TEST(StreamThreads, StreamsStartStopSeekAndCloseFromAnotherThreadWhileTheServiceRuns) {
    ThreadedEngine engine;
    ASSERT_TRUE(engine.ok());
    std::vector<uint8_t> wav = stereoWav(pseudoRandom(2 * 30000));
    std::thread worker([&] {
        for (int i = 0; i < 20; ++i) {
            sndStream* s = openMemory(wav, (i % 2) ? SND_LOOP_NORMAL : SND_LOOP_OFF);
            ASSERT_NE(s, nullptr);
            sndStreamSetSyncCallback(
                s, [](sndStream*, void*, int, void*) { return true; }, nullptr);
            sndStreamAddSyncPoint(s, uint32_t(i * 100), "point");
            ASSERT_NE(sndStreamPlay(SND_FREE, s), -1);
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
            sndStreamSetPosition(s, 1000 + i * 500);
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
            if (i % 3 == 0) {
                sndStreamStop(s);
            }
            EXPECT_TRUE(sndStreamClose(s));
        }
    });
    worker.join();
}

} // namespace
