// Onset, pitch and level measures.
#include "tools/soundgen/Measure.h"

#include <algorithm>
#include <cmath>

namespace soundgen {

// Takes onsets, pitch and levels from 16-bit samples, scanning the frames once per call and
// keeping no state between calls. The onset scan counts quiet frames and reports a loud one only
// when that count has reached the gap. Pitch and the two level measures cut the range at the last
// sample, so an end past the data is allowed. The period function works from a note number alone,
// and its result is what s3mRate expects.
std::vector<size_t> Measure::onsets(const std::vector<int16_t>& samples, double threshold,
                                    size_t gap) {
    std::vector<size_t> out;
    const int limit = static_cast<int>(threshold * 32768);
    // Starting with a full gap lets a sound on frame 0 count as an onset.
    size_t quiet = gap;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(int(samples[i])) > limit) {
            if (quiet >= gap) {
                out.push_back(i);
            }
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return out;
}

double Measure::pitch(const std::vector<int16_t>& samples, size_t from, size_t to, int rate) {
    to = std::min(to, samples.size());
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i) {
        int a = samples[i - 1], b = samples[i];
        if (a < 0 && b >= 0) {
            // The crossing lies on the straight line between the frames: -100 at frame 10 and 300
            // at frame 11 give 10 + 100/400 = 10.25.
            double at = double(i - 1) + double(-a) / double(b - a);
            if (first < 0) {
                first = at;
            }
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2 || last <= first) {
        return 0.0;
    }
    // N crossings enclose N - 1 cycles: 3 crossings over 200 frames at 22050 give 2 * 22050 / 200
    // = 220.5 Hz.
    return (crossings - 1) * double(rate) / (last - first);
}

double Measure::peakDb(const std::vector<int16_t>& samples, size_t from, size_t to) {
    to = std::min(to, samples.size());
    int best = 0;
    for (size_t i = from; i < to; ++i) {
        best = std::max(best, std::abs(int(samples[i])));
    }
    return best > 0 ? 20 * std::log10(best / 32768.0) : -200.0;
}

double Measure::levelDb(const std::vector<int16_t>& samples, size_t from, size_t to) {
    to = std::min(to, samples.size());
    if (to <= from) {
        return -200.0;
    }
    double e = 0;
    for (size_t i = from; i < to; ++i) {
        e += double(samples[i]) * samples[i];
    }
    e /= double(to - from);
    return e > 0 ? 10 * std::log10(e / (32768.0 * 32768.0)) : -200.0;
}

double Measure::s3mPeriod(int note, int baseRate) {
    static const int base[12] = {1712, 1616, 1524, 1440, 1356, 1280,
                                 1208, 1140, 1076, 1016, 960,  906};
    // The reference tracker's table rounds four entries differently from the shift.
    int period = (base[note % 12] * 16) >> (note / 12);
    // Note 88 shows the difference: 1356 * 16 >> 7 truncates 169.5 to 169, where the table has
    // 170.
    switch (note) {
    case 88:
        period = 170;
        break;
    case 91:
        period = 143;
        break;
    case 92:
        period = 135;
        break;
    case 100:
        period = 85;
        break;
    default:
        break;
    }
    return double(period) * 8363.0 / baseRate;
}

} // namespace soundgen
