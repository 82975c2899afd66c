// The decoders behind the audio compression calls. A codec works in units: a block of an ADPCM
// format, or one frame of the sample formats. One plan decides, for a source byte count and the
// room of a destination, how many source bytes are used and how many frames come out; the size
// query and the conversion both use it, so a destination sized by the one can never be overrun by
// the other.
#pragma once

#include "platform/audio/waveformat.h"

#include <cstdint>
#include <vector>

namespace acm {

class Codec {
public:
    enum Kind { Pcm, Float, MuLaw, ALaw, ImaAdpcm, MsAdpcm };

    struct Plan {
        uint32_t sourceBytes = 0; // consumed
        uint64_t frames = 0;      // produced
        uint32_t wholeUnits = 0;
        uint32_t partialBytes = 0; // bytes of a trailing partial unit decoded after the whole ones
    };

    // Recognises a decodable format; the extensible form is resolved to its sub-format. The
    // record must hold 18 + cbSize readable bytes for the formats that carry extra data.
    static bool describe(const WAVEFORMATEX* format, Codec* codec);

    Kind kind() const { return m_kind; }
    int channels() const { return m_channels; }
    uint32_t rate() const { return m_rate; }
    uint32_t unitBytes() const { return m_unitBytes; }
    uint32_t framesPerUnit() const { return m_framesPerUnit; }

    // What a conversion of sourceBytes into room for capacityFrames frames does.
    Plan plan(uint32_t sourceBytes, uint64_t capacityFrames) const;
    // Source bytes of the whole units whose frames fit in capacityFrames.
    uint32_t sourceBytesFor(uint64_t capacityFrames) const;
    // Decodes what the plan says: plan.frames interleaved 16-bit frames into output.
    void decode(const uint8_t* source, const Plan& plan, int16_t* output) const;

private:
    uint64_t partialFrames(uint32_t bytes) const;
    void decodeUnit(const uint8_t* source, uint64_t frames, int16_t* output) const;
    void decodeIma(const uint8_t* block, uint64_t frames, int16_t* output) const;
    void decodeMs(const uint8_t* block, uint64_t frames, int16_t* output) const;

    Kind m_kind = Pcm;
    int m_channels = 0;
    uint32_t m_rate = 0;
    int m_containerBytes = 0; // bytes per sample of PCM and float
    uint32_t m_unitBytes = 0;
    uint32_t m_framesPerUnit = 0;
    std::vector<int16_t> m_coefficients; // MS ADPCM: pairs
};

// Sample conversions shared with the tests.
int16_t muLawToLinear(uint8_t value);
int16_t aLawToLinear(uint8_t value);

} // namespace acm
