// The number separators of the user's locale, read from the environment each time.
#include "platform/kernel/kernel.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

// Checks the decimal and thousands separators for locales set through LC_ALL, and the sizes the
// query returns. The fixture saves the variable and restores it afterwards, since it belongs to
// the whole process.
class LocaleTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("LC_ALL");
        // Tells an unset variable from an empty one, so that TearDown can unset it again.
        m_hadOld = old != nullptr;
        m_old = old != nullptr ? old : "";
    }
    void TearDown() override {
        if (m_hadOld) {
            setenv("LC_ALL", m_old.c_str(), 1);
        } else {
            unsetenv("LC_ALL");
        }
    }
    bool m_hadOld = false;
    std::string m_old;
};

TEST_F(LocaleTest, PlainLocaleGivesPointAndNoThousandsSeparator) {
    setenv("LC_ALL", "C", 1);
    char buffer[8];
    // The count includes the null: 2 for "." and 1 for an empty separator.
    EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, sizeof buffer), 2);
    EXPECT_STREQ(buffer, ".");
    EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "");
}

TEST_F(LocaleTest, UnknownLocaleFallsBackToThePlainOne) {
    setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
    char buffer[8];
    EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, sizeof buffer), 2);
    EXPECT_STREQ(buffer, ".");
}

TEST_F(LocaleTest, SizesAndUnknownQueries) {
    setenv("LC_ALL", "C", 1);
    char buffer[8];
    // A null buffer of size 0 asks for the size needed; a buffer too small gives 0.
    EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, nullptr, 0), 2);
    EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 1), 0);
    EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, 0x1234, buffer, sizeof buffer), 0);
}

} // namespace
