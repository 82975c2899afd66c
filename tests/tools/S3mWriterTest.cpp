// The module writer's file layout: header fields, parapointers, packed patterns, instruments and
// unsigned sample data; modules that cannot be written validly are refused.
#include "tools/soundgen/S3mWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace soundgen;

// Reads two bytes, low byte first: AB 20 gives 0xAB | 0x2000, which is 8363. at() throws when an
// offset lies past the end, so a file that is too short fails its test instead of being read
// beyond its last byte.
uint32_t u16(const std::vector<uint8_t>& b, size_t at) {
    return b.at(at) | (b.at(at + 1) << 8);
}
uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    return u16(b, at) | (u16(b, at + 2) << 16);
}

// The valid module from which the tests start. The refusal test spoils one thing in it at a time,
// so it has to stay writable as it stands. Its counts also fix offsets used below: four order
// bytes at 96 put the parapointers at 100.
S3mModule smallModule() {
    S3mModule m;
    m.name = "Small";
    m.channelSettings = {0, 8};
    m.pans = {3, 12};
    S3mInstrument tone;
    tone.name = "Tone";
    // Holds both extremes and zero, so the conversion to unsigned can be checked at its limits:
    // -32768 becomes 0, 0 becomes 0x8000 and 32767 becomes 0xFFFF.
    tone.data = {0, 16384, 32767, 16384, 0, -16384, -32768, -16384};
    tone.loop = true;
    tone.loopStart = 0;
    tone.loopEnd = 8;
    tone.baseRate = 8363;
    tone.volume = 40;
    // The copy keeps loopStart 0 and loopEnd 8 although its loop is switched off; the writer is
    // expected to store a loop end of 0 all the same.
    S3mInstrument eight = tone;
    eight.name = "Eight";
    eight.sixteenBit = false;
    eight.loop = false;
    m.instruments = {tone, eight};
    S3mPattern p(2);
    p.at(0, 0).note = S3mCell::noteByte(48);
    p.at(0, 0).instrument = 1;
    p.at(0, 0).volume = 64;
    p.at(0, 1).effect = s3mEffect('A');
    p.at(0, 1).parameter = 3;
    p.at(63, 1).note = S3mCell::kNoteCut;
    m.patterns = {p};
    m.orders = {0, 0, 0}; // an odd count is padded with an end marker
    return m;
}

TEST(S3mWriterTest, HeaderOrdersAndParapointers) {
    std::vector<uint8_t> file = writeS3m(smallModule());
    EXPECT_EQ(std::string(file.begin(), file.begin() + 5), "Small");
    EXPECT_EQ(file[28], 0x1A);
    EXPECT_EQ(file[29], 16);
    EXPECT_EQ(u16(file, 32), 4u);
    EXPECT_EQ(u16(file, 34), 2u);
    EXPECT_EQ(u16(file, 36), 1u);
    EXPECT_EQ(u16(file, 42), 2u) << "samples are unsigned";
    EXPECT_EQ(std::string(file.begin() + 44, file.begin() + 48), "SCRM");
    EXPECT_EQ(file[48], 64);
    EXPECT_EQ(file[49], 6);
    EXPECT_EQ(file[50], 125);
    EXPECT_EQ(file[51], 0x80 | 0x30) << "stereo";
    EXPECT_EQ(file[53], 0xFC);
    EXPECT_EQ(file[64], 0);
    EXPECT_EQ(file[65], 8);
    // The channel settings fill 32 bytes from 64; each channel the module does not have holds 255.
    for (int c = 2; c < 32; ++c) {
        EXPECT_EQ(file[64 + c], 255) << c;
    }
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 96, file.begin() + 100),
              (std::vector<uint8_t>{0, 0, 0, 255}));
    // Parapointers: two instruments, one pattern, then the pan table with both "set" bits.
    const size_t pointers = 100;
    // A parapointer counts units of 16 bytes, so times 16 it is a file offset.
    for (int i = 0; i < 3; ++i) {
        uint32_t para = u16(file, pointers + 2 * i);
        EXPECT_GT(para, 0u) << i;
        EXPECT_LT(para * 16, file.size()) << i;
    }
    // The pan table follows three pointers of two bytes, at 106: pan 3 is stored as 0x33.
    EXPECT_EQ(file[pointers + 6], 0x30 | 3);
    EXPECT_EQ(file[pointers + 7], 0x30 | 12);
    EXPECT_EQ(file[pointers + 8], 0);
}

TEST(S3mWriterTest, InstrumentsCarryTheirFieldsAndUnsignedData) {
    std::vector<uint8_t> file = writeS3m(smallModule());
    const size_t first = u16(file, 100) * 16;
    EXPECT_EQ(file[first], 1) << "PCM instrument";
    EXPECT_EQ(std::string(file.begin() + first + 76, file.begin() + first + 80), "SCRS");
    EXPECT_EQ(u32(file, first + 16), 8u);
    EXPECT_EQ(u32(file, first + 20), 0u);
    EXPECT_EQ(u32(file, first + 24), 8u);
    EXPECT_EQ(file[first + 28], 40);
    EXPECT_EQ(file[first + 31], 1 | 4) << "loop, 16-bit";
    EXPECT_EQ(u16(file, first + 32), 8363u);
    EXPECT_EQ(std::string(file.begin() + first + 48, file.begin() + first + 52), "Tone");
    // The sample's parapointer has 24 bits: the high byte stands alone at 13, ahead of the two low
    // bytes at 14.
    const size_t data = ((file[first + 13] << 16) | u16(file, first + 14)) * 16;
    EXPECT_EQ(u16(file, data), 0x8000u);
    EXPECT_EQ(u16(file, data + 4), 0xFFFFu);
    EXPECT_EQ(u16(file, data + 12), 0x0000u);

    const size_t second = u16(file, 102) * 16;
    EXPECT_EQ(file[second + 31], 0) << "no loop, 8-bit";
    EXPECT_EQ(u32(file, second + 24), 0u);
    const size_t eightData = ((file[second + 13] << 16) | u16(file, second + 14)) * 16;
    // One byte per frame here, so frames 0, 2 and 6 stand at offsets 0, 2 and 6, not 0, 4 and 12
    // as in the 16-bit data.
    EXPECT_EQ(file[eightData], 0x80);
    EXPECT_EQ(file[eightData + 2], 0xFF);
    EXPECT_EQ(file[eightData + 6], 0x00);
}

TEST(S3mWriterTest, PatternsArePackedRowByRowWithTheirLength) {
    S3mModule m = smallModule();
    std::vector<uint8_t> packed = packS3mPattern(m.patterns[0]);
    // The length counts its own two bytes: 2 + 8 for row 0 + 62 for the empty rows + 4 for row 63
    // makes 76.
    EXPECT_EQ(u16(packed, 0), packed.size());
    // Row 0: channel 0 with note, instrument and volume; channel 1 with an effect.
    const std::vector<uint8_t> row0 = {0x20 | 0x40, 0x40, 1, 64, 0x80 | 1, 1, 3, 0};
    EXPECT_EQ(std::vector<uint8_t>(packed.begin() + 2, packed.begin() + 10), row0);
    // 62 empty rows, then the note cut on channel 1 of row 63.
    for (size_t i = 10; i < 72; ++i) {
        EXPECT_EQ(packed[i], 0) << i;
    }
    EXPECT_EQ(std::vector<uint8_t>(packed.begin() + 72, packed.end()),
              (std::vector<uint8_t>{0x20 | 1, 254, 0, 0}));
    std::vector<uint8_t> file = writeS3m(m);
    const size_t at = u16(file, 104) * 16;
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + at, file.begin() + at + packed.size()), packed);
}

TEST(S3mWriterTest, ModulesThatCannotBeWrittenValidlyAreRefused) {
    const struct {
        const char* why;
        std::function<void(S3mModule&)> spoil;
    } cases[] = {
        {"no channel", [](S3mModule& m) { m.channelSettings.clear(); }},
        {"channel setting 16", [](S3mModule& m) { m.channelSettings[0] = 16; }},
        {"pans not per channel", [](S3mModule& m) { m.pans = {1}; }},
        {"no order", [](S3mModule& m) { m.orders.clear(); }},
        {"order names a missing pattern", [](S3mModule& m) { m.orders = {1}; }},
        {"missing instrument", [](S3mModule& m) { m.patterns[0].at(1, 0).instrument = 3; }},
        {"volume above 64", [](S3mModule& m) { m.patterns[0].at(1, 0).volume = 65; }},
        {"effect beyond Z", [](S3mModule& m) { m.patterns[0].at(1, 0).effect = 27; }},
        {"loop beyond the data", [](S3mModule& m) { m.instruments[0].loopEnd = 9; }},
        {"loop of two frames", [](S3mModule& m) { m.instruments[0].loopStart = 6; }},
        {"instrument volume", [](S3mModule& m) { m.instruments[0].volume = 65; }},
        {"over 1 MB", [](S3mModule& m) { m.instruments[1].data.resize(1 << 20); }},
        {"pattern of other width", [](S3mModule& m) { m.patterns.push_back(S3mPattern(3)); }},
    };
    // Each case spoils a fresh module, so no fault is carried over into the next.
    for (const auto& c : cases) {
        S3mModule m = smallModule();
        c.spoil(m);
        EXPECT_THROW(writeS3m(m), S3mError) << c.why;
    }
    EXPECT_THROW(S3mCell::noteByte(120), S3mError);
    // 57 is 4 * 12 + 9: octave 4 in the high four bits and semitone 9 in the low four.
    EXPECT_EQ(S3mCell::noteByte(57), 0x49) << "A-4";
}

} // namespace
