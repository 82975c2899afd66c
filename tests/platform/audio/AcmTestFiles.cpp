// Helpers of the audio compression tests.
#include "tests/platform/audio/AcmTestFiles.h"

#include "tests/support/TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace acmtest {

namespace {

uint32_t read32(const uint8_t* p) {
    // Reads low byte first whatever the alignment or host order. The casts come before the shifts
    // so that a high top byte does not run into the sign bit of int.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

} // namespace

const std::string& scratchFolder() {
    // The folder is made on the first call and lives until the program ends. Callers share it, so
    // their file names must differ.
    static test_support::TempFolder scratch("fennimoor-acm");
    return scratch.path();
}

bool run(const std::string& command) {
    // The string goes to the shell as it is, so any quoting is the caller's task. A program that
    // is not installed gives a non-zero status and thus false, like one that fails.
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, the same as an empty file.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool readWave(const std::string& path, WaveFile* wave) {
    const std::vector<uint8_t> file = readFile(path);
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0) {
        return false;
    }
    size_t at = 12;
    bool haveFormat = false, haveData = false;
    while (at + 8 <= file.size()) {
        const uint32_t size = read32(&file[at + 4]);
        const size_t body = at + 8;
        // A declared size may exceed what the file holds, so the copy is cut at the file's end.
        // The loop condition keeps body within the file, so the subtraction cannot wrap.
        const size_t available = std::min<size_t>(size, file.size() - body);
        if (std::memcmp(&file[at], "fmt ", 4) == 0) {
            wave->format.assign(file.begin() + long(body), file.begin() + long(body + available));
            // A plain PCM format chunk may have 16 bytes and lack cbSize. Padding to 18 makes the
            // record readable as WAVEFORMATEX with cbSize 0.
            if (wave->format.size() < 18) {
                wave->format.resize(18, 0);
            }
            haveFormat = true;
        } else if (std::memcmp(&file[at], "data", 4) == 0 && !haveData) {
            wave->data.assign(file.begin() + long(body), file.begin() + long(body + available));
            haveData = true;
        }
        // RIFF chunks start at even offsets, so an odd size is followed by a pad byte: a body at
        // 20 with 5 bytes puts the next chunk at 26.
        at = body + size + (size & 1);
    }
    return haveFormat && haveData;
}

Converted convertWhole(const WaveFile& wave) {
    Converted result;
    // The calls take non-const pointers, hence the cast here and the copy of the data below.
    WAVEFORMATEX* source = const_cast<WAVEFORMATEX*>(wave.header());
    result.output.wFormatTag = WAVE_FORMAT_PCM;
    if (acmFormatSuggest(nullptr, source, &result.output, sizeof(WAVEFORMATEX),
                         ACM_FORMATSUGGESTF_WFORMATTAG) != MMSYSERR_NOERROR) {
        return result;
    }
    HACMSTREAM stream = nullptr;
    if (acmStreamOpen(&stream, nullptr, source, &result.output, nullptr, 0, 0,
                      ACM_STREAMOPENF_NONREALTIME) != MMSYSERR_NOERROR) {
        return result;
    }
    std::vector<uint8_t> data = wave.data;
    if (acmStreamSize(stream, DWORD(data.size()), &result.sizeAnswer, ACM_STREAMSIZEF_SOURCE) !=
        MMSYSERR_NOERROR) {
        acmStreamClose(stream, 0);
        return result;
    }
    result.samples.resize(result.sizeAnswer / 2);
    ACMSTREAMHEADER header{};
    header.cbStruct = sizeof(header);
    header.pbSrc = data.data();
    header.cbSrcLength = DWORD(data.size());
    header.pbDst = reinterpret_cast<LPBYTE>(result.samples.data());
    header.cbDstLength = result.sizeAnswer;
    // The chain stops at the first failure, but the stream is closed either way.
    bool converted = acmStreamPrepareHeader(stream, &header, 0) == MMSYSERR_NOERROR &&
                     acmStreamConvert(stream, &header, 0) == MMSYSERR_NOERROR &&
                     acmStreamUnprepareHeader(stream, &header, 0) == MMSYSERR_NOERROR;
    acmStreamClose(stream, 0);
    // The header started zeroed, so if no conversion ran this leaves no samples.
    result.samples.resize(header.cbDstLengthUsed / 2);
    result.ok = converted && header.cbDstLengthUsed == result.sizeAnswer;
    return result;
}

std::vector<int16_t> readRaw16(const std::string& path) {
    // A missing file yields no samples, and an odd last byte is dropped by the halving. The bytes
    // 0x34 0x12 give 0x1234, or 4660.
    std::vector<uint8_t> bytes = readFile(path);
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = int16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    return samples;
}

} // namespace acmtest
