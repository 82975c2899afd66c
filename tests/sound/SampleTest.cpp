// Samples: the table and its growth, mode normalisation, loop points and modes with the guard
// frame, writing with conversion, raw loading and its post-conversions, refused sources.
#include "SoundEngineFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Exercises sample records from allocation to release through the public calls, reading results
// back from the sample itself and from the engine state. Each test builds its own
// SoundEngineFixture, so table slots, channels and the last error start afresh. Samples placed in
// the table are left for the fixture to free. Most refusal checks clear the error first, so that a
// code left by an earlier call cannot satisfy them. Tests that need sound play a sample and
// inspect the blocks the fixture captures.
TEST(Samples, TableGrowsByTwoHundredFiftySixSlots) {
    SoundEngineFixture engine(22050, 4);
    // The fixture starts with 256 slots, so these calls fill indices 0 to 255 and the next one has
    // to grow the table.
    for (int i = 0; i < 256; ++i) {
        ASSERT_NE(sndSampleAlloc(-1, 10, 0, 22050, 255, 128, 255), nullptr);
    }
    sndSample* next = sndSampleAlloc(-1, 10, 0, 22050, 255, 128, 255);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->index, 256);
    EXPECT_EQ(sndState->sampleSlots, 512);
    // An occupied slot is freed and reused.
    sndSample* again = sndSampleAlloc(3, 10, 0, 22050, 255, 128, 255);
    EXPECT_EQ(sndState->samples[3], again);
    // A length of zero is refused with null, not answered with an empty sample.
    EXPECT_EQ(sndSampleAlloc(-1, 0, 0, 22050, 255, 128, 255), nullptr);
    EXPECT_EQ(sndGetError(), SND_ERR_INVALID_PARAM);
}

TEST(Samples, CreationNormalisesTheModeAndZeroFillsTheData) {
    SoundEngineFixture engine(22050, 4);
    struct Case {
        uint32_t given;
        uint32_t stored;
    };
    // Where both bits of a pair are given, 16-bit wins over 8-bit and stereo over mono. Data is
    // stored signed whatever was asked, the hardware bit is dropped, and the ADPCM mode here
    // becomes plain 16-bit.
    const Case cases[] = {
        {0, SND_MONO | SND_8BITS | SND_LOOP_OFF | SND_SIGNED},
        {SND_16BITS | SND_8BITS | SND_STEREO | SND_MONO | SND_UNSIGNED,
         SND_16BITS | SND_STEREO | SND_LOOP_OFF | SND_SIGNED},
        {SND_HW2D | SND_LOOP_NORMAL, SND_MONO | SND_8BITS | SND_LOOP_NORMAL | SND_SIGNED},
        {SND_ADPCM_36, SND_MONO | SND_16BITS | SND_LOOP_OFF | SND_SIGNED},
    };
    for (const Case& c : cases) {
        sndSample* s = sndSampleAlloc(-1, 100, c.given, 22050, 255, 128, 255);
        ASSERT_NE(s, nullptr) << c.given;
        EXPECT_EQ(s->mode, c.stored) << std::hex << c.given;
        EXPECT_FALSE(s->hardware);
        for (int i = 0; i < sndSampleBytes(s); ++i) {
            ASSERT_EQ(s->data[i], 0);
        }
    }
    sndSample* s = sndSampleAlloc(-2, 5, 0, 1, 2, 3, 4);
    EXPECT_EQ(s->index, -2);
    EXPECT_EQ(s->maxPlays, -1);
    EXPECT_EQ(s->baseNoteRate, 8363);
    int f, v, p, pr, fv = -1;
    ASSERT_TRUE(sndSampleGetDefaultsEx(s, &f, &v, &p, &pr, &fv, nullptr, nullptr));
    // The four defaults given at creation add up to 1 + 2 + 3 + 4 = 10, so the fifth must have
    // been written as 0; left at -1, the sum would be 9.
    EXPECT_EQ(f + v + p + pr + fv, 10);
    EXPECT_FALSE(sndSampleGetDefaults(nullptr, &f, nullptr, nullptr, nullptr));
    // Index -2 lies outside the sample table that the fixture walks at its end, so this sample
    // must be freed here.
    sndSampleFree(s);
}

TEST(Samples, LoopPointsAndModes) {
    SoundEngineFixture engine(22050, 4);
    sndSample* s = sndSampleAlloc(-1, 1000, SND_2D, 22050, 255, 128, 255);
    sndClearError();
    EXPECT_FALSE(sndSampleSetLoopPoints(s, 10, 5));
    EXPECT_EQ(sndGetError(), SND_ERR_INVALID_PARAM);
    // Frames run from 0 to 999, so a start equal to the length is already out of range.
    EXPECT_FALSE(sndSampleSetLoopPoints(s, 1000, 1001));
    // An end past the data is lowered to the last frame. The end is inclusive, which gives a
    // length of 999 - 0 + 1 = 1000.
    ASSERT_TRUE(sndSampleSetLoopPoints(s, 0, 1000000));
    EXPECT_EQ(s->loopStart, 0u);
    EXPECT_EQ(s->loopLength, 1000u);
    ASSERT_TRUE(sndSampleSetMode(s, SND_LOOP_BIDI));
    EXPECT_EQ(s->mode & (SND_LOOP_OFF | SND_LOOP_NORMAL | SND_LOOP_BIDI), SND_LOOP_BIDI);
    EXPECT_EQ(s->mode & SND_2D, 0u); // the 2D bit follows the mode given
    // With both loop bits given, the normal loop wins.
    ASSERT_TRUE(sndSampleSetMode(s, SND_LOOP_NORMAL | SND_LOOP_BIDI | SND_2D));
    EXPECT_EQ(s->mode & (SND_LOOP_NORMAL | SND_LOOP_BIDI), SND_LOOP_NORMAL);
    EXPECT_NE(s->mode & SND_2D, 0u);
}

// The frame after a loop's end holds what an interpolating mixer must read there: the loop
// start (normal), the loop end (ping-pong), silence (one shot). The real frame comes back before
// anyone writes.
TEST(Samples, LoopGuardFrameFollowsTheLoopMode) {
    SoundEngineFixture engine(22050, 4);
    // Frame i holds 100 * (i + 1), so a value read from the guard frame tells which frame it was
    // copied from.
    std::vector<int16_t> values(10);
    for (int i = 0; i < 10; ++i) {
        values[static_cast<size_t>(i)] = static_cast<int16_t>(100 * (i + 1));
    }
    sndSample* s = SoundEngineFixture::sample16(values, SND_LOOP_NORMAL);
    // This pointer is used to the end of the test, across mode changes and a lock, so the checks
    // count on the data staying in place.
    const int16_t* data = reinterpret_cast<const int16_t*>(s->data);
    // Frames 2 to 5 loop, both ends included, so the guard lands on frame 6 and hides its real
    // value, 700.
    ASSERT_TRUE(sndSampleSetLoopPoints(s, 2, 5));
    EXPECT_EQ(s->guardPosition, 6);
    EXPECT_EQ(data[6], 300); // loop start
    sndSampleSetMode(s, SND_LOOP_BIDI);
    EXPECT_EQ(data[6], 600); // loop end
    sndSampleSetMode(s, SND_LOOP_OFF);
    EXPECT_EQ(data[6], 700); // restored
    // Without a loop the guard sits just past the last frame, so the data block needs room for one
    // frame more than its length.
    EXPECT_EQ(s->guardPosition, 10);
    EXPECT_EQ(data[10], 0);
    // The loop points outlive the one-shot mode: the guard goes back to frame 6 without setting
    // them again.
    sndSampleSetMode(s, SND_LOOP_NORMAL);
    void* p1;
    void* p2;
    int l1, l2;
    // Offset and length are in bytes: 20 bytes cover all ten 16-bit frames, so one piece is enough
    // and the second pointer is null.
    ASSERT_TRUE(sndSampleLock(s, 0, 20, &p1, &p2, &l1, &l2));
    EXPECT_EQ(data[6], 700); // the real frame while locked
    EXPECT_EQ(l1, 20);
    EXPECT_EQ(p2, nullptr);
    ASSERT_TRUE(sndSampleUnlock(s, p1, p2, l1, l2));
    EXPECT_EQ(data[6], 300);
    sndClearError();
    // Offset 21 lies beyond the 20 bytes of data. A refused lock also clears its outputs, so no
    // pointer from the previous lock survives.
    EXPECT_FALSE(sndSampleLock(s, 21, 2, &p1, &p2, &l1, &l2));
    EXPECT_EQ(sndGetError(), SND_ERR_INVALID_PARAM);
    EXPECT_EQ(p1, nullptr);
    EXPECT_EQ(l1, 0);
}

TEST(Samples, WritingConvertsWidthSignAndDelta) {
    SoundEngineFixture engine(22050, 4);
    sndSample* wide = sndSampleAlloc(-1, 4, SND_16BITS, 22050, 255, 128, 255);
    // Widening flips the sign bit and moves the byte to the top half: 0xFF becomes 0x7F, then
    // 0x7F00, while 0x00 becomes -128, then -32768.
    const uint8_t unsignedBytes[] = {0x80, 0xFF, 0x00, 0x81};
    ASSERT_TRUE(sndSampleUploadAll(wide, unsignedBytes, SND_8BITS | SND_UNSIGNED));
    const int16_t* w = reinterpret_cast<const int16_t*>(wide->data);
    EXPECT_EQ(w[0], 0);
    EXPECT_EQ(w[1], 0x7F00);
    EXPECT_EQ(w[2], -32768);
    EXPECT_EQ(w[3], 0x0100);

    sndSample* narrow = sndSampleAlloc(-1, 3, SND_8BITS, 22050, 255, 128, 255);
    // Narrowing keeps the high byte and does not round: -2 is 0xFFFE and gives 0xFF, which is -1,
    // not 0.
    const int16_t words[] = {0x1234, -2, 0x7FFF};
    ASSERT_TRUE(sndSampleUploadAll(narrow, words, SND_16BITS));
    EXPECT_EQ(narrow->data[0], 0x12);
    EXPECT_EQ(narrow->data[1], 0xFF);
    EXPECT_EQ(narrow->data[2], 0x7F);

    const uint8_t deltas[] = {10, 5, 0xFB, 0xFF}; // 10, 15, 10, 9
    // The running sum treats 0xFB as -5. Only three bytes are asked for, so the fourth delta is
    // not used.
    ASSERT_TRUE(sndSampleWrite(narrow, deltas, 0, 3, SND_8BITS | SND_DELTA));
    EXPECT_EQ(narrow->data[0], 10);
    EXPECT_EQ(narrow->data[1], 15);
    EXPECT_EQ(narrow->data[2], 10);

    // Block-coded ADPCM sources have no decoder: refused, nothing copied.
    sndClearError();
    EXPECT_FALSE(sndSampleWrite(narrow, deltas, 0, 4, SND_ADPCM_36));
    EXPECT_EQ(sndGetError(), SND_ERR_FILE_FORMAT);
    EXPECT_FALSE(sndSampleUploadAll(narrow, deltas, SND_ADPCM_8));
    // Still the first value of the delta write, so the refused upload left the data alone.
    EXPECT_EQ(narrow->data[0], 10);
    sndClearError();
    // Creation refuses this ADPCM mode outright, unlike SND_ADPCM_36, which the normalisation test
    // sees stored as 16-bit.
    EXPECT_EQ(sndSampleAlloc(-1, 28, SND_ADPCM_16, 22050, 255, 128, 255), nullptr);
    EXPECT_EQ(sndGetError(), SND_ERR_FILE_FORMAT);
}

TEST(Samples, RawLoadingAndItsConversions) {
    SoundEngineFixture engine(22050, 4);
    std::vector<int16_t> frames(2000);
    for (int i = 0; i < 1000; ++i) {
        // Left climbs by 30 a frame and right falls by 10, so swapped or shifted channels show;
        // the largest value, 999 * 30 = 29970, still fits 16 bits.
        frames[static_cast<size_t>(2 * i)] = static_cast<int16_t>(i * 30);
        frames[static_cast<size_t>(2 * i + 1)] = static_cast<int16_t>(-i * 10 - 1);
    }
    const uint32_t raw = SND_LOAD_MEMORY | SND_LOAD_RAW;
    sndSample* stereo = sndSampleLoad(-1, frames.data(), raw | SND_16BITS | SND_STEREO, 0, 4000);
    ASSERT_NE(stereo, nullptr);
    EXPECT_EQ(stereo->length, 1000u);
    EXPECT_EQ(stereo->defaultPan, -1);
    EXPECT_EQ(sndGetError(), SND_ERR_NONE);

    sndSample* mono =
        sndSampleLoad(5, frames.data(), raw | SND_16BITS | SND_STEREO | SND_FORCE_MONO, 0, 4000);
    ASSERT_NE(mono, nullptr);
    EXPECT_EQ(sndState->samples[5], mono);
    EXPECT_EQ(mono->index, 5);
    EXPECT_NE(mono->mode & SND_MONO, 0u);
    EXPECT_STREQ(mono->name, "Memory file");
    const int16_t* m = reinterpret_cast<const int16_t*>(mono->data);
    for (int i = 0; i < 1000; ++i) {
        // Each sum is 20 * i - 1, an odd number, so the rounding is tested too: frame 0 gives -1
        // >> 1 = -1, where a division by two would give 0.
        ASSERT_EQ(m[i], (i * 30 + (-i * 10 - 1)) >> 1) << i;
    }

    // On a raw load the two width bits together mean 16-bit source data stored as 8-bit. Without
    // the stereo bit, the 4000 bytes are 2000 mono frames.
    sndSample* eight = sndSampleLoad(-1, frames.data(), raw | SND_16BITS | SND_8BITS, 0, 4000);
    ASSERT_NE(eight, nullptr);
    EXPECT_NE(eight->mode & SND_8BITS, 0u);
    EXPECT_EQ(eight->length, 2000u);
    EXPECT_EQ(static_cast<int8_t>(eight->data[1]), static_cast<int8_t>(frames[1] >> 8));

    // A view inside the block.
    sndSample* view = sndSampleLoad(-1, frames.data(), raw | SND_16BITS, 400, 40);
    ASSERT_NE(view, nullptr);
    // Offset and length count bytes: 40 bytes are 20 frames, and byte 400 is value 200 of the
    // source.
    EXPECT_EQ(view->length, 20u);
    EXPECT_EQ(reinterpret_cast<const int16_t*>(view->data)[0], frames[200]);

    sndClearError();
    // Without the raw bit the block needs a format the loader recognises, and bare sample values
    // have none.
    EXPECT_EQ(sndSampleLoad(-1, frames.data(), SND_LOAD_MEMORY, 0, 4000), nullptr);
    EXPECT_EQ(sndGetError(), SND_ERR_FILE_FORMAT);
    EXPECT_EQ(sndSampleLoad(-1, "/nonexistent.raw", SND_LOAD_RAW, 0, 0), nullptr);
    EXPECT_EQ(sndGetError(), SND_ERR_FILE_NOT_FOUND);
    EXPECT_EQ(sndSampleLoad(-1, nullptr, raw, 0, 4), nullptr);
    EXPECT_EQ(sndGetError(), SND_ERR_INVALID_PARAM);
}

// Freeing a sample first stops every channel that plays it.
TEST(Samples, FreeingStopsItsChannels) {
    SoundEngineFixture engine(22050, 4);
    sndSample* s = SoundEngineFixture::sample16(std::vector<int16_t>(50, 1000), SND_LOOP_NORMAL);
    int a = sndPlaySample(SND_FREE, s);
    int b = sndPlaySample(SND_FREE, s);
    // The slot number has to be read before the free, after which the record must not be touched.
    int slot = s->index;
    sndSampleFree(s);
    EXPECT_EQ(sndState->samples[slot], nullptr);
    // The low 12 bits of a handle give the channel's index in the table.
    EXPECT_EQ(sndState->channels[a & 0xFFF].currentSample, nullptr);
    EXPECT_EQ(sndState->channels[b & 0xFFF].currentSample, nullptr);
    std::vector<int16_t> out = engine.mix(1);
    EXPECT_EQ(out[200], 0);
}

// Interleaved data written to a multichannel sample lands in one block per sound channel, through
// a passing interleave buffer or (with 0x4000) one the sample keeps.
TEST(Samples, MultichannelSamplesPlayOnLinkedChannels) {
    for (uint32_t keep : {0u, static_cast<uint32_t>(SND_STOP_PREVIOUS)}) {
        SCOPED_TRACE(keep);
        SoundEngineFixture engine(22050, 4);
        sndSample* s = sndSampleAllocEx(
            -1, 64, SND_16BITS | SND_MULTICHANNEL | SND_2D | SND_LOOP_NORMAL | keep, 22050, 255, -1,
            255, 3);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->interleave != nullptr, keep != 0);
        std::vector<int16_t> interleaved(64 * 3);
        for (int f = 0; f < 64; ++f) {
            for (int c = 0; c < 3; ++c) {
                // Thousands name the sound channel and the rest the frame, so 2005 can only be
                // frame 5 of the second channel.
                interleaved[static_cast<size_t>(f * 3 + c)] =
                    static_cast<int16_t>(1000 * (c + 1) + f);
            }
        }
        ASSERT_TRUE(sndSampleUploadAll(s, interleaved.data(), SND_16BITS | SND_MULTICHANNEL));
        EXPECT_EQ(s->interleave != nullptr, keep != 0);
        // Each channel's block takes 128 bytes of data and 8 more, so the blocks start at bytes 0,
        // 136 and 272.
        int stride = 64 * 2 + 8;
        for (int c = 0; c < 3; ++c) {
            for (int f = 0; f < 64; ++f) {
                ASSERT_EQ(reinterpret_cast<const int16_t*>(s->data + c * stride)[f],
                          1000 * (c + 1) + f);
            }
        }
        int h = sndPlaySample(SND_FREE, s);
        ASSERT_GE(h, 0);
        sndChannel* first = sndChannelGet(h);
        ASSERT_NE(first->nextLinked, nullptr);
        ASSERT_NE(first->nextLinked->nextLinked, nullptr);
        EXPECT_TRUE(first->nextLinked->linked);
        std::vector<int16_t> out = engine.mix(2);
        // Frame 600 lies in the second block, well past the volume ramp at the start. It reads
        // source frame 600 % 64 = 24, so the sum is 1024 + 2024 + 3024 = 6072.
        EXPECT_EQ(out[2 * 600], 6000 + 3 * (600 % 64)); // all three channels, at gain 1
        sndChannelStop(h);
        // Stopping the first channel also breaks the chain, so its link must not be followed
        // afterwards.
        EXPECT_EQ(first->nextLinked, nullptr);
    }
}

} // namespace
