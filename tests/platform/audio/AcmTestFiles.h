// Helpers of the audio compression tests: a scratch folder, sox and ffmpeg runs, and the format
// record and data of a WAV file read with a plain chunk walk.
#pragma once

#include "platform/audio/acm.h"

#include <cstdint>
#include <string>
#include <vector>

namespace acmtest {

// The temporary folder of this test process, removed at exit.
const std::string& scratchFolder();
// Runs a shell command quietly; true when it succeeded.
bool run(const std::string& command);
std::vector<uint8_t> readFile(const std::string& path);

struct WaveFile {
    std::vector<uint8_t> format; // the "fmt " chunk's bytes, at least 18 (zero-filled)
    std::vector<uint8_t> data;
    const WAVEFORMATEX* header() const {
        return reinterpret_cast<const WAVEFORMATEX*>(format.data());
    }
};
bool readWave(const std::string& path, WaveFile* wave);

// Decodes a whole data block through the converter calls as a reader does: suggest, open, size,
// one conversion. Empty with ok == false when a call failed.
struct Converted {
    bool ok = false;
    WAVEFORMATEX output{};
    DWORD sizeAnswer = 0;
    std::vector<int16_t> samples;
};
Converted convertWhole(const WaveFile& wave);

std::vector<int16_t> readRaw16(const std::string& path);

} // namespace acmtest
