// Scream Tracker 3 module writer.
#include "tools/soundgen/S3mWriter.h"

#include <algorithm>

namespace soundgen {

namespace {

// Turns a module into the bytes of a Scream Tracker 3 file. writeS3m checks the counts and
// references first, then lays out the header, orders, pointer tables and optional pans, followed
// by instrument headers, packed patterns and sample data. Pointers count 16-byte paragraphs, so
// each of those later blocks is aligned before its address is taken. The tables and instrument
// headers are reserved as zeros and filled in once the positions are known. A broken rule throws
// S3mError, so no partial file is returned.
void put8(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out.at(at) = uint8_t(v);
}

// Low byte first, as the format stores its numbers. The checked access throws past the end, so the
// buffer must be grown before a field is written.
void put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out.at(at) = uint8_t(v);
    out.at(at + 1) = uint8_t(v >> 8);
}

void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    put16(out, at, v & 0xFFFF);
    put16(out, at + 2, v >> 16);
}

// Cuts longer text at the room given and writes no terminator; the zeros already in the buffer end
// it. Names get 27 of their 28 bytes so that a zero always remains.
void putText(std::vector<uint8_t>& out, size_t at, const std::string& text, size_t room) {
    for (size_t i = 0; i < room && i < text.size(); ++i) {
        out.at(at + i) = uint8_t(text[i]);
    }
}

// Grows the file to the next 16-byte boundary and answers the paragraph there.
uint32_t alignToParagraph(std::vector<uint8_t>& out) {
    // A size of 97 grows to 112, paragraph 7; a size that is already a multiple of 16 stays as it
    // is.
    out.resize((out.size() + 15) & ~size_t(15), 0);
    return static_cast<uint32_t>(out.size() / 16);
}

} // namespace

uint8_t S3mCell::noteByte(int index) {
    if (index < 0 || index >= 120) {
        throw S3mError("note outside C-0..B-9");
    }
    // The octave goes in the high four bits and the semitone in the low four: 57 (A-4) becomes
    // 0x49.
    return static_cast<uint8_t>(((index / 12) << 4) | (index % 12));
}

bool S3mCell::empty() const {
    // The parameter isn't looked at: without an effect it means nothing and isn't written.
    return note == kNoNote && instrument == 0 && volume == kNoVolume && effect == 0;
}

std::vector<uint8_t> packS3mPattern(const S3mPattern& pattern) {
    if (pattern.channels < 1 || pattern.channels > 32) {
        throw S3mError("a pattern has 1 to 32 channels");
    }
    // Two bytes are held back for the packed length, which is known only at the end and includes
    // these two.
    std::vector<uint8_t> out(2, 0);
    for (int row = 0; row < 64; ++row) {
        for (int channel = 0; channel < pattern.channels; ++channel) {
            const S3mCell& cell = pattern.at(row, channel);
            if (cell.empty()) {
                continue;
            }
            // The low five bits carry the channel, which is why 32 is the limit; the top three say
            // which fields follow. A cell that isn't empty sets at least one of them, so even
            // channel 0 can't produce the 0 that ends a row.
            uint8_t what = static_cast<uint8_t>(channel);
            bool noteOrInstrument = cell.note != S3mCell::kNoNote || cell.instrument != 0;
            if (noteOrInstrument) {
                what |= 0x20;
            }
            if (cell.volume != S3mCell::kNoVolume) {
                if (cell.volume > 64) {
                    throw S3mError("volume column above 64");
                }
                what |= 0x40;
            }
            if (cell.effect != 0) {
                if (cell.effect > 26) {
                    throw S3mError("effect beyond Z");
                }
                what |= 0x80;
            }
            out.push_back(what);
            if (noteOrInstrument) {
                out.push_back(cell.note);
                out.push_back(cell.instrument);
            }
            if (what & 0x40) {
                out.push_back(cell.volume);
            }
            if (what & 0x80) {
                out.push_back(cell.effect);
                out.push_back(cell.parameter);
            }
        }
        // Blank rows need their end byte too, so an empty pattern packs to 2 + 64 = 66 bytes.
        out.push_back(0);
    }
    put16(out, 0, static_cast<uint32_t>(out.size()));
    return out;
}

std::vector<uint8_t> writeS3m(const S3mModule& module) {
    const size_t channels = module.channelSettings.size();
    if (channels < 1 || channels > 32) {
        throw S3mError("a module uses 1 to 32 channels");
    }
    if (!module.pans.empty() && module.pans.size() != channels) {
        throw S3mError("one pan per used channel");
    }
    if (module.orders.empty() || module.patterns.empty()) {
        throw S3mError("a module needs an order and a pattern");
    }
    if (module.instruments.size() > 99 || module.patterns.size() > 100) {
        throw S3mError("too many instruments or patterns");
    }
    // Orders 254 and 255 are the format's skip and end markers, not pattern numbers.
    for (uint8_t order : module.orders) {
        if (order < 254 && order >= module.patterns.size()) {
            throw S3mError("an order names a missing pattern");
        }
    }
    for (const S3mPattern& pattern : module.patterns) {
        if (pattern.channels != static_cast<int>(channels)) {
            throw S3mError("every pattern has the module's channels");
        }
        for (const S3mCell& cell : pattern.cells) {
            // Cells count instruments from 1, with 0 for none, so a number equal to the list size
            // is the last valid one.
            if (cell.instrument > module.instruments.size()) {
                throw S3mError("a cell names a missing instrument");
            }
        }
    }
    // The format wants an even order count; the padding ends the song.
    std::vector<uint8_t> orders = module.orders;
    if (orders.size() % 2) {
        orders.push_back(255);
    }
    // Checked after the padding: 255 orders grow to 256 and still pass.
    if (orders.size() > 256) {
        throw S3mError("too many orders");
    }

    const size_t instruments = module.instruments.size();
    const size_t patterns = module.patterns.size();
    std::vector<uint8_t> out(96 + orders.size() + 2 * (instruments + patterns), 0);
    putText(out, 0, module.name, 27);
    put8(out, 28, 0x1A);
    put8(out, 29, 16);
    put16(out, 32, static_cast<uint32_t>(orders.size()));
    put16(out, 34, static_cast<uint32_t>(instruments));
    put16(out, 36, static_cast<uint32_t>(patterns));
    put16(out, 38, module.flags);
    put16(out, 40, module.trackerVersion);
    put16(out, 42, 2); // unsigned samples
    putText(out, 44, "SCRM", 4);
    put8(out, 48, module.globalVolume);
    put8(out, 49, module.speed);
    put8(out, 50, module.tempo);
    // The low seven bits are the volume and the top bit means stereo: 0x30 in stereo is stored as
    // 0xB0.
    put8(out, 51, (module.masterVolume & 0x7F) | (module.stereo ? 0x80 : 0));
    put8(out, 52, 16);
    // 0xFC tells readers that a table of 32 pans follows the pointers.
    put8(out, 53, module.pans.empty() ? 0 : 0xFC);
    for (size_t i = 0; i < 32; ++i) {
        if (i < channels) {
            if (module.channelSettings[i] > 15) {
                throw S3mError("channel settings are 0..15");
            }
            put8(out, 64 + i, module.channelSettings[i]);
        } else {
            // 255 marks a channel as unused.
            put8(out, 64 + i, 255);
        }
    }
    std::copy(orders.begin(), orders.end(), out.begin() + 96);
    const size_t instrumentPointers = 96 + orders.size();
    const size_t patternPointers = instrumentPointers + 2 * instruments;
    if (!module.pans.empty()) {
        // The pans must follow the pattern pointers directly, so they are added before anything is
        // aligned.
        size_t at = out.size();
        out.resize(at + 32, 0);
        for (size_t i = 0; i < channels; ++i) {
            // 0x20 marks a set pan in the format; some readers look at 0x10 instead.
            put8(out, at + i, 0x30 | (module.pans[i] & 0x0F));
        }
    }

    // Kept because a header can be completed only in the last loop, once the place of its sample
    // data is known.
    std::vector<size_t> headerAt(instruments);
    for (size_t i = 0; i < instruments; ++i) {
        uint32_t para = alignToParagraph(out);
        put16(out, instrumentPointers + 2 * i, para);
        headerAt[i] = out.size();
        out.resize(out.size() + 80, 0);
    }
    for (size_t p = 0; p < patterns; ++p) {
        uint32_t para = alignToParagraph(out);
        put16(out, patternPointers + 2 * p, para);
        std::vector<uint8_t> packed = packS3mPattern(module.patterns[p]);
        out.insert(out.end(), packed.begin(), packed.end());
    }
    for (size_t i = 0; i < instruments; ++i) {
        const S3mInstrument& instrument = module.instruments[i];
        const uint32_t length = static_cast<uint32_t>(instrument.data.size());
        // The loop end is exclusive: 0 to 3 is the shortest loop from the start that passes, and 0
        // to 2 throws.
        if (instrument.loop &&
            (instrument.loopEnd > length || instrument.loopStart + 2 >= instrument.loopEnd)) {
            throw S3mError("loop outside the sample or shorter than 3 frames");
        }
        if (instrument.volume > 64 || instrument.baseRate == 0 || instrument.baseRate > 65535) {
            throw S3mError("instrument volume or base rate out of range");
        }
        // An instrument without data keeps paragraph 0 and length 0.
        uint32_t dataPara = 0;
        if (length > 0) {
            dataPara = alignToParagraph(out);
            for (int16_t s : instrument.data) {
                // Flipping the top bit turns signed into unsigned: -32768 becomes 0 and silence
                // becomes 0x8000. An 8-bit sample keeps only the high byte.
                uint16_t u = static_cast<uint16_t>(s) ^ 0x8000;
                if (instrument.sixteenBit) {
                    out.push_back(uint8_t(u));
                    out.push_back(uint8_t(u >> 8));
                } else {
                    out.push_back(uint8_t(u >> 8));
                }
            }
        }
        size_t h = headerAt[i];
        put8(out, h, 1);
        putText(out, h + 1, instrument.fileName, 12);
        // The paragraph is split over three bytes with its high byte first, ahead of the low 16
        // bits.
        put8(out, h + 13, dataPara >> 16);
        put16(out, h + 14, dataPara & 0xFFFF);
        put32(out, h + 16, length);
        put32(out, h + 20, instrument.loop ? instrument.loopStart : 0);
        put32(out, h + 24, instrument.loop ? instrument.loopEnd : 0);
        put8(out, h + 28, instrument.volume);
        put8(out, h + 31, (instrument.loop ? 1 : 0) | (instrument.sixteenBit ? 4 : 0));
        put32(out, h + 32, instrument.baseRate);
        putText(out, h + 48, instrument.name, 27);
        putText(out, h + 76, "SCRS", 4);
    }
    // Readers find sample data through a 16-bit paragraph (the high byte is not always read).
    if (out.size() > (1u << 20)) {
        // 1 MB is 65536 paragraphs, so within it each block's paragraph fits the 16 bits of its
        // pointer. The check comes last because only then is the full size known.
        throw S3mError("module larger than 1 MB");
    }
    return out;
}

} // namespace soundgen
