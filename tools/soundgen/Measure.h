// Measures taken from a rendered sound without listening: where notes start, the pitch and the
// level over a stretch. Tests compare players with them (notes start on the same tick, pitch
// within a fraction of a percent, level within half a decibel), not sample by sample.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace soundgen {

class Measure {
public:
    // Frames where sound starts after at least `gap` frames below the threshold (a fraction of
    // full scale).
    static std::vector<size_t> onsets(const std::vector<int16_t>& samples, double threshold = 0.02,
                                      size_t gap = 64);
    // Frequency from the rising zero crossings in [from, to), interpolated between frames;
    // 0 when fewer than two crossings fall inside.
    static double pitch(const std::vector<int16_t>& samples, size_t from, size_t to, int rate);
    // Peak level in dB below full scale (for a steady tone, its amplitude whatever part of a
    // cycle the stretch covers); -200 for silence.
    static double peakDb(const std::vector<int16_t>& samples, size_t from, size_t to);
    // RMS level in dB below full scale; -200 for silence.
    static double levelDb(const std::vector<int16_t>& samples, size_t from, size_t to);
    // The period of a note (octave x 12 + semitone) as S3M players compute it, for a sample
    // whose C-4 plays at `baseRate` frames per second.
    static double s3mPeriod(int note, int baseRate);
    // Frames per second a period plays at: 14317056 / period.
    static double s3mRate(double period) { return 14317056.0 / period; }
};

} // namespace soundgen
