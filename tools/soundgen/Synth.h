// A small, deterministic synthesiser for the game's sound effects and the music's instruments:
// oscillators, noise, envelopes, filters and mixing over mono float signals (full scale +-1).
// The same calls give the same samples on every run: noise comes from a seeded generator and no
// step depends on time or memory addresses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace soundgen {

// The engine mixes at 22050 Hz, so effects are made at that rate and need no resampling.
constexpr int kSampleRate = 22050;

using Signal = std::vector<float>;

// Number of frames in a duration, rounded to the nearest frame.
size_t framesFor(double seconds, int rate = kSampleRate);

double dbToGain(double db);

// xorshift32: a fixed, seedable noise source (seed 0 is replaced by a fixed non-zero value).
class Random {
public:
    explicit Random(uint32_t seed);
    uint32_t next();
    // Uniform in [-1, 1).
    float white();
    // Uniform in [0, 1).
    double unit();

private:
    uint32_t m_state;
};

// A value moving from `from` to `to` over a sound, exponentially (for pitches) or linearly.
struct Sweep {
    double from;
    double to;
    bool exponential = true;

    static Sweep constant(double value) { return Sweep{value, value, false}; }
    // u runs from 0 (start) to 1 (end).
    double at(double u) const;
};

enum class Wave { Sine, Square, Saw, Triangle };

// Square and saw are band-limited at their steps (polyBLEP), so sweeps do not alias audibly.
Signal oscillator(Wave wave, double seconds, Sweep frequency, int rate = kSampleRate,
                  double startPhase = 0.0);
Signal whiteNoise(double seconds, uint32_t seed, int rate = kSampleRate);
// Pink (-3 dB per octave) noise from filtered white noise, scaled to about the same peak.
Signal pinkNoise(double seconds, uint32_t seed, int rate = kSampleRate);
Signal silence(double seconds, int rate = kSampleRate);

struct Adsr {
    double attack;
    double decay;
    double sustain; // level 0..1
    double release;
};
// The gate is held for `hold` seconds (attack and decay included), then released.
void applyAdsr(Signal& signal, const Adsr& envelope, double hold, int rate = kSampleRate);
// Linear attack, then exponential decay with the given time constant.
void applyDecay(Signal& signal, double attack, double timeConstant, int rate = kSampleRate);
// Raised-cosine fades at both ends.
void applyFades(Signal& signal, double fadeIn, double fadeOut, int rate = kSampleRate);

// Second-order sections (the usual cookbook forms), run in direct form I.
class Biquad {
public:
    static Biquad lowPass(double frequency, double q, int rate = kSampleRate);
    static Biquad highPass(double frequency, double q, int rate = kSampleRate);
    static Biquad bandPass(double frequency, double q, int rate = kSampleRate);
    float process(float x);
    void run(Signal& signal);

private:
    double m_b0 = 1, m_b1 = 0, m_b2 = 0, m_a1 = 0, m_a2 = 0;
    double m_x1 = 0, m_x2 = 0, m_y1 = 0, m_y2 = 0;
};

// A band-pass whose centre follows a sweep over the signal (noise swishes and whooshes).
void sweptBandPass(Signal& signal, Sweep centre, double q, int rate = kSampleRate);
// A low-pass whose corner follows a sweep.
void sweptLowPass(Signal& signal, Sweep corner, double q, int rate = kSampleRate);

// Adds `part` x gain into `into` from the given time on, growing `into` when needed.
void mixAt(Signal& into, const Signal& part, double atSeconds, double gain, int rate = kSampleRate);
void scale(Signal& signal, double gain);
// Multiplies element by element (ring modulation, tremolo).
void multiply(Signal& signal, const Signal& by);
double peak(const Signal& signal);
// Scales so the highest absolute sample is at the given level (dB below full scale).
void normalisePeak(Signal& signal, double peakDb);
// Takes out the mean with a Hann-shaped correction, so silent ends stay silent.
void removeDc(Signal& signal);
// Rounded to 16 bits, clipped to the 16-bit range.
std::vector<int16_t> toPcm16(const Signal& signal);

} // namespace soundgen
