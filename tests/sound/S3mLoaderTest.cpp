// Reading S3M modules into songs: what the writer puts in comes out (names, counts, orders, pans,
// samples with their loops and signed data, every pattern cell); files without an order or cut
// short in their header fail with their error; damaged fields load clamped or empty, and no
// truncation or flipped byte makes the loader read outside the file.
#include "sound/music_formats3m.h"
#include "sound/rorozu_music.h"
#include "sound/rorozu_sample.h"
#include "tests/sound/SoundEngineFixture.h"
#include "tools/soundgen/MenuMusic.h"
#include "tools/soundgen/S3mFixtures.h"
#include "tools/soundgen/S3mWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using soundgen::S3mCell;
using soundgen::S3mModule;
using Bytes = std::vector<uint8_t>;

// Little-endian. at() throws on an offset outside the file, so a wrong offset in a test shows up
// as a failure, not as a stray read.
uint32_t word(const Bytes& b, size_t at) {
    return b.at(at) | (b.at(at + 1) << 8);
}

void putWord(Bytes& b, size_t at, uint32_t v) {
    b.at(at) = uint8_t(v);
    b.at(at + 1) = uint8_t(v >> 8);
}

void putDword(Bytes& b, size_t at, uint32_t v) {
    putWord(b, at, v & 0xFFFF);
    putWord(b, at + 2, v >> 16);
}

// Where the parts of a written module are.
struct Layout {
    // The counts are read once, here, while the pointers are read from the module at the time of
    // the call. The module is held by reference and must outlive the Layout; changing a count in
    // it later does not move the tables.
    explicit Layout(const Bytes& b)
        : orders(word(b, 32)), instruments(word(b, 34)), patterns(word(b, 36)), bytes(b) {}
    // The pointer table follows the 96-byte header and one byte per order. With 4 orders,
    // pointer(2) is 96 + 4 + 4 = 104.
    size_t pointer(size_t i) const { return 96 + orders + 2 * i; }
    size_t instrument(size_t i) const { return word(bytes, pointer(i)) * 16; }
    // Pattern pointers follow the instrument pointers in the same table, so pattern 0 of a module
    // with two instruments is entry 2. The stored value counts units of 16 bytes.
    size_t pattern(size_t p) const { return word(bytes, pointer(instruments + p)) * 16; }
    size_t panTable() const { return pointer(instruments + patterns); }
    size_t orders, instruments, patterns;
    const Bytes& bytes;
};

// The cell as the loader stores it, from the cell as the writer wrote it.
sndS3MCell expected(const S3mCell& c) {
    sndS3MCell out{};
    if (c.note == S3mCell::kNoteCut) {
        out.note = -1;
    } else if (c.note != S3mCell::kNoNote) {
        // The high nibble is the octave and the low one the semitone: 0x43 gives 4 * 12 + 3 + 1 =
        // 52. The added 1 keeps 0 free for an empty cell.
        out.note = int8_t((c.note >> 4) * 12 + (c.note & 15) + 1);
    }
    out.instrument = c.instrument;
    // Shifted by one for the same reason: 0 means no volume, volume 0 is stored as 1 and 64 as 65.
    out.volume = c.volume == S3mCell::kNoVolume ? 0 : uint8_t(c.volume + 1);
    out.effect = c.effect;
    out.parameter = c.parameter;
    return out;
}

// Fixture that owns the engine and the songs loaded through load. TearDown frees what is in
// m_songs and then expects the engine's song list to be empty, so a test that frees a song itself
// must take it out of m_songs.
class S3mLoaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_engine.ok()); }
    void TearDown() override {
        for (sndSong* song : m_songs) {
            sndMusicFree(song);
        }
        EXPECT_EQ(sndState->songs, nullptr) << "a song was left in the engine's list";
    }

    // Loads from memory as the music loader does; null with the error kept when it fails.
    sndSong* load(const Bytes& bytes, uint32_t mode = 0) {
        sndSong* song = sndMusicCreate();
        EXPECT_NE(song, nullptr);
        if (song == nullptr) {
            return nullptr;
        }
        sndSong* loaded = sndMusicLoadWorker(song, bytes.data(), SND_LOAD_MEMORY | mode, 0,
                                             static_cast<int>(bytes.size()));
        // Read before the song is freed, as later engine calls may replace the error.
        m_error = sndGetError();
        if (loaded == nullptr) {
            // A failed load does not free the song it was given, so it is freed here.
            sndMusicFree(song);
            return nullptr;
        }
        m_songs.push_back(song);
        return song;
    }

    static Bytes small() { return soundgen::writeS3m(smallModule()); }

    // Two instruments (16-bit looped, 8-bit one-shot), two patterns, three channels of which the
    // middle one is disabled in the file.
    static S3mModule smallModule() {
        S3mModule m = soundgen::S3mFixtures::empty(2);
        m.stereo = true;
        m.channelSettings = {0, 9, 3};
        m.instruments[1].sixteenBit = false;
        m.patterns.clear();
        for (int p = 0; p < 2; ++p) {
            soundgen::S3mPattern pattern(3);
            for (int row = 0; row < 64; row += 4) {
                // The notes sit on every fourth row and move along the channels: row 0 in channel
                // 0, row 4 in channel 1, row 8 in channel 2. Both patterns have a cell at row 0,
                // channel 0, and the damage tests rely on that.
                S3mCell& cell = pattern.at(row, row % 3);
                cell.note = S3mCell::noteByte(36 + row / 4 + p);
                cell.instrument = uint8_t(1 + (row / 4) % 2);
                cell.volume = uint8_t(row);
                cell.effect = uint8_t(1 + row % 26);
                cell.parameter = uint8_t(row * 3);
            }
            m.patterns.push_back(pattern);
        }
        m.orders = {0, 1, 255, 1};
        return m;
    }

    SoundEngineFixture m_engine;
    std::vector<sndSong*> m_songs;
    int m_error = 0;
};

void expectCells(const sndSong* song, const S3mModule& module) {
    // The song may hold more patterns than the module, but not fewer, or the loop would index past
    // them. An ASSERT here ends this helper, not the test that called it.
    ASSERT_GE(song->patternCount, static_cast<int>(module.patterns.size()));
    for (size_t p = 0; p < module.patterns.size(); ++p) {
        const soundgen::S3mPattern& pattern = module.patterns[p];
        ASSERT_EQ(song->patterns[p].rows, 64);
        for (int row = 0; row < 64; ++row) {
            for (int c = 0; c < pattern.channels; ++c) {
                sndS3MCell want = expected(pattern.at(row, c));
                // Cells lie row by row, channelCount to a row: row 4, channel 1 of a three-channel
                // song is cell 13.
                const sndS3MCell& got = song->patterns[p].cells[row * song->channelCount + c];
                ASSERT_EQ(got.note, want.note) << p << ":" << row << ":" << c;
                ASSERT_EQ(got.instrument, want.instrument) << p << ":" << row << ":" << c;
                ASSERT_EQ(got.volume, want.volume) << p << ":" << row << ":" << c;
                ASSERT_EQ(got.effect, want.effect) << p << ":" << row << ":" << c;
                ASSERT_EQ(got.parameter, want.parameter) << p << ":" << row << ":" << c;
            }
        }
    }
}

TEST_F(S3mLoaderTest, TheMenuMusicLoadsAsItWasWritten) {
    const S3mModule module = soundgen::MenuMusic::compose();
    sndSong* song = load(soundgen::writeS3m(module));
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->format, SND_MUSIC_FORMAT_S3M);
    EXPECT_STREQ(song->name, "Fennimoor Parlour");
    EXPECT_EQ(song->channelCount, 8);
    ASSERT_EQ(song->songLength, 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(song->orders[i], i);
    }
    EXPECT_EQ(song->patternCount, 6);
    EXPECT_EQ(song->initialSpeed, 6);
    EXPECT_EQ(song->initialTempo, 125);
    EXPECT_EQ(song->globalVolume, 64);
    EXPECT_EQ(song->masterVolume, 256);
    EXPECT_TRUE(song->looping);
    EXPECT_FALSE(song->fastVolumeSlides);
    for (int c = 0; c < 8; ++c) {
        // A file pan of 0 to 15 is scaled by 16, so 7 becomes 112. The song's table and the
        // channel itself must agree.
        EXPECT_EQ(song->defaultPan[c], module.pans[c] << 4) << c;
        EXPECT_EQ(song->channels[c].defaultPan, module.pans[c] << 4) << c;
    }
    ASSERT_EQ(song->sampleCount, 7);
    for (int i = 0; i < 7; ++i) {
        const soundgen::S3mInstrument& in = module.instruments[i];
        const sndSample* s = song->samples[i];
        SCOPED_TRACE(in.name);
        EXPECT_STREQ(s->name, in.name.c_str());
        EXPECT_EQ(s->length, in.data.size());
        EXPECT_EQ(s->baseNoteRate, static_cast<int>(in.baseRate));
        EXPECT_EQ(s->defaultVolume, in.volume);
        EXPECT_TRUE(s->songOwned);
        EXPECT_EQ(s->index, -2) << "outside the sample table";
        EXPECT_TRUE(s->mode & SND_16BITS);
        if (in.loop) {
            EXPECT_TRUE(s->mode & SND_LOOP_NORMAL);
            EXPECT_EQ(s->loopStart, in.loopStart);
            // The loop end in an S3M instrument is the first frame after the loop, so nothing is
            // added to the difference.
            EXPECT_EQ(s->loopLength, in.loopEnd - in.loopStart);
        } else {
            EXPECT_TRUE(s->mode & SND_LOOP_OFF);
            EXPECT_EQ(s->loopStart, 0u);
            EXPECT_EQ(s->loopLength, s->length);
        }
    }
    expectCells(song, module);
}

TEST_F(S3mLoaderTest, EveryOneEffectTestModuleLoadsAsWritten) {
    for (const soundgen::S3mFixture& fixture : soundgen::S3mFixtures::all()) {
        SCOPED_TRACE(fixture.name);
        sndSong* song = load(soundgen::writeS3m(fixture.module));
        ASSERT_NE(song, nullptr);
        EXPECT_EQ(song->channelCount, 1);
        EXPECT_EQ(song->defaultPan[0], 128) << "mono";
        EXPECT_EQ(song->songLength, static_cast<int>(fixture.module.orders.size()));
        EXPECT_EQ(song->initialSpeed, fixture.module.speed);
        EXPECT_EQ(song->initialTempo, fixture.module.tempo);
        EXPECT_EQ(song->sampleCount, 2);
        expectCells(song, fixture.module);
    }
}

TEST_F(S3mLoaderTest, ChannelsMapInFileOrderAndSampleDataIsStoredSigned) {
    const S3mModule module = smallModule();
    sndSong* song = load(soundgen::writeS3m(module));
    ASSERT_NE(song, nullptr);
    // Settings 0, 9 and 3: left, right, left; no pan table.
    ASSERT_EQ(song->channelCount, 3);
    EXPECT_EQ(song->defaultPan[0], 0);
    EXPECT_EQ(song->defaultPan[1], 255);
    EXPECT_EQ(song->defaultPan[2], 0);
    // The skip/end marker between the orders is dropped.
    ASSERT_EQ(song->songLength, 3);
    // The file's orders 0, 1, 255, 1 become 0, 1, 1.
    EXPECT_EQ(song->orders[2], 1);
    expectCells(song, module);
    for (int i = 0; i < 2; ++i) {
        const soundgen::S3mInstrument& in = module.instruments[i];
        sndSample* s = song->samples[i];
        const int width = in.sixteenBit ? 2 : 1;
        void* part1 = nullptr;
        void* part2 = nullptr;
        int length1 = 0, length2 = 0;
        ASSERT_TRUE(sndSampleLock(s, 0, static_cast<int>(in.data.size()) * width, &part1, &part2,
                                  &length1, &length2));
        ASSERT_EQ(length1, static_cast<int>(in.data.size()) * width);
        for (size_t f = 0; f < in.data.size(); ++f) {
            int value =
                in.sixteenBit ? static_cast<int16_t*>(part1)[f] : static_cast<int8_t*>(part1)[f];
            // The module keeps 16-bit values for both instruments. The 8-bit one is compared by
            // its high byte: 0x1234 is expected as 0x12.
            int want = in.sixteenBit ? in.data[f] : (in.data[f] >> 8);
            ASSERT_EQ(value, want) << in.name << " frame " << f;
        }
        sndSampleUnlock(s, part1, part2, length1, length2);
    }
    EXPECT_TRUE(song->samples[1]->mode & SND_8BITS);
}

TEST_F(S3mLoaderTest, LoopingFollowsTheLoadMode) {
    sndSong* plain = load(small());
    sndSong* once = load(small(), SND_LOOP_OFF);
    // With both flags given, the normal loop wins over loop off.
    sndSong* looped = load(small(), SND_LOOP_OFF | SND_LOOP_NORMAL);
    ASSERT_TRUE(plain && once && looped);
    EXPECT_TRUE(plain->looping);
    EXPECT_FALSE(once->looping);
    EXPECT_TRUE(looped->looping);
}

TEST_F(S3mLoaderTest, FilesThatCannotBeSongsFailWithTheirError) {
    // The error depends on how far the loader gets. At 40 bytes the signature at offset 44 is
    // missing, so the format is not recognised; at 80 bytes it is there but the 96-byte header is
    // not complete, which is a decoding error.
    const struct {
        const char* why;
        std::function<void(Bytes&)> spoil;
        int error;
    } cases[] = {
        {"no SCRM", [](Bytes& b) { b[44] = 'X'; }, SND_ERR_FILE_FORMAT},
        {"only 40 bytes", [](Bytes& b) { b.resize(40); }, SND_ERR_FILE_FORMAT},
        {"header cut short", [](Bytes& b) { b.resize(80); }, SND_ERR_FILE_DECODING},
        {"orders only markers",
         [](Bytes& b) {
             // Both 254 and 255 are markers that are dropped, so no order is left to play.
             for (size_t i = 0; i < word(b, 32); ++i) {
                 b[96 + i] = i % 2 ? 254 : 255;
             }
         },
         SND_ERR_FILE_FORMAT},
        {"no orders", [](Bytes& b) { putWord(b, 32, 0); }, SND_ERR_FILE_FORMAT},
        {"parapointers cut short", [](Bytes& b) { b.resize(Layout(b).pointer(2)); },
         SND_ERR_FILE_DECODING},
        {"parapointers beyond the file", [](Bytes& b) { putWord(b, 34, 0xFFFF); },
         SND_ERR_FILE_DECODING},
    };
    for (const auto& c : cases) {
        Bytes bytes = small();
        c.spoil(bytes);
        EXPECT_EQ(load(bytes), nullptr) << c.why;
        EXPECT_EQ(m_error, c.error) << c.why;
    }
    EXPECT_EQ(load(Bytes{}), nullptr);
}

TEST_F(S3mLoaderTest, DamagedFieldsLoadClampedOrEmpty) {
    // Each row damages the small module in one way and checks the song that still loads. Bytes
    // within a pattern count from its two-byte length: +2 is the first cell's mask, +3 the note,
    // +4 the instrument, +5 the volume, +6 the effect.
    const struct {
        const char* why;
        std::function<void(Bytes&)> spoil;
        std::function<void(const sndSong*)> check;
    } cases[] = {
        {"note with semitone 12",
         [](Bytes& b) {
             size_t at = Layout(b).pattern(0) + 2; // row 0: channel 0's note
             // The 0x20 bit says that a note and an instrument follow the mask byte; without it
             // the next byte would be something else.
             ASSERT_EQ(b[at] & 0x20, 0x20);
             // Octave 3, semitone 12: semitones run from 0 to 11, so the cell loads without a
             // note.
             b[at + 1] = 0x3C;
         },
         [](const sndSong* s) { EXPECT_EQ(s->patterns[0].cells[0].note, 0); }},
        {"note of octave 10", [](Bytes& b) { b[Layout(b).pattern(0) + 3] = 0xA0; },
         [](const sndSong* s) { EXPECT_EQ(s->patterns[0].cells[0].note, 0); }},
        {"volume column 200", [](Bytes& b) { b[Layout(b).pattern(0) + 5] = 200; },
         [](const sndSong* s) { EXPECT_EQ(s->patterns[0].cells[0].volume, 65); }},
        {"effect beyond Z", [](Bytes& b) { b[Layout(b).pattern(0) + 6] = 40; },
         [](const sndSong* s) { EXPECT_EQ(s->patterns[0].cells[0].effect, 0); }},
        {"instrument volume 99", [](Bytes& b) { b[Layout(b).instrument(0) + 28] = 99; },
         [](const sndSong* s) { EXPECT_EQ(s->samples[0]->defaultVolume, 64); }},
        {"global volume 200", [](Bytes& b) { b[48] = 200; },
         [](const sndSong* s) { EXPECT_EQ(s->globalVolume, 64); }},
        {"loop end beyond the sample",
         [](Bytes& b) { putDword(b, Layout(b).instrument(0) + 24, 100000); },
         [](const sndSong* s) {
             // A loop end of 100000 lies beyond the data, so the loop is dropped and the range
             // becomes the whole sample, rather than being clipped.
             EXPECT_TRUE(s->samples[0]->mode & SND_LOOP_OFF);
             EXPECT_EQ(s->samples[0]->loopLength, s->samples[0]->length);
         }},
        {"loop end before its start",
         [](Bytes& b) { putDword(b, Layout(b).instrument(0) + 20, 300); },
         [](const sndSong* s) { EXPECT_TRUE(s->samples[0]->mode & SND_LOOP_OFF); }},
        {"sample longer than the file",
         [](Bytes& b) { putDword(b, Layout(b).instrument(1) + 16, 0x7FFFFFFF); },
         [](const sndSong* s) {
             // The 8-bit sample's data is last in the file: it keeps what is there.
             EXPECT_EQ(s->samples[1]->length, 256u);
         }},
        {"instrument header beyond the file",
         [](Bytes& b) { putWord(b, Layout(b).pointer(0), 0xFFFF); },
         [](const sndSong* s) {
             // The unreadable instrument keeps its place as an empty sample, so the cells'
             // instrument numbers still fit the later ones.
             EXPECT_EQ(s->sampleCount, 2);
             EXPECT_EQ(s->samples[0]->length, 0u);
         }},
        {"pattern beyond the file", [](Bytes& b) { putWord(b, Layout(b).pointer(2), 0xFFFF); },
         [](const sndSong* s) {
             for (int i = 0; i < 64 * 3; ++i) {
                 EXPECT_EQ(s->patterns[0].cells[i].instrument, 0);
             }
             // The damage stays in pattern 0; its neighbour still loads.
             EXPECT_EQ(s->patterns[1].cells[0].instrument, 1);
         }},
        {"pattern length beyond the file",
         [](Bytes& b) {
             Layout l(b);
             putWord(b, l.pattern(1), 0xFFFF);
         },
         [](const sndSong* s) { EXPECT_EQ(s->patterns[1].cells[0].instrument, 1); }},
        {"pattern length cutting rows", [](Bytes& b) { putWord(b, Layout(b).pattern(0), 2 + 8); },
         [](const sndSong* s) {
             // The shortened length still covers row 0. The next row with a cell is row 4, at
             // index 4 * 3 + 1 = 13, and it must come out empty.
             EXPECT_EQ(s->patterns[0].cells[0].instrument, 1);
             for (int i = 3; i < 64 * 3; ++i) {
                 EXPECT_EQ(s->patterns[0].cells[i].instrument, 0) << i;
             }
         }},
        {"mono", [](Bytes& b) { b[51] &= 0x7F; },
         [](const sndSong* s) {
             // With the top bit of byte 51 cleared the module is mono, and the left and right
             // channel settings give way to the middle, 128.
             for (int c = 0; c < 3; ++c) {
                 EXPECT_EQ(s->defaultPan[c], 128);
             }
         }},
        {"more patterns than any order can reach",
         [](Bytes& b) {
             // 254 and 255 are markers, so orders can name patterns 0 to 253, which is 254
             // patterns. The 4000 added bytes make room for 2000 two-byte pointers, so that the
             // table fits in the file.
             putWord(b, 36, 2000);
             putWord(b, 34, 0);
             b.resize(b.size() + 4000, 0);
         },
         [](const sndSong* s) { EXPECT_EQ(s->patternCount, 254); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Bytes bytes = small();
        c.spoil(bytes);
        sndSong* song = load(bytes);
        ASSERT_NE(song, nullptr) << "error " << m_error;
        c.check(song);
    }
}

TEST_F(S3mLoaderTest, ThePanTableSetsThePansItMarks) {
    S3mModule module = smallModule();
    module.pans = {2, 7, 13};
    Bytes bytes = soundgen::writeS3m(module);
    size_t table = Layout(bytes).panTable();
    // Channel 1 loses its mark and falls back to its channel setting 9, right, which gives 255 and
    // not 7 << 4 = 112.
    bytes[table + 1] &= ~0x10; // the loader reads bit 0x10 as "pan set"
    sndSong* song = load(bytes);
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->defaultPan[0], 2 << 4);
    EXPECT_EQ(song->defaultPan[1], 255);
    EXPECT_EQ(song->defaultPan[2], 13 << 4);
}

// Every prefix of a module and many single-byte changes: a song or an error, never a read
// outside the file (the sanitiser builds check that) and never an endless unpacking.
TEST_F(S3mLoaderTest, TruncatedAndFlippedModulesLoadOrFail) {
    // Each damaged module either fails with a loader's error code or gives a song that plays.
    auto check = [this](const Bytes& bytes, const std::string& label) {
        sndSong* song = load(bytes);
        if (song == nullptr) {
            EXPECT_TRUE(m_error == SND_ERR_FILE_FORMAT || m_error == SND_ERR_FILE_DECODING ||
                        m_error == SND_ERR_MEMORY)
                << label << ": error " << m_error;
            return;
        }
        // The worker is called directly here, so the test marks the song as ready before playing
        // it.
        song->ready = true;
        EXPECT_GE(song->songLength, 1) << label;
        EXPECT_TRUE(sndMusicPlay(song)) << label << ": error " << sndGetError();
        m_engine.mix(3);
        EXPECT_TRUE(sndMusicStop(song)) << label;
        sndMusicFree(song);
        // load put this song last in m_songs. It is freed now, so it must leave the list or
        // TearDown would free it twice.
        m_songs.pop_back();
    };
    const Bytes whole = small();
    for (size_t length = 1; length <= whole.size(); length += 7) {
        check(Bytes(whole.begin(), whole.begin() + length), "cut to " + std::to_string(length));
    }
    // The fixed start value gives the same damage in every run, so the number in the label is
    // enough to find a failing module again.
    uint32_t state = 12345;
    for (int i = 0; i < 400; ++i) {
        Bytes bytes = whole;
        for (int flips = 0; flips < 4; ++flips) {
            state = state * 1103515245u + 12345u;
            // The low bits of this kind of generator repeat quickly, so they are shifted out
            // before use.
            size_t at = (state >> 8) % bytes.size();
            state = state * 1103515245u + 12345u;
            bytes[at] = uint8_t(state >> 16);
        }
        check(bytes, "flipped " + std::to_string(i));
    }
}

TEST_F(S3mLoaderTest, FreeingOneSongKeepsTheOthersListed) {
    sndSong* first = load(small());
    sndSong* second = load(small());
    sndSong* third = load(small());
    ASSERT_TRUE(first && second && third);
    // New songs go to the end of the list, so the first one loaded is the head.
    EXPECT_EQ(sndState->songs, first);
    EXPECT_TRUE(sndMusicFree(second));
    EXPECT_EQ(first->next, third);
    EXPECT_EQ(third->prev, first);
    EXPECT_TRUE(sndMusicFree(first));
    EXPECT_EQ(sndState->songs, third);
    EXPECT_EQ(third->prev, nullptr);
    // The other two are freed already; TearDown must see just this one.
    m_songs = {third};
    // Values 8 and 15 give rates below that of 0, and 16 wraps round to the rate of 0 again.
    EXPECT_EQ(sndMusicFinetuneRate(0), 8363);
    EXPECT_EQ(sndMusicFinetuneRate(8), 7895);
    EXPECT_EQ(sndMusicFinetuneRate(15), 8280);
    EXPECT_EQ(sndMusicFinetuneRate(16), 8363);
}

} // namespace
