// The GL driver's defaults: the software rasteriser draws on the calling thread unless the
// player chose otherwise.
#include "platform/d3d9/GlDriverPreload.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(GlDriverDefaultsTest, RasteriserThreadsDefaultToNoneAndAPlayersChoiceStays) {
    const char* before = std::getenv("LP_NUM_THREADS");
    const std::string kept = before ? before : "";
    const bool had = before != nullptr;
    struct Case {
        const char* set; // null: unset
        const char* expected;
    } cases[] = {{nullptr, "0"}, {"3", "3"}, {"0", "0"}};
    for (const Case& c : cases) {
        if (c.set)
            setenv("LP_NUM_THREADS", c.set, 1);
        else
            unsetenv("LP_NUM_THREADS");
        d3d9gl::setGlDriverDefaults();
        const char* now = std::getenv("LP_NUM_THREADS");
        ASSERT_NE(now, nullptr);
        EXPECT_STREQ(now, c.expected) << "set to " << (c.set ? c.set : "nothing");
    }
    if (had)
        setenv("LP_NUM_THREADS", kept.c_str(), 1);
    else
        unsetenv("LP_NUM_THREADS");
}

} // namespace
