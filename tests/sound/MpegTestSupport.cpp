// Test inputs and reference decoding for the layer III decoder tests.
#include "tests/sound/MpegTestSupport.h"

#include "sound/mpeg_decoder.h"
#include "tests/support/TempFolder.h"

#include <mpg123.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

namespace mpegtest {

namespace {

// Runs a tool that makes a test input. A busy machine can make one start fail now and then (the
// suite runs many test processes at once), so a failed run is tried again before giving up.
bool run(const std::string& command) {
    // Only exit status 0 counts as success. Attempts follow each other without a pause, and each
    // failure is logged, so a tool that isn't installed prints three messages before the caller
    // gets false.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        int status = std::system((command + " >/dev/null 2>&1").c_str());
        if (status == 0) {
            return true;
        }
        std::fprintf(stderr, "attempt %d: status %d from %s\n", attempt, status, command.c_str());
    }
    return false;
}

// sox commands for the source signals: 4 seconds of 44.1 kHz stereo. sox dithers and makes
// noise from a random seed unless told to repeat itself (-R); a random input once gave a square
// wave whose decoded overshoot never passed the upper rail, so every run now encodes the same.
std::string signalCommand(const std::string& signal, const std::string& out) {
    std::string head = "sox -R -n -r 44100 -c 2 -b 16 '" + out + "' ";
    if (signal == "sweep") {
        // The -20 dBFS sweep, rising on the left and falling on the right.
        return head + "synth 4 sine 20-10000 sine 10000-20 vol -20dB";
    }
    if (signal == "noise") {
        return head + "synth 4 whitenoise vol -20dB";
    }
    // One burst of 0.005 s plus 0.245 s of padding lasts 0.25 s; repeat 15 adds fifteen more
    // copies, so 16 * 0.25 gives the same 4 seconds as the other signals.
    if (signal == "clicks") {
        // Short noise bursts in silence force short blocks.
        return head + "synth 0.005 whitenoise vol -10dB pad 0 0.245 repeat 15";
    }
    if (signal == "square") {
        return head + "synth 4 square 220 square 330";
    }
    return "";
}

} // namespace

const std::string& scratchFolder() {
    // The function-local static creates the folder on first use and keeps it for the rest of the
    // process, so paths cached by encodedFile stay usable across tests.
    static test_support::TempFolder scratch("fennimoor-mpeg");
    return scratch.path();
}

std::string encodedFile(const std::string& signal, const std::string& lameOptions) {
    static std::map<std::string, std::string> made;
    std::string key = signal + "|" + lameOptions;
    auto found = made.find(key);
    // Only successful encodes are cached, so a failed one is tried again on the next call.
    if (found != made.end()) {
        return found->second;
    }
    std::string wav = scratchFolder() + "/" + signal + ".wav";
    // The WAV depends on the signal alone, so encodes with different lame options share one file
    // and sox runs only when it isn't there yet.
    if (!std::ifstream(wav).good() && !run(signalCommand(signal, wav))) {
        return "";
    }
    // The map grows only after a successful encode, so each cached file keeps its own number, and
    // a failed encode's number is used again.
    std::string mp3 = scratchFolder() + "/" + std::to_string(made.size()) + ".mp3";
    // The -t option leaves out lame's info tag frame, which carries no part of the signal and
    // would blur the comparison of frame counts.
    if (!run("lame --quiet -t --noreplaygain " + lameOptions + " '" + wav + "' '" + mp3 + "'")) {
        return "";
    }
    made[key] = mp3;
    return mp3;
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

Decoded decodeOurs(const std::vector<uint8_t>& data) {
    return decodeOurs(data, nullptr, nullptr);
}

Decoded decodeOurs(const std::vector<uint8_t>& data, void (*onFrame)(const sndMpegDecoder&, void*),
                   void* context) {
    sndMpegInitTables();
    Decoded result;
    // One decoder serves the whole stream, because layer III frames depend on earlier ones through
    // the bit reservoir and the block overlap.
    auto decoder = std::make_unique<sndMpegDecoder>();
    sndMpegResetDecoder(decoder.get());
    // Room for the largest layer III frame: 1152 samples for each of two channels.
    std::vector<int16_t> pcm(1152 * 2);
    size_t pos = 0;
    while (pos + 4 <= data.size()) {
        int rate = 0, channels = 0, size = 0;
        // Without a valid header the scan moves on by one byte, which is how junk before or
        // between frames is passed over.
        if (!sndMpegDecodeHeader(decoder.get(), &data[pos], &rate, &channels, &size)) {
            ++pos;
            continue;
        }
        // The size excludes the four header bytes. A last frame that is cut short ends the loop
        // before it is decoded or counted.
        if (pos + 4 + size > data.size()) {
            break;
        }
        int bytes = 0;
        if (sndMpegDecodeFrame(decoder.get(), &data[pos], pcm.data(), &bytes) == 1) {
            ++result.frames;
            result.rate = rate;
            result.channels = channels;
            for (int i = 0; i < bytes / 2; ++i) {
                result.samples.push_back(pcm[i]);
            }
            // The callback runs before the next frame is decoded, so it sees the side information
            // of the frame just counted.
            if (onFrame) {
                onFrame(*decoder, context);
            }
        }
        pos += 4 + size;
    }
    return result;
}

Decoded decodeReference(const std::string& path) {
    Decoded result;
    mpg123_init();
    int error = 0;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (!handle) {
        return result;
    }
    // Gapless mode would trim encoder delay and padding, and the sample counts and alignment would
    // no longer match decodeOurs.
    mpg123_param(handle, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    // Float output keeps fractions and overshoot beyond full scale, which 16-bit output would
    // round and clip.
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_FLOAT, 0.0);
    mpg123_format_none(handle);
    for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L}) {
        mpg123_format(handle, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    }
    if (mpg123_open(handle, path.c_str()) != MPG123_OK) {
        mpg123_delete(handle);
        return result;
    }
    for (;;) {
        off_t number = 0;
        unsigned char* audio = nullptr;
        size_t bytes = 0;
        int status = mpg123_decode_frame(handle, &number, &audio, &bytes);
        // This status announces a format and brings no audio, so the loop reads the format and
        // asks again.
        if (status == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(handle, &rate, &channels, &encoding);
            result.rate = int(rate);
            result.channels = channels;
            continue;
        }
        if (status != MPG123_OK) {
            break;
        }
        if (bytes > 0) {
            ++result.frames;
            const float* f = reinterpret_cast<const float*>(audio);
            for (size_t i = 0; i < bytes / sizeof(float); ++i) {
                // Scaled to 16-bit units but not clipped: 1.1 becomes about 36044, which lets the
                // tests recognise overshoot.
                result.samples.push_back(f[i] * 32767.0f);
            }
        }
    }
    mpg123_close(handle);
    mpg123_delete(handle);
    return result;
}

Difference compare(const Decoded& ours, const Decoded& reference) {
    Difference d;
    int channels = std::max(1, ours.channels);
    long frames = long(std::min(ours.samples.size(), reference.samples.size())) / channels;
    const int kRange = 1152;
    // Leaves kRange frames free on both sides for the lag search. With 10000 frames the window is
    // 7696 and starts at 1152, so the furthest index read is 8847 + 1152 = 9999.
    long window = std::min<long>(16384, frames - 2 * kRange);
    if (window > 0) {
        long start = std::max<long>(kRange, (frames - window) / 2);
        double best = -1.0;
        for (int lag = -kRange; lag <= kRange; ++lag) {
            double sum = 0.0;
            for (long i = start; i < start + window; ++i) {
                // Correlates the first channel only; the lag with the largest sum aligns the two
                // outputs.
                sum += double(ours.samples[i * channels]) * reference.samples[(i + lag) * channels];
            }
            if (sum > best) {
                best = sum;
                d.lag = lag;
            }
        }
    }
    double squares = 0.0;
    double power = 0.0;
    long counted = 0;
    for (long i = 0; i < frames; ++i) {
        long j = i + d.lag;
        if (j < 0 || j >= frames) {
            continue;
        }
        for (int ch = 0; ch < channels; ++ch) {
            float r = reference.samples[j * channels + ch];
            // Reference samples beyond full scale are left out of error and level alike, since
            // 16-bit output cannot reach them.
            if (std::fabs(r) > 32767.0f) {
                continue;
            }
            double e = double(ours.samples[i * channels + ch]) - r;
            power += double(r) * r;
            squares += e * e;
            d.maximum = std::max(d.maximum, std::fabs(e));
            ++counted;
        }
    }
    // Rounding to 16 bits alone gives an rms error near 0.29, so limits on this value can't go
    // much lower.
    d.rms = counted ? std::sqrt(squares / counted) : 0.0;
    d.level = counted ? std::sqrt(power / counted) : 0.0;
    return d;
}

} // namespace mpegtest
