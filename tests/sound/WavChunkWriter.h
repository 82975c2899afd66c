// A small RIFF chunk writer for the WAV reader tests and fuzz seeds: chunks in any order, with
// declared sizes that may lie, and the usual payloads (format, cue points, labels, sampler loop).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace wavtest {

inline void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

class ChunkWriter {
public:
    // Appends a chunk; declaredSize replaces the true size in the header (a lying header). Odd
    // sizes get their pad byte.
    ChunkWriter& chunk(const char* id, const std::vector<uint8_t>& payload,
                       int64_t declaredSize = -1) {
        m_body.insert(m_body.end(), id, id + 4);
        put32(m_body, declaredSize >= 0 ? uint32_t(declaredSize) : uint32_t(payload.size()));
        m_body.insert(m_body.end(), payload.begin(), payload.end());
        if (payload.size() % 2) {
            m_body.push_back(0);
        }
        return *this;
    }
    // The whole file; riffSize replaces the true RIFF size when given.
    std::vector<uint8_t> bytes(int64_t riffSize = -1) const {
        std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
        put32(out, riffSize >= 0 ? uint32_t(riffSize) : uint32_t(m_body.size() + 4));
        out.insert(out.end(), {'W', 'A', 'V', 'E'});
        out.insert(out.end(), m_body.begin(), m_body.end());
        return out;
    }

private:
    std::vector<uint8_t> m_body;
};

inline std::vector<uint8_t> formatChunk(uint16_t tag, uint16_t channels, uint32_t rate,
                                        uint16_t bits, uint16_t blockAlign,
                                        const std::vector<uint8_t>& extra = {},
                                        bool withCbSize = true) {
    std::vector<uint8_t> out;
    put16(out, tag);
    put16(out, channels);
    put32(out, rate);
    put32(out, rate * blockAlign);
    put16(out, blockAlign);
    put16(out, bits);
    if (withCbSize) {
        put16(out, uint32_t(extra.size()));
        out.insert(out.end(), extra.begin(), extra.end());
    }
    return out;
}

inline std::vector<uint8_t> pcmFormat(uint16_t channels, uint16_t bits, uint32_t rate = 22050) {
    return formatChunk(1, channels, rate, bits, uint16_t(channels * bits / 8), {}, false);
}

struct Cue {
    uint32_t identifier;
    uint32_t sampleOffset;
};
inline std::vector<uint8_t> cueChunk(const std::vector<Cue>& cues, int64_t declaredCount = -1) {
    std::vector<uint8_t> out;
    put32(out, declaredCount >= 0 ? uint32_t(declaredCount) : uint32_t(cues.size()));
    for (const Cue& c : cues) {
        put32(out, c.identifier);
        put32(out, c.sampleOffset); // position
        out.insert(out.end(), {'d', 'a', 't', 'a'});
        put32(out, 0);
        put32(out, 0);
        put32(out, c.sampleOffset);
    }
    return out;
}

struct Label {
    uint32_t identifier;
    std::string text; // written with its terminating zero
    int64_t declaredSize = -1;
};
inline std::vector<uint8_t> adtlList(const std::vector<Label>& labels) {
    std::vector<uint8_t> out = {'a', 'd', 't', 'l'};
    for (const Label& l : labels) {
        out.insert(out.end(), {'l', 'a', 'b', 'l'});
        const uint32_t size = uint32_t(4 + l.text.size() + 1);
        put32(out, l.declaredSize >= 0 ? uint32_t(l.declaredSize) : size);
        put32(out, l.identifier);
        out.insert(out.end(), l.text.begin(), l.text.end());
        out.push_back(0);
        if (size % 2) {
            out.push_back(0);
        }
    }
    return out;
}

inline std::vector<uint8_t> samplerChunk(uint32_t loopStart, uint32_t loopEnd, uint32_t loops = 1) {
    std::vector<uint8_t> out;
    for (int i = 0; i < 7; ++i) {
        put32(out, i == 2 ? 45351 : 0); // manufacturer, product, period, note, fraction, ...
    }
    put32(out, loops);
    put32(out, 0); // sampler data bytes
    put32(out, 0); // loop record: cue id, type, start, end, fraction, play count
    put32(out, 0);
    put32(out, loopStart);
    put32(out, loopEnd);
    put32(out, 0);
    put32(out, 0);
    return out;
}

inline std::vector<uint8_t> pcm16Data(int frames, int channels) {
    std::vector<uint8_t> out;
    for (int i = 0; i < frames * channels; ++i) {
        put16(out, uint32_t(int16_t(i * 37 - 1000)) & 0xFFFF);
    }
    return out;
}

} // namespace wavtest
