// Writes Scream Tracker 3 modules: the header, the order list, PCM instruments, packed patterns
// and the channel pan table. Sample data is stored unsigned (the file says so), instruments are
// always type 1 (PCM), and every parapointer points at real data.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace soundgen {

// Effect letters as the format numbers them (A = 1 ... Z = 26).
constexpr uint8_t s3mEffect(char letter) {
    return static_cast<uint8_t>(letter - 'A' + 1);
}

struct S3mCell {
    static constexpr uint8_t kNoNote = 255;
    static constexpr uint8_t kNoteCut = 254;
    static constexpr uint8_t kNoVolume = 255;

    uint8_t note = kNoNote; // octave << 4 | semitone, or kNoteCut
    uint8_t instrument = 0; // 1-based, 0 = none
    uint8_t volume = kNoVolume;
    uint8_t effect = 0; // 1..26, 0 = none
    uint8_t parameter = 0;

    // A note by its index octave x 12 + semitone (C-4, which plays the sample at its base rate,
    // is 48).
    static uint8_t noteByte(int index);
    bool empty() const;
};

struct S3mInstrument {
    std::string name;          // at most 27 characters are kept
    std::string fileName;      // at most 12
    std::vector<int16_t> data; // signed samples; stored as 8 or 16 bits
    bool sixteenBit = true;
    bool loop = false;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0; // exclusive
    uint8_t volume = 64;
    uint32_t baseRate = 8363; // the rate at which C-4 plays
};

struct S3mPattern {
    explicit S3mPattern(int channels) : channels(channels), cells(64 * channels) {}
    S3mCell& at(int row, int channel) { return cells.at(row * channels + channel); }
    const S3mCell& at(int row, int channel) const { return cells.at(row * channels + channel); }

    int channels;
    std::vector<S3mCell> cells;
};

struct S3mModule {
    std::string name;
    uint8_t globalVolume = 64;
    uint8_t speed = 6;
    uint8_t tempo = 125;
    uint8_t masterVolume = 0x30; // bit 0x80 is added for stereo
    bool stereo = true;
    uint16_t flags = 0;
    uint16_t trackerVersion = 0x1320;
    // One entry per used channel, in order: the channel setting (0..7 left, 8..15 right).
    std::vector<uint8_t> channelSettings;
    // Optional pan per used channel (0..15); written with both "pan set" bits, which readers
    // disagree on.
    std::vector<uint8_t> pans;
    // Pattern numbers; 254 (skip) and 255 (end) may be written as well.
    std::vector<uint8_t> orders;
    std::vector<S3mInstrument> instruments;
    std::vector<S3mPattern> patterns;
};

class S3mError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws S3mError when the module cannot be written as a valid file (no channel, no order, a
// cell on an unused channel, loop points outside the sample, a file over 1 MB...).
std::vector<uint8_t> writeS3m(const S3mModule& module);

// The packed form of one pattern, its two length bytes included.
std::vector<uint8_t> packS3mPattern(const S3mPattern& pattern);

} // namespace soundgen
