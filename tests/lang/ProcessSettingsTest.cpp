// The process-wide settings beside the resource chain, and the system queries.
#include "lang/ProcessSettings.h"
#include "lang/SystemQueries.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// The settings are global to the process, so the tests that change one put it back before they
// end. The remaining tests check fixed answers and the separators read from the environment's
// locale.
TEST(ProcessSettingsTest, DebugModeIsClearUntilSet) {
    EXPECT_FALSE(isDebugMode());
    setDebugMode(true);
    EXPECT_TRUE(isDebugMode());
    setDebugMode(false);
    EXPECT_FALSE(isDebugMode());
}

TEST(ProcessSettingsTest, DefaultFontNameIsArialUntilChanged) {
    EXPECT_STREQ(getDefaultFontName().getBytes(), "Arial");
    setDefaultFontName(lang::String("Liberation Serif"));
    EXPECT_STREQ(getDefaultFontName().getBytes(), "Liberation Serif");
    setDefaultFontName(lang::String("Arial"));
}

TEST(ProcessSettingsTest, ScreenAndFontAnswers) {
    EXPECT_EQ(getScreenBitDepth(), 32);
    EXPECT_TRUE(getFontSmoothing());
}

TEST(ProcessSettingsTest, LocaleSeparatorsOfThePlainLocale) {
    const char* old = std::getenv("LC_ALL");
    // Copied because setenv may invalidate the pointer getenv returned.
    const std::string saved = old != nullptr ? old : "";
    setenv("LC_ALL", "C", 1);
    char buffer[8];
    // The result counts the closing zero byte: "." gives 2, and the plain locale's empty thousands
    // separator gives 1.
    EXPECT_EQ(getLocaleDecimalSeparator(buffer, sizeof buffer), 2);
    EXPECT_STREQ(buffer, ".");
    EXPECT_EQ(getLocaleThousandSeparator(buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "");
    if (old != nullptr) {
        // An unset variable is removed again, since setting it to "" would not be the same state.
        setenv("LC_ALL", saved.c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }
}

} // namespace
