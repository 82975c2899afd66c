// RIFF WAVE files of 16-bit PCM: the writer the generator stores its effects with, and a reader
// the tests use to look at ours and at what other players render.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soundgen {

struct WavData {
    int rate = 0;
    int channels = 0;
    // Interleaved frames.
    std::vector<int16_t> samples;

    size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
};

// "RIFF", "fmt " (format tag 1, 16 bits) and "data", nothing else.
std::vector<uint8_t> wavBytes(const std::vector<int16_t>& samples, int rate, int channels = 1);

// Reads 16-bit PCM (plain or extensible format) and skips every other chunk; false with a reason
// when the bytes are not such a file.
bool readWav(const std::vector<uint8_t>& bytes, WavData& out, std::string* reason = nullptr);

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
bool readFile(const std::string& path, std::vector<uint8_t>& bytes);

} // namespace soundgen
