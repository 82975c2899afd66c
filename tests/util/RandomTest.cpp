// util::Random: the sequence pinned for a few seeds, the bounded draws and their edge cases.
#include "util/Random.h"

#include "platform/kernel/kernel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace {

std::vector<uint32_t> rawDraws(util::Random& random, int count) {
    std::vector<uint32_t> draws;
    for (int i = 0; i < count; ++i) {
        draws.push_back(static_cast<uint32_t>(random.nextInt()));
    }
    return draws;
}

// The expected values were computed once by a separate short program (Python, written from the
// algorithm's description alone and sharing no code with util::Random): the runtime generator
// (x 214013 + 2531011, bits 16-30), the seeding (skip r mod 10000 draws, 256 seed words, eight
// words from 0x9e3779b9 mixed four times, two absorbing passes), ISAAC's batch with right rotations
// in place of right shifts, results handed out from index 255 down, and the bounded draw
// (arithmetic shift by 32 - bit length, mask, reject above n).
TEST(Random, SequencePinnedForSeeds) {
    struct Case {
        uint32_t seed;
        // Draws number 0, 1, 2, 3, 4, 255 (last of the first batch), 256, 257 and 599.
        uint32_t expected[9];
    } cases[] = {
        {0u,
         {0xf5763d5d, 0x68631942, 0x54bbe0cb, 0xf944a695, 0x533eb2da, 0xf3379c02, 0xadbb7166,
          0x4048b1ee, 0x37db0901}},
        {1u,
         {0x5fb2d504, 0x43c41b41, 0x6456df26, 0x8a56c9e8, 0x264bf9da, 0xa3f6f5f1, 0x62105663,
          0x7d8b262a, 0xf6e58f15}},
        {12345u,
         {0x6c380825, 0xa877594a, 0x7d25ba6a, 0x834c5bf9, 0x5f899020, 0x6d9e4703, 0x13d4619e,
          0x720d2093, 0xc6d9a0fd}},
        {0xDEADBEEFu,
         {0x593b3441, 0x0f0f6c50, 0xaadd708d, 0xea4c488b, 0x9be6009b, 0x2c653d8c, 0x74b3bdb8,
          0xf7016dd3, 0x2eed9cda}},
    };
    const int picks[9] = {0, 1, 2, 3, 4, 255, 256, 257, 599};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed);
        util::Random random;
        random.setSeed(static_cast<int>(c.seed));
        std::vector<uint32_t> draws = rawDraws(random, 600);
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(c.expected[i], draws[picks[i]]) << "draw " << picks[i];
        }
    }
}

TEST(Random, BoundedDrawsPinnedForSeeds) {
    struct Case {
        int seed;
        int bound;
        std::vector<int> expected;
    } cases[] = {
        {42, 51, {48, 13, 21, 50, 31, 50, 25, 20, 46, 15, 32, 42, 8, 42, 5, 24}},
        {7, 1, {0, 1, 1, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 1, 0}},
        {7, 1000, {30, 696, 904, 718, 391, 688, 413, 402}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << " bound " << c.bound);
        util::Random random;
        random.setSeed(c.seed);
        std::vector<int> got;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            got.push_back(random.nextInt(c.bound));
        }
        EXPECT_EQ(c.expected, got);
    }
}

TEST(Random, ReseedingRepeatsTheSequenceAndObjectsAgree) {
    util::Random first, second;
    first.setSeed(99);
    second.setSeed(99);
    std::vector<uint32_t> a = rawDraws(first, 700);
    EXPECT_EQ(a, rawDraws(second, 700));
    first.setSeed(99);
    EXPECT_EQ(a, rawDraws(first, 700)) << "setSeed starts over, accumulators included";
}

TEST(Random, BoundsWithoutDrawingAndInEitherOrder) {
    util::Random random, witness;
    random.setSeed(5);
    witness.setSeed(5);
    // Cases that must not draw: the next raw value still matches an untouched twin afterwards.
    EXPECT_EQ(0, random.nextInt(0));
    EXPECT_EQ(0, random.nextInt(-7));
    EXPECT_EQ(3, random.nextInt(3, 3));
    EXPECT_EQ(witness.nextInt(), random.nextInt());

    struct Case {
        int a, b, low, high;
    } cases[] = {{5, 2, 2, 5}, {2, 5, 2, 5}, {-3, 3, -3, 3}, {10, -10, -10, 10}, {0, 1, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ".." << c.b);
        bool sawLow = false, sawHigh = false;
        for (int i = 0; i < 2000; ++i) {
            int value = random.nextInt(c.a, c.b);
            ASSERT_GE(value, c.low);
            ASSERT_LE(value, c.high);
            sawLow |= value == c.low;
            sawHigh |= value == c.high;
        }
        EXPECT_TRUE(sawLow && sawHigh) << "both bounds are reachable";
    }
    for (int n : {1, 2, 3, 7, 8, 51, 1000, 0x7FFFFFFF}) {
        for (int i = 0; i < 300; ++i) {
            int value = random.nextInt(n);
            ASSERT_GE(value, 0) << n;
            ASSERT_LE(value, n) << n;
        }
    }
}

TEST(Random, SeedingDrawsFromTheCallingThreadsRuntimeGenerator) {
    // setSeed re-seeds the runtime generator of its thread and leaves it advanced past its draws;
    // another thread's runtime generator is untouched.
    crtSrand(777);
    int expectedOther = crtRand();
    crtSrand(777);
    std::thread([] {
        util::Random random;
        random.setSeed(1);
    }).join();
    EXPECT_EQ(expectedOther, crtRand());
}

TEST(Random, RandomFractionStaysInTheUnitInterval) {
    for (int i = 0; i < 1000; ++i) {
        double value = randomFraction();
        ASSERT_GE(value, 0.0);
        ASSERT_LT(value, 1.0);
    }
    // After the first call of this thread, draws follow the runtime generator.
    crtSrand(4242);
    int expected = crtRand();
    crtSrand(4242);
    EXPECT_EQ(expected / 32768.0, randomFraction());
}

} // namespace
