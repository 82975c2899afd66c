// util::Vector3D: construction, normalising, scaling and random placement between two corners.
#include "util/Vector3D.h"

#include "platform/kernel/kernel.h"
#include "util/Random.h"

#include <gtest/gtest.h>

namespace {

TEST(Vector3D, ConstructionNormaliseAndScale) {
    struct Case {
        const char* name;
        util::Vector3D v;
        float x, y, z;
    } cases[] = {
        {"default", util::Vector3D(), 0, 0, 1},
        {"two components", util::Vector3D(2, 3), 2, 3, 1},
        {"three components", util::Vector3D(2, 3, 4), 2, 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.x, c.v.x);
        EXPECT_EQ(c.y, c.v.y);
        EXPECT_EQ(c.z, c.v.z);
    }
    // Dividing by a length of 0 would give NaN, and a NaN in one component would make the sum
    // differ from 0.
    util::Vector3D zero(0, 0, 0);
    zero.normalize();
    EXPECT_EQ(0.0f, zero.x + zero.y + zero.z) << "length 0 stays unchanged, no NaN";
    // The length is the square root of 9 + 16, which is 5, so the components become 3 / 5 and 4 /
    // 5.
    util::Vector3D v(3, 0, 4);
    v.normalize();
    EXPECT_FLOAT_EQ(0.6f, v.x);
    EXPECT_FLOAT_EQ(0.0f, v.y);
    EXPECT_FLOAT_EQ(0.8f, v.z);
    v.scale(10);
    EXPECT_FLOAT_EQ(6.0f, v.x);
    EXPECT_FLOAT_EQ(8.0f, v.z);
}

TEST(Vector3D, RandomBetweenDrawsOneFractionPerComponent) {
    // This call has to come before crtSrand: a thread's first fraction seeds the generator, which
    // would otherwise discard the seed 31337 set below.
    randomFraction(); // this thread's runtime generator is seeded from now on
    crtSrand(31337);
    // Three draws predict the components, and the fourth shows where the generator must stand
    // afterwards.
    int draws[4];
    for (int& draw : draws) {
        draw = crtRand();
    }
    // Setting the same seed again replays the recorded draws for setRandomBetween.
    crtSrand(31337);
    util::Vector3D v;
    v.setRandomBetween(util::Vector3D(-1, 2, 10), util::Vector3D(1, -2, 10));
    EXPECT_FLOAT_EQ(float(-1 + 2 * (draws[0] / 32768.0)), v.x);
    EXPECT_FLOAT_EQ(float(2 + 4 * (draws[1] / 32768.0)), v.y) << "first + |first - second| x r";
    // Both corners have z = 10, so the span is 0 and the draw cannot move the result. It is still
    // taken, as the next check shows.
    EXPECT_FLOAT_EQ(10.0f, v.z);
    EXPECT_EQ(draws[3], crtRand()) << "one draw for each of the three components";
}

} // namespace
