// Test inputs and reference decoding for the layer III decoder tests: signals made with sox,
// encoded with lame into a temporary folder, decoded by our decoder and by libmpg123.
#pragma once

#include "sound/mpeg_decoder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mpegtest {

struct Decoded {
    int frames = 0;
    int channels = 0;
    int rate = 0;
    std::vector<float> samples; // interleaved, in 16-bit units (full scale 32767)
};

struct Difference {
    int lag = 0;
    double rms = 0.0;
    double maximum = 0.0;
    double level = 0.0; // RMS of the reference, so a silent comparison cannot pass
};

// The temporary folder of this test process, removed at exit.
const std::string& scratchFolder();
// A generated signal ("sweep", "noise", "clicks", "square") encoded with the given lame options;
// made once per process. Empty on failure.
std::string encodedFile(const std::string& signal, const std::string& lameOptions);
std::vector<uint8_t> readFile(const std::string& path);

// Splits the data into frames as a reader would and decodes each with a fresh decoder.
Decoded decodeOurs(const std::vector<uint8_t>& data);
// Calls back after each decoded frame with the decoder's state, for coverage counts.
Decoded decodeOurs(const std::vector<uint8_t>& data, void (*onFrame)(const sndMpegDecoder&, void*),
                   void* context);
Decoded decodeReference(const std::string& path);

// Aligns by cross-correlation (within one frame either way) and measures the difference of the
// aligned samples, leaving out samples where the reference goes past full scale.
Difference compare(const Decoded& ours, const Decoded& reference);

} // namespace mpegtest
