// Oscillators, noise, envelopes, filters and mixing of the sound generator.
#include "tools/soundgen/Synth.h"

#include <algorithm>
#include <cmath>

namespace soundgen {

namespace {

// Makes and shapes mono float signals. Generators such as oscillator and pinkNoise return a new
// Signal, while envelopes, filters, fades and level changes rewrite the one they are given. Times
// become sample positions through the rate argument, so one sound needs the same rate in every
// call. Both Biquad and the swept filters take their coefficients from cookbook. Removing the mean
// can change the peak, so removeDc belongs before normalisePeak, and toPcm16 comes last because it
// rounds and clips.
constexpr double kPi = 3.14159265358979323846;

// Residual of a band-limited step at phase t (0..1) for a phase increment dt.
double polyBlep(double t, double dt) {
    // Just after the step the residual runs from -1 up to 0, and just before it from 0 up to 1.
    // With dt = 0.1, t = 0.05 gives -0.25 and t = 0.95 gives 0.25. A dt of 0 matches neither
    // branch, so nothing is divided by zero.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

} // namespace

size_t framesFor(double seconds, int rate) {
    // Negative durations count as empty, since a negative value cast to size_t would not be a
    // usable length.
    if (seconds <= 0) {
        return 0;
    }
    return static_cast<size_t>(std::llround(seconds * rate));
}

double dbToGain(double db) {
    return std::pow(10.0, db / 20.0);
}

// Xorshift maps zero to zero for ever, so a zero state must never get in.
Random::Random(uint32_t seed) : m_state(seed ? seed : 0x9E3779B9u) {}

uint32_t Random::next() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return m_state;
}

float Random::white() {
    // The top 24 bits fit a float exactly. Dividing by 2^23 gives 0 up to just under 2, and
    // subtracting 1 centres that on zero.
    return static_cast<float>(next() >> 8) / 8388608.0f - 1.0f;
}

double Random::unit() {
    return static_cast<double>(next() >> 8) / 16777216.0;
}

double Sweep::at(double u) const {
    u = std::clamp(u, 0.0, 1.0);
    // The ratio form needs both ends above zero; otherwise the sweep falls back to linear. From
    // 100 to 400, the midpoint is 200 exponentially and 250 linearly.
    if (exponential && from > 0 && to > 0) {
        return from * std::pow(to / from, u);
    }
    return from + (to - from) * u;
}

Signal oscillator(Wave wave, double seconds, Sweep frequency, int rate, double startPhase) {
    size_t n = framesFor(seconds, rate);
    Signal out(n);
    // Wraps any start into 0..1, negative ones included: -0.25 becomes 0.75.
    double phase = startPhase - std::floor(startPhase);
    for (size_t i = 0; i < n; ++i) {
        // Dividing by n - 1 makes the last sample land exactly on the sweep's end; a single sample
        // uses the start.
        double f = frequency.at(n > 1 ? static_cast<double>(i) / (n - 1) : 0.0);
        // The phase step is in cycles per sample. The limit of 0.5 is half the sample rate, the
        // highest frequency the rate can carry.
        double dt = std::clamp(f / rate, 0.0, 0.5);
        double v = 0.0;
        switch (wave) {
        case Wave::Sine:
            v = std::sin(2.0 * kPi * phase);
            break;
        case Wave::Square:
            // The square has two steps per cycle: the rising one at phase 0 is corrected with
            // plus, the falling one at 0.5 with minus. Exactly on either step the result is 0,
            // halfway between the levels.
            v = (phase < 0.5 ? 1.0 : -1.0) + polyBlep(phase, dt) -
                polyBlep(std::fmod(phase + 0.5, 1.0), dt);
            break;
        case Wave::Saw:
            v = 2.0 * phase - 1.0 - polyBlep(phase, dt);
            break;
        case Wave::Triangle:
            // Its harmonics fall off fast enough to need no correction at the corners.
            v = 1.0 - 4.0 * std::fabs(std::fmod(phase + 0.25, 1.0) - 0.5);
            break;
        }
        out[i] = static_cast<float>(v);
        // Phase is accumulated instead of computed from time, so a changing frequency bends the
        // wave without jumps.
        phase += dt;
        phase -= std::floor(phase);
    }
    return out;
}

Signal whiteNoise(double seconds, uint32_t seed, int rate) {
    Random random(seed);
    Signal out(framesFor(seconds, rate));
    for (float& v : out) {
        v = random.white();
    }
    return out;
}

Signal pinkNoise(double seconds, uint32_t seed, int rate) {
    // A sum of one-pole filtered white noise bands (an economy form of the usual pinking filter).
    Random random(seed);
    Signal out(framesFor(seconds, rate));
    double b0 = 0, b1 = 0, b2 = 0;
    for (float& v : out) {
        double w = random.white();
        // All three filters are fed the same white sample. The closer the feedback factor is to 1,
        // the slower the filter and the lower the band it adds; the unfiltered share of w fills in
        // the top.
        b0 = 0.99765 * b0 + w * 0.0990460;
        b1 = 0.96300 * b1 + w * 0.2965164;
        b2 = 0.57000 * b2 + w * 1.0526913;
        v = static_cast<float>((b0 + b1 + b2 + w * 0.1848) * 0.25);
    }
    return out;
}

Signal silence(double seconds, int rate) {
    return Signal(framesFor(seconds, rate), 0.0f);
}

// Works within the signal's existing length, so the signal must last at least hold + release for
// the release to be heard in full. Zero attack or decay skips that stage without dividing by it.
void applyAdsr(Signal& signal, const Adsr& envelope, double hold, int rate) {
    for (size_t i = 0; i < signal.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        double level;
        if (t < envelope.attack) {
            level = t / envelope.attack;
        } else if (t < envelope.attack + envelope.decay) {
            double u = (t - envelope.attack) / envelope.decay;
            level = 1.0 + (envelope.sustain - 1.0) * u;
        } else {
            level = envelope.sustain;
        }
        if (t >= hold) {
            // A gate shorter than the attack releases from the level reached by then: attack 0.1
            // and hold 0.05 start the release at 0.5.
            double held = hold < envelope.attack ? hold / envelope.attack : envelope.sustain;
            double u = envelope.release > 0 ? (t - hold) / envelope.release : 1.0;
            level = u >= 1.0 ? 0.0 : held * (1.0 - u);
        }
        signal[i] *= static_cast<float>(level);
    }
}

void applyDecay(Signal& signal, double attack, double timeConstant, int rate) {
    for (size_t i = 0; i < signal.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        // The decay is timed from the end of the attack, where both branches meet at 1. One time
        // constant later the level is about 0.37.
        double level = t < attack ? t / attack : std::exp(-(t - attack) / timeConstant);
        signal[i] *= static_cast<float>(level);
    }
}

void applyFades(Signal& signal, double fadeIn, double fadeOut, int rate) {
    size_t n = signal.size();
    // Each fade is cut to the signal's length. If the two overlap, their gains multiply.
    size_t in = std::min(n, framesFor(fadeIn, rate));
    size_t out = std::min(n, framesFor(fadeOut, rate));
    for (size_t i = 0; i < in; ++i) {
        signal[i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / in));
    }
    for (size_t i = 0; i < out; ++i) {
        // Counts back from the end, so the last sample gets gain 0, mirroring the first sample of
        // the fade-in.
        signal[n - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / out));
    }
}

namespace {

struct Coefficients {
    double b0, b1, b2, a1, a2;
};

Coefficients cookbook(int kind, double frequency, double q, int rate) {
    // Keeps the frequency above zero and below half the rate, where these formulas hold; at 22050
    // Hz the top is 10804.5 Hz. The floor on q avoids a division by zero.
    double w = 2.0 * kPi * std::clamp(frequency, 1.0, rate * 0.49) / rate;
    double alpha = std::sin(w) / (2.0 * std::max(q, 0.05));
    double c = std::cos(w);
    double a0 = 1.0 + alpha;
    Coefficients k{};
    switch (kind) {
    case 0: // low-pass
        k = {(1 - c) / 2, 1 - c, (1 - c) / 2, -2 * c, 1 - alpha};
        break;
    case 1: // high-pass
        k = {(1 + c) / 2, -(1 + c), (1 + c) / 2, -2 * c, 1 - alpha};
        break;
    default: // band-pass, 0 dB peak
        k = {alpha, 0, -alpha, -2 * c, 1 - alpha};
        break;
    }
    // Dividing by a0 lets the filter loops leave out that coefficient.
    return {k.b0 / a0, k.b1 / a0, k.b2 / a0, k.a1 / a0, k.a2 / a0};
}

void sweptFilter(Signal& signal, int kind, Sweep centre, double q, int rate) {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    size_t n = signal.size();
    for (size_t i = 0; i < n; ++i) {
        // Coefficients are recomputed for every sample while the history carries over, so the
        // filter moves without restarting.
        Coefficients k = cookbook(kind, centre.at(n > 1 ? double(i) / (n - 1) : 0.0), q, rate);
        double x = signal[i];
        double y = k.b0 * x + k.b1 * x1 + k.b2 * x2 - k.a1 * y1 - k.a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        signal[i] = static_cast<float>(y);
    }
}

} // namespace

Biquad Biquad::lowPass(double frequency, double q, int rate) {
    Coefficients k = cookbook(0, frequency, q, rate);
    Biquad b;
    b.m_b0 = k.b0, b.m_b1 = k.b1, b.m_b2 = k.b2, b.m_a1 = k.a1, b.m_a2 = k.a2;
    return b;
}

Biquad Biquad::highPass(double frequency, double q, int rate) {
    Coefficients k = cookbook(1, frequency, q, rate);
    Biquad b;
    b.m_b0 = k.b0, b.m_b1 = k.b1, b.m_b2 = k.b2, b.m_a1 = k.a1, b.m_a2 = k.a2;
    return b;
}

Biquad Biquad::bandPass(double frequency, double q, int rate) {
    Coefficients k = cookbook(2, frequency, q, rate);
    Biquad b;
    b.m_b0 = k.b0, b.m_b1 = k.b1, b.m_b2 = k.b2, b.m_a1 = k.a1, b.m_a2 = k.a2;
    return b;
}

// The history stays in the object, so a signal can be fed in pieces; use a fresh Biquad for an
// unrelated signal.
float Biquad::process(float x) {
    double y = m_b0 * x + m_b1 * m_x1 + m_b2 * m_x2 - m_a1 * m_y1 - m_a2 * m_y2;
    m_x2 = m_x1;
    m_x1 = x;
    m_y2 = m_y1;
    m_y1 = y;
    return static_cast<float>(y);
}

void Biquad::run(Signal& signal) {
    for (float& v : signal) {
        v = process(v);
    }
}

void sweptBandPass(Signal& signal, Sweep centre, double q, int rate) {
    sweptFilter(signal, 2, centre, q, rate);
}

void sweptLowPass(Signal& signal, Sweep corner, double q, int rate) {
    sweptFilter(signal, 0, corner, q, rate);
}

void mixAt(Signal& into, const Signal& part, double atSeconds, double gain, int rate) {
    // A negative time mixes from frame 0. At 0.5 s and 22050 Hz a 100-frame part starts at 11025,
    // and the target grows to 11125 if shorter.
    size_t start = framesFor(atSeconds, rate);
    if (into.size() < start + part.size()) {
        into.resize(start + part.size(), 0.0f);
    }
    for (size_t i = 0; i < part.size(); ++i) {
        into[start + i] += static_cast<float>(part[i] * gain);
    }
}

void scale(Signal& signal, double gain) {
    for (float& v : signal) {
        v = static_cast<float>(v * gain);
    }
}

void multiply(Signal& signal, const Signal& by) {
    for (size_t i = 0; i < signal.size(); ++i) {
        // Past the end of a shorter modulator the signal is silenced, not left as it was.
        signal[i] *= i < by.size() ? by[i] : 0.0f;
    }
}

double peak(const Signal& signal) {
    double p = 0.0;
    for (float v : signal) {
        p = std::max(p, static_cast<double>(std::fabs(v)));
    }
    return p;
}

void normalisePeak(Signal& signal, double peakDb) {
    double p = peak(signal);
    // A silent signal has no peak to scale from and stays as it is.
    if (p > 0.0) {
        scale(signal, dbToGain(peakDb) / p);
    }
}

void removeDc(Signal& signal) {
    size_t n = signal.size();
    // With one or two samples the window has no usable weight to divide by.
    if (n < 3) {
        return;
    }
    double sum = 0.0, weights = 0.0;
    std::vector<double> window(n);
    for (size_t i = 0; i < n; ++i) {
        window[i] = 0.5 - 0.5 * std::cos(2.0 * kPi * i / (n - 1));
        sum += signal[i];
        weights += window[i];
    }
    // Scaled so that the subtracted window adds up to the signal's sum. Three samples of 0.2 give
    // weights 0, 1, 0 and c = 0.6, so the result 0.2, -0.4, 0.2 sums to zero with its ends
    // untouched.
    double c = sum / weights;
    for (size_t i = 0; i < n; ++i) {
        signal[i] = static_cast<float>(signal[i] - c * window[i]);
    }
}

std::vector<int16_t> toPcm16(const Signal& signal) {
    std::vector<int16_t> out(signal.size());
    for (size_t i = 0; i < signal.size(); ++i) {
        long v = std::lround(static_cast<double>(signal[i]) * 32767.0);
        // Clamped while still a long, because narrowing first would wrap: 1.5 becomes 49151 and is
        // stored as 32767.
        out[i] = static_cast<int16_t>(std::clamp(v, -32768L, 32767L));
    }
    return out;
}

} // namespace soundgen
