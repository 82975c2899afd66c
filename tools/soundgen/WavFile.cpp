// RIFF WAVE writing and reading for 16-bit PCM.
#include "tools/soundgen/WavFile.h"

#include <cstdio>
#include <cstring>

namespace soundgen {

namespace {

// Converts between 16-bit samples and the bytes of a WAVE file, and moves whole byte arrays to and
// from disk. Numbers are put together and taken apart byte by byte, low byte first, so the host's
// byte order does not matter. wavBytes writes a fixed header followed by the samples; readWav
// walks the chunks until it meets the data chunk, which must come after the format chunk.
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void putTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(tag[i]));
    }
}

// Does no bounds check, so callers must first make sure the bytes are there.
uint32_t get16(const std::vector<uint8_t>& in, size_t at) {
    return in[at] | (in[at + 1] << 8);
}

uint32_t get32(const std::vector<uint8_t>& in, size_t at) {
    return get16(in, at) | (get16(in, at + 2) << 16);
}

// Returns false so that a caller can set the reason and leave in one statement; a null reason is
// allowed.
bool fail(std::string* reason, const char* text) {
    if (reason) {
        *reason = text;
    }
    return false;
}

} // namespace

std::vector<uint8_t> wavBytes(const std::vector<int16_t>& samples, int rate, int channels) {
    std::vector<uint8_t> out;
    uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field, 8 bytes. For 100 mono samples the data
    // is 200 bytes, this field 236 and the file 244.
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);
    put16(out, channels);
    put32(out, rate);
    // Bytes per second: 22050 Hz mono gives 44100.
    put32(out, rate * channels * 2);
    put16(out, channels * 2);
    put16(out, 16);
    putTag(out, "data");
    put32(out, dataBytes);
    for (int16_t s : samples) {
        put16(out, static_cast<uint16_t>(s));
    }
    return out;
}

// The rate and channels in out are set before the format is accepted, so out may be partly changed
// when this returns false.
bool readWav(const std::vector<uint8_t>& bytes, WavData& out, std::string* reason) {
    if (bytes.size() < 12 || memcmp(bytes.data(), "RIFF", 4) != 0 ||
        memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return fail(reason, "not a RIFF WAVE file");
    }
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        uint32_t size = get32(bytes, at + 4);
        size_t body = at + 8;
        size_t available = bytes.size() - body;
        if (memcmp(bytes.data() + at, "fmt ", 4) == 0) {
            if (size < 16 || available < 16) {
                return fail(reason, "short format chunk");
            }
            uint32_t tag = get16(bytes, body);
            out.channels = static_cast<int>(get16(bytes, body + 2));
            out.rate = static_cast<int>(get32(bytes, body + 4));
            uint32_t bits = get16(bytes, body + 14);
            // In the extensible format the real tag is in the first two bytes of the sub-format
            // field, 24 bytes into the chunk.
            if (tag == 0xFFFE && size >= 40 && available >= 40) {
                tag = get16(bytes, body + 24);
            }
            if (tag != 1 || bits != 16 || out.channels < 1) {
                return fail(reason, "not 16-bit PCM");
            }
            haveFormat = true;
        } else if (memcmp(bytes.data() + at, "data", 4) == 0) {
            if (!haveFormat) {
                return fail(reason, "data before format");
            }
            // Writers that stream may leave the size unknown: take what is there.
            size_t length = size > available ? available : size;
            // An odd last byte is dropped, as it is only half a sample.
            out.samples.resize(length / 2);
            for (size_t i = 0; i < out.samples.size(); ++i) {
                out.samples[i] = static_cast<int16_t>(get16(bytes, body + 2 * i));
            }
            return true;
        }
        if (size > available) {
            break;
        }
        // Chunks are padded to an even length and the size does not count the pad byte: a 5-byte
        // body at 20 puts the next chunk at 26.
        at = body + size + (size & 1);
    }
    return fail(reason, "no data chunk");
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing comes first in the test so that the file is closed even after a short write. Its
    // result counts because buffered data may only reach the disk then.
    return fclose(file) == 0 && ok;
}

bool readFile(const std::string& path, std::vector<uint8_t>& bytes) {
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) {
        return false;
    }
    bytes.clear();
    uint8_t buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    // The error flag has to be read before fclose ends the stream. After a read error, bytes holds
    // what was read up to that point.
    bool ok = !ferror(file);
    fclose(file);
    return ok;
}

} // namespace soundgen
