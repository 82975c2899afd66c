// The WAV reader's chunk walk and open: chunk order and padding, cue points with labels becoming
// sync points, the sampler loop, the MPEG tags left to the MPEG reader, compressed data through
// the converter (against sox), and damaged files answering an error code.
#include "sound/format_wav.h"
#include "sound/rorozu.h"
#include "sound/rorozu_stream.h"
#include "tests/sound/WavChunkWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace wavtest;

// bytes is a member so that the buffer handed to sndFileOpen lives as long as the handle. The
// destructor body runs before members are destroyed, so the file is closed while its memory still
// exists.
struct MemoryFile {
    std::vector<uint8_t> bytes;
    sndFile* file = nullptr;
    explicit MemoryFile(std::vector<uint8_t> data) : bytes(std::move(data)) {
        file = sndFileOpen(bytes.data(), SND_FILE_MEMORY, int(bytes.size()));
    }
    ~MemoryFile() { sndFileClose(file); }
};

// Holds what wavOpen gives back and owns the conversion, which is closed when the struct goes out
// of scope. After a refused open the tests expect conversion to be null, so wavCloseConversion is
// then called with null.
struct Opened {
    bool ok = false;
    int error = 0;
    uint32_t mode = 0;
    int frequency = 0, dataLength = 0, pcmLength = 0, readBlock = 0, dataStart = 0;
    sndReaderLoop loop{};
    sndWavConversion* conversion = nullptr;
    ~Opened() { wavCloseConversion(conversion); }
};

// Returns void because ASSERT_NE needs that. A failed assertion leaves this helper but not the
// calling test, which then sees ok still false. The memory file closes on return, so whatever is
// read from out afterwards, the conversion included, is used without the file.
void open(const std::vector<uint8_t>& bytes, Opened* out, sndStream* stream = nullptr,
          uint32_t mode = 0) {
    MemoryFile f(bytes);
    ASSERT_NE(f.file, nullptr);
    // Clears the error of an earlier open, so that the code read after wavOpen belongs to this
    // one.
    sndSetError(SND_ERR_NONE);
    // The mode goes both ways: the caller's flags go in and the reader's result replaces them,
    // here in the copy that out keeps.
    out->mode = mode;
    out->ok = wavOpen(f.file, &out->mode, &out->frequency, &out->dataLength, &out->pcmLength,
                      &out->conversion, &out->readBlock, &out->dataStart, &out->loop, stream);
    out->error = sndGetError();
}

struct Stream {
    sndStream stream;
    Stream() { sndStreamSyncListInit(&stream); }
    ~Stream() { sndStreamDeleteSyncPoints(&stream); }
    // Sync points are numbered from 1, and asking past the last one gives null, which ends the
    // loop. Offsets and names are copied out, so the result can be compared after the stream
    // changes.
    std::vector<std::pair<uint32_t, std::string>> points() {
        std::vector<std::pair<uint32_t, std::string>> out;
        for (int n = 1; sndSyncPoint* p = sndStreamGetSyncPoint(&stream, n); ++n) {
            out.emplace_back(p->offset, p->name);
        }
        return out;
    }
};

TEST(WavReaderTest, PlainPcmOpensWithItsFormatAndData) {
    struct Case {
        uint16_t channels, bits;
        uint32_t mode;
    };
    const Case cases[] = {{1, 16, SND_16BITS | SND_SIGNED | SND_MONO},
                          {2, 16, SND_16BITS | SND_SIGNED | SND_STEREO},
                          {1, 8, SND_8BITS | SND_UNSIGNED | SND_MONO},
                          {2, 8, SND_8BITS | SND_UNSIGNED | SND_STEREO}};
    for (const Case& c : cases) {
        // Names the case in a failure message: stereo 16 bit shows as 2 * 100 + 16 = 216.
        SCOPED_TRACE(c.channels * 100 + c.bits);
        // 400 is a multiple of all four block sizes used here (2, 4, 1 and 2 bytes), so the data
        // is whole sample frames in each case.
        std::vector<uint8_t> data(400, 0x80);
        Opened o;
        // Size and sign bits of the caller's mode are replaced; the others stay.
        open(ChunkWriter()
                 .chunk("fmt ", pcmFormat(c.channels, c.bits, 11025))
                 .chunk("data", data)
                 .bytes(),
             &o, nullptr, SND_LOOP_OFF | SND_8BITS | SND_SIGNED | SND_STEREO);
        ASSERT_TRUE(o.ok);
        EXPECT_EQ(o.mode, c.mode | SND_LOOP_OFF);
        EXPECT_EQ(o.frequency, 11025);
        EXPECT_EQ(o.dataLength, 400);
        // Both lengths count bytes, not samples. PCM needs no decoding, so they are equal, and 400
        // holds for 8 and 16 bits alike.
        EXPECT_EQ(o.pcmLength, 400);
        // The offset is that of the first sample byte: the RIFF header, the format chunk's header
        // and its 16 bytes, then the data chunk's own header, 44 in all.
        EXPECT_EQ(o.dataStart, 12 + 8 + 16 + 8);
        // For PCM the smallest readable unit is one sample frame, for example 2 * 16 / 8 = 4 bytes
        // for stereo 16 bit.
        EXPECT_EQ(o.readBlock, c.channels * c.bits / 8);
        ASSERT_NE(o.conversion, nullptr);
        // A successful open returns a conversion object for PCM too; its null stream is what says
        // that no converter is needed.
        EXPECT_EQ(o.conversion->stream, nullptr);
        EXPECT_EQ(o.loop.start, 0u);
        EXPECT_EQ(o.loop.end, 0u);
    }
}

TEST(WavReaderTest, ChunkOrderPaddingAndRepeatedChunks) {
    // The lengths differ, 100 and 14 bytes, so dataLength tells which of two data chunks was
    // taken.
    const std::vector<uint8_t> first = pcm16Data(50, 1), second = pcm16Data(7, 1);
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        int dataStart, dataLength;
    };
    // The expected offsets add up whole chunks. The three junk bytes take 8 + 3 + 1 = 12 with
    // header and pad, so missing the pad would put the walk one byte off for all that follows. A
    // 16 byte format takes 24, and fact and LIST take 12 each.
    const Case cases[] = {
        {"data before fmt",
         ChunkWriter().chunk("data", first).chunk("fmt ", pcmFormat(1, 16)).bytes(), 20, 100},
        {"second data chunk ignored",
         ChunkWriter()
             .chunk("fmt ", pcmFormat(1, 16))
             .chunk("data", first)
             .chunk("data", second)
             .bytes(),
         44, 100},
        {"odd chunk then its pad byte",
         ChunkWriter()
             .chunk("junk", {1, 2, 3})
             .chunk("fmt ", pcmFormat(1, 16))
             .chunk("data", first)
             .bytes(),
         12 + 12 + 24 + 8, 100},
        {"unknown chunks skipped, fact read",
         ChunkWriter()
             .chunk("fmt ", pcmFormat(1, 16))
             .chunk("fact", {50, 0, 0, 0})
             .chunk("LIST", {'I', 'N', 'F', 'O'})
             .chunk("data", first)
             .bytes(),
         12 + 24 + 12 + 12 + 8, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened o;
        open(c.file, &o);
        ASSERT_TRUE(o.ok);
        EXPECT_EQ(o.dataStart, c.dataStart);
        EXPECT_EQ(o.dataLength, c.dataLength);
        // In the first case the rate can come only from a format chunk behind the data, so the
        // walk must go on after it has found the samples.
        EXPECT_EQ(o.frequency, 22050);
    }
    // wavOpen does not hand out the fact value, so the chunk walk is called directly on the last
    // case. The walk accepts null for the three arguments not wanted here. The payload 50, 0, 0, 0
    // is little-endian 50, the frame count of the mono data.
    MemoryFile f(cases[3].file);
    int fact = -1, start = 0, length = 0;
    EXPECT_TRUE(wavParseChunks(f.file, nullptr, &start, &length, &fact, nullptr, nullptr));
    EXPECT_EQ(fact, 50);
}

TEST(WavReaderTest, SamplerChunkGivesTheFirstLoop) {
    Opened o;
    open(ChunkWriter()
             .chunk("fmt ", pcmFormat(1, 16))
             .chunk("smpl", samplerChunk(1000, 2000))
             .chunk("data", pcm16Data(3000, 1))
             .bytes(),
         &o);
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.loop.start, 1000u);
    EXPECT_EQ(o.loop.end, 2000u);
    // No loop record counted, or a chunk too short for one: no loop.
    const std::vector<uint8_t> full = samplerChunk(1000, 2000);
    // The fixed part is nine 32 bit words, 36 bytes, and the loop record six more, 60 in all.
    // Cutting at 52 keeps the start (bytes 44 to 47) and the end (48 to 51) but loses the last two
    // words, so a record counts only when it is complete.
    const std::vector<uint8_t> cutShort(full.begin(), full.begin() + 52);
    for (const auto& smpl : {samplerChunk(1000, 2000, 0), cutShort}) {
        Opened none;
        open(ChunkWriter()
                 .chunk("fmt ", pcmFormat(1, 16))
                 .chunk("smpl", smpl)
                 .chunk("data", pcm16Data(3000, 1))
                 .bytes(),
             &none);
        // A missing or incomplete loop is no error: the file opens and the loop stays at 0 to 0.
        ASSERT_TRUE(none.ok);
        EXPECT_EQ(none.loop.start, 0u);
        EXPECT_EQ(none.loop.end, 0u);
    }
}

TEST(WavReaderTest, CuePointsWithLabelsBecomeNamedSyncPoints) {
    Stream s;
    sndStreamAddSyncPoint(&s.stream, 5, "stale"); // replaced by the file's cue points
    Opened o;
    // Labels are matched to cue points by identifier, not by position, and label 42 names no cue,
    // so it adds no point. "drop" gives a label of 4 + 4 + 1 = 9 bytes plus a pad byte, so "odd"
    // behind it is found only if the pad is stepped over.
    open(ChunkWriter()
             .chunk("fmt ", pcmFormat(2, 16))
             .chunk("cue ", cueChunk({{1, 3000}, {2, 100}, {7, 3000}, {9, 0}}))
             .chunk("LIST", adtlList({{2, "intro"}, {7, "drop"}, {1, "odd"}, {42, "nobody"}}))
             .chunk("data", pcm16Data(4000, 2))
             .bytes(),
         &o, &s.stream);
    ASSERT_TRUE(o.ok);
    // In offset order; at an equal offset the later point goes first. Unlabelled points keep an
    // empty name.
    const std::vector<std::pair<uint32_t, std::string>> expected = {
        {0, ""}, {100, "intro"}, {3000, "drop"}, {3000, "odd"}};
    EXPECT_EQ(s.points(), expected);
}

TEST(WavReaderTest, MpegInWavIsLeftToTheMpegReader) {
    for (uint16_t tag : {uint16_t(0x50), uint16_t(0x55)}) {
        Stream s;
        Opened o;
        // The cue chunk is well formed, so this stream would get a sync point if the open went
        // through. The refusal has to undo that too, or the next reader would start with a point
        // already in the list.
        open(ChunkWriter()
                 .chunk("fmt ", formatChunk(tag, 2, 44100, 0, 1, std::vector<uint8_t>(12, 0)))
                 .chunk("cue ", cueChunk({{1, 10}}))
                 .chunk("data", std::vector<uint8_t>(100, 0xFF))
                 .bytes(),
             &o, &s.stream);
        EXPECT_FALSE(o.ok);
        // The refusal uses the same code as a damaged file, so the error alone does not tell the
        // two apart.
        EXPECT_EQ(o.error, SND_ERR_FILE_FORMAT);
        EXPECT_EQ(o.conversion, nullptr);
        EXPECT_TRUE(s.points().empty()); // the sync points the open added are gone
    }
}

// Damaged and hostile files: each answers error 10 (or opens with what it really holds), never
// reads past its data, never hangs.
TEST(WavReaderTest, DamagedFilesAnswerAnErrorCode) {
    const auto fmt = pcmFormat(1, 16);
    const auto data = pcm16Data(100, 1);
    // The intact file is 12 + 24 + 8 + 200 = 244 bytes; the cut variants below are prefixes of it.
    std::vector<uint8_t> whole = ChunkWriter().chunk("fmt ", fmt).chunk("data", data).bytes();
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    };
    // The fixed fields take 16 bytes, so cbSize sits at bytes 16 and 17. The payload really has 18
    // + 4 = 22 bytes, and overwriting those two changes the claim without adding data.
    std::vector<uint8_t> msAdpcmLying = formatChunk(2, 1, 22050, 4, 256, {0xF4, 0x01, 0x07, 0x00});
    msAdpcmLying[16] = 0x88; // cbSize claims 5000 bytes of coefficients the chunk does not hold
    msAdpcmLying[17] = 0x13;
    // The cuts fall inside a field or chunk: 7 bytes leave three of the RIFF size's four, and 30
    // bytes leave 10 of the format's 16. A RIFF size of 30 ends the walk at byte 38, inside the
    // data chunk's header, which starts at 36, although the samples are there.
    const Case failing[] = {
        {"not RIFF", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
        {"cut inside the RIFF header", std::vector<uint8_t>(whole.begin(), whole.begin() + 7)},
        {"cut inside the format", std::vector<uint8_t>(whole.begin(), whole.begin() + 30)},
        {"no format", ChunkWriter().chunk("data", data).bytes()},
        {"no data", ChunkWriter().chunk("fmt ", fmt).bytes()},
        {"format too short", ChunkWriter()
                                 .chunk("fmt ", std::vector<uint8_t>(fmt.begin(), fmt.begin() + 12))
                                 .chunk("data", data)
                                 .bytes()},
        {"three channels",
         ChunkWriter().chunk("fmt ", pcmFormat(3, 16)).chunk("data", data).bytes()},
        {"block align of zero", ChunkWriter()
                                    .chunk("fmt ", formatChunk(1, 1, 22050, 16, 0, {}, false))
                                    .chunk("data", data)
                                    .bytes()},
        {"codec extra data past its chunk",
         ChunkWriter().chunk("fmt ", msAdpcmLying).chunk("data", data).bytes()},
        {"a codec we do not have", ChunkWriter()
                                       .chunk("fmt ", formatChunk(0x22, 1, 8000, 1, 32, {0, 0}))
                                       .chunk("data", data)
                                       .bytes()},
        {"a chunk past 2 GiB hides the data", ChunkWriter()
                                                  .chunk("fmt ", fmt)
                                                  .chunk("junk", {1, 2}, 0x80000000u)
                                                  .chunk("data", data)
                                                  .bytes()},
        {"RIFF size ends before data",
         ChunkWriter().chunk("fmt ", fmt).chunk("data", data).bytes(30)},
    };
    for (const Case& c : failing) {
        SCOPED_TRACE(c.name);
        Opened o;
        open(c.file, &o);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.error, SND_ERR_FILE_FORMAT);
        EXPECT_EQ(o.conversion, nullptr);
    }

    // Data claimed past the end of the file: only what the file holds.
    std::vector<uint8_t> cut = whole;
    // The data header still claims 200 bytes while 140 are left. The missing 60 are whole 16 bit
    // samples, so both lengths come out as exactly what remains.
    cut.resize(cut.size() - 60);
    Opened shorter;
    open(cut, &shorter);
    ASSERT_TRUE(shorter.ok);
    EXPECT_EQ(shorter.dataLength, 200 - 60);
    EXPECT_EQ(shorter.pcmLength, 200 - 60);
    // Sizes of 2 GiB and more, "length unknown" among them, are clamped the same way.
    for (uint32_t claimed : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFF0u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(claimed);
        Opened huge;
        // The sizes reach the writer as 64 bit values, so 0xFFFFFFFF stays positive and is not
        // taken for the default of -1. From 0x80000000 up they would be negative as a 32 bit int.
        // Unlike the oversized junk chunk above, an oversized data chunk does not fail the open.
        open(ChunkWriter().chunk("fmt ", fmt).chunk("data", data, claimed).bytes(0xFFFFFFFFu),
             &huge);
        ASSERT_TRUE(huge.ok) << huge.error;
        EXPECT_EQ(huge.dataLength, int(data.size()));
        EXPECT_EQ(huge.pcmLength, int(data.size()));
    }

    // A huge cue count in a small chunk, labels with sizes below 4 or far past the list, and a
    // label text longer than a name: bounded, named within 255 characters.
    Stream s;
    // The chunk holds two records of 24 bytes whatever its count says, and the claimed count times
    // 24 does not fit 32 bits. The number of points must therefore follow from the chunk's size.
    std::vector<uint8_t> cues = cueChunk({{1, 10}, {2, 20}}, 0xFFFFFFFFu);
    const std::string longText(600, 'x');
    Opened hostile;
    open(ChunkWriter()
             .chunk("fmt ", fmt)
             .chunk("cue ", cues)
             .chunk("LIST", adtlList({{2, longText}, {1, "", 2}, {1, "late", 0x7FFFFFF0}}))
             .chunk("data", data)
             .bytes(),
         &hostile, &s.stream);
    ASSERT_TRUE(hostile.ok);
    auto points = s.points();
    ASSERT_EQ(points.size(), 2u);
    // The cue at offset 10 stays unnamed: one of its labels declares 2 bytes, less than the
    // identifier alone needs, and the other reaches far beyond the list.
    EXPECT_EQ(points[0].second, "");
    EXPECT_EQ(points[1].second, std::string(255, 'x'));
}

// Compressed data through the converter: the decoded length and the converted bytes equal sox's
// decoding of the same file.
TEST(WavReaderTest, CompressedDataConvertsAsSoxDecodesIt) {
    // An array rather than a pointer to the literal, because mkdtemp writes the folder's real name
    // over the X characters.
    char folder[] = "/tmp/fennimoor-wav-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder;
    const std::string source = dir + "/source.wav", ima = dir + "/ima.wav", raw = dir + "/ima.raw";
    // The steps are joined with &&, so a failure in one makes the result nonzero and ends the
    // test; sox must be installed. -R makes the source repeatable, and -D turns off dither, which
    // could change samples and spoil the byte comparison.
    ASSERT_EQ(std::system(("sox -R -n -r 22050 -c 2 -b 16 " + source +
                           " synth 0.5 sine 440 sine 660 2>/dev/null && sox " + source +
                           " -e ima-adpcm " + ima + " && sox -D " + ima +
                           " -e signed-integer -b 16 -t raw " + raw)
                              .c_str()),
              0);
    auto readAll = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    };
    const std::vector<uint8_t> file = readAll(ima), reference = readAll(raw);
    // Both files are in memory by now, so the folder goes before the assertions below can leave
    // the test early.
    std::system(("rm -rf " + dir).c_str());

    Opened o;
    open(file, &o);
    ASSERT_TRUE(o.ok);
    // Here the stream is set, unlike for PCM: this is the mark of data that must pass through
    // wavConvert.
    ASSERT_NE(o.conversion->stream, nullptr);
    EXPECT_EQ(o.mode, uint32_t(SND_16BITS | SND_SIGNED | SND_STEREO));
    // Bytes 32 and 33 are the block align field when the format is the first chunk: 12 + 8 + 12.
    // Compressed data is read in whole codec blocks, not in sample frames.
    EXPECT_EQ(o.readBlock, int(file[32] | (file[33] << 8)));
    EXPECT_EQ(o.pcmLength, int(reference.size()));
    std::vector<uint8_t> compressed(file.begin() + o.dataStart,
                                    file.begin() + o.dataStart + o.dataLength);
    std::vector<uint8_t> pcm(size_t(o.pcmLength));
    // Passes the size of the output buffer in and gets the number of bytes written back.
    int bytes = o.pcmLength;
    ASSERT_TRUE(wavConvert(o.conversion, compressed.data(), o.dataLength, pcm.data(), &bytes));
    EXPECT_EQ(bytes, o.pcmLength);
    EXPECT_EQ(pcm, reference);
    // Without a converter nothing happens.
    sndWavConversion plain{nullptr, nullptr};
    int untouched = 77;
    // Success here does not mean that the count was set: with no stream it keeps the caller's 77.
    // A caller with plain PCM must go on using its own length.
    EXPECT_TRUE(wavConvert(&plain, compressed.data(), 10, pcm.data(), &untouched));
    EXPECT_EQ(untouched, 77);
}

} // namespace
