// Decoding speed of the layer III decoder against libmpg123 decoding to float (its default,
// vectorised decoder and its portable C one) on the same 60 s clips, made at start-up with sox and
// lame: 44.1 kHz stereo at 128 kbit/s, and 22.05 kHz mono at 64 kbit/s (the game's own rate).
#include "sound/mpeg_decoder.h"

#include <benchmark/benchmark.h>
#include <mpg123.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// One clip: how sox makes the signal and lame encodes it, and what decodes from it.
struct Clip {
    const char* soxFormat;
    const char* lameOptions;
    long rate;
    int channels;
    // Stays empty until input() has made the clip, and empty also stands for a failed attempt, so
    // the next caller tries again.
    std::vector<uint8_t> bytes;
};

Clip stereo44k = {"-r 44100 -c 2", "-b 128 -m j", 44100, 2, {}};
Clip mono22k = {"-r 22050 -c 1", "--resample 22.05 -b 64 -m m", 22050, 1, {}};

// The encoded bytes are kept in the clip, so sox and lame run once and every decoder compared on
// that clip reads the same data. The reference stays valid because the clips are globals. An empty
// result means that the folder, sox or lame failed, and callers skip their benchmark.
const std::vector<uint8_t>& input(Clip* clip) {
    if (!clip->bytes.empty()) {
        return clip->bytes;
    }
    // mkdtemp writes the folder's real name over the X's, so this has to be a writable array.
    char folder[] = "/tmp/fennimoor-mpeg-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        return clip->bytes;
    }
    std::string dir = folder;
    std::string command = std::string("sox -n ") + clip->soxFormat + " -b 16 '" + dir +
                          "/in.wav' synth 60 sine 20-10000 pinknoise vol -12dB >/dev/null 2>&1"
                          " && lame --quiet -t " +
                          clip->lameOptions + " '" + dir + "/in.wav' '" + dir +
                          "/in.mp3' >/dev/null 2>&1";
    if (std::system(command.c_str()) == 0) {
        std::ifstream in(dir + "/in.mp3", std::ios::binary);
        clip->bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Runs whether or not the encoding worked. The bytes are already in memory, so a folder that
    // stays behind only earns a message.
    std::string clean = "rm -rf '" + dir + "'";
    if (std::system(clean.c_str()) != 0) {
        std::fprintf(stderr, "could not remove %s\n", dir.c_str());
    }
    return clip->bytes;
}

void oursDecode(benchmark::State& state, Clip* clip) {
    const std::vector<uint8_t>& data = input(clip);
    if (data.empty()) {
        state.SkipWithError("no input (sox and lame needed)");
        return;
    }
    sndMpegInitTables();
    auto decoder = std::make_unique<sndMpegDecoder>();
    // The largest layer III frame: 1152 samples for each of two channels.
    std::vector<int16_t> pcm(2304);
    long samples = 0;
    for (auto _ : state) {
        // Each pass starts at the head of the clip again, so nothing kept from the last frame of
        // the pass before may leak into the first one.
        sndMpegResetDecoder(decoder.get());
        size_t pos = 0;
        while (pos + 4 <= data.size()) {
            int size = 0;
            // Where no header is recognised the search moves on by one byte. The size excludes the
            // four header bytes, hence the 4 + size in the steps below.
            if (!sndMpegDecodeHeader(decoder.get(), &data[pos], nullptr, nullptr, &size)) {
                ++pos;
                continue;
            }
            // A last frame that is cut short ends the pass; decoding it would read past the
            // buffer.
            if (pos + 4 + size > data.size()) {
                break;
            }
            int bytes = 0;
            sndMpegDecodeFrame(decoder.get(), &data[pos], pcm.data(), &bytes);
            // 16-bit output, counted per channel: a full stereo frame of 4608 bytes gives 4608 / 4
            // = 1152 samples.
            samples += bytes / (2 * clip->channels);
            pos += 4 + size;
        }
        benchmark::DoNotOptimize(pcm.data());
    }
    // The samples of all iterations become seconds of audio, and kIsRate divides them by the
    // measured time: 60 s decoded in 0.1 s reports 600.
    state.counters["audio_s_per_s"] =
        benchmark::Counter(double(samples) / double(clip->rate), benchmark::Counter::kIsRate);
}

// Opens a new handle in each iteration, so set-up is part of the measured time. A null decoderName
// leaves the choice of decoder to libmpg123.
void referenceDecode(benchmark::State& state, Clip* clip, const char* decoderName) {
    const std::vector<uint8_t>& data = input(clip);
    if (data.empty()) {
        state.SkipWithError("no input (sox and lame needed)");
        return;
    }
    mpg123_init();
    long samples = 0;
    for (auto _ : state) {
        int error = 0;
        mpg123_handle* handle = mpg123_new(decoderName, &error);
        mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_FLOAT, 0.0);
        // Without gapless trimming the encoder's padding is decoded and counted too, as it is in
        // oursDecode.
        mpg123_param(handle, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
        // Clears the accepted formats so that just the clip's own rate and channel count, in
        // float, remain.
        mpg123_format_none(handle);
        mpg123_format(handle, clip->rate, clip->channels == 2 ? MPG123_STEREO : MPG123_MONO,
                      MPG123_ENC_FLOAT_32);
        mpg123_open_feed(handle);
        mpg123_feed(handle, data.data(), data.size());
        for (;;) {
            off_t number = 0;
            unsigned char* audio = nullptr;
            size_t bytes = 0;
            int status = mpg123_decode_frame(handle, &number, &audio, &bytes);
            // The format is announced before the first audio and brings no samples, so the loop
            // asks again. The whole clip was fed at once, so running out of input also ends the
            // loop below.
            if (status == MPG123_NEW_FORMAT) {
                continue;
            }
            if (status != MPG123_OK) {
                break;
            }
            samples += long(bytes / (4 * clip->channels));
            benchmark::DoNotOptimize(audio);
        }
        mpg123_delete(handle);
    }
    state.counters["audio_s_per_s"] =
        benchmark::Counter(double(samples) / double(clip->rate), benchmark::Counter::kIsRate);
}

void referenceDefault(benchmark::State& state, Clip* clip) {
    referenceDecode(state, clip, nullptr);
}

void referencePortableC(benchmark::State& state, Clip* clip) {
    referenceDecode(state, clip, "generic");
}

} // namespace

// Side by side per clip: the goal is at most 1.5 times libmpg123's default decoder on both.
BENCHMARK_CAPTURE(oursDecode, stereo44k, &stereo44k)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(referenceDefault, stereo44k, &stereo44k)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(referencePortableC, stereo44k, &stereo44k)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(oursDecode, mono22k, &mono22k)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(referenceDefault, mono22k, &mono22k)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(referencePortableC, mono22k, &mono22k)->Unit(benchmark::kMillisecond);
