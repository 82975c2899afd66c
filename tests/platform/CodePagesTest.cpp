// Code page conversions: UTF-8 and Windows-1252 through UTF-16 units, the size and terminator
// rules, malformed input, and characters the 8-bit code page lacks.
#include "platform/kernel/kernel.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Checks MultiByteToWideChar and WideCharToMultiByte in both directions. toWide and toNarrow each
// make two calls, one without a buffer to learn the size and one with a buffer of just that size,
// which must report the same count. A size of 0 skips the second call, so a failure comes back as
// an empty result. Tests that care about the return value itself call the functions directly.
std::vector<WCHAR> toWide(UINT codePage, const std::string& text, DWORD flags = 0) {
    int needed = MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()),
                                     nullptr, 0);
    std::vector<WCHAR> wide(needed);
    if (needed > 0) {
        EXPECT_EQ(MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()),
                                      wide.data(), needed),
                  needed);
    }
    return wide;
}

// The length is explicit, so no terminator is counted or stored. For CP_UTF8 both defaultChar and
// usedDefault must be null, because the conversion refuses either of them.
std::string toNarrow(UINT codePage, const std::vector<WCHAR>& wide, const char* defaultChar,
                     BOOL* usedDefault) {
    int needed = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()),
                                     nullptr, 0, defaultChar, usedDefault);
    std::string narrow(needed, '\0');
    if (needed > 0) {
        EXPECT_EQ(WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()),
                                      &narrow[0], needed, defaultChar, usedDefault),
                  needed);
    }
    return narrow;
}

std::vector<WCHAR> units(std::initializer_list<unsigned> values) {
    return std::vector<WCHAR>(values.begin(), values.end());
}

// Characters above U+FFFF take two units. The bytes F0 9F 82 A1 are U+1F0A1; less 0x10000 that
// leaves 0xF0A1, whose upper part 0x3C gives 0xD83C and whose low ten bits 0xA1 give 0xDCA1.
TEST(CodePagesTest, Utf8DecodesToUtf16Units) {
    const struct {
        const char* what;
        std::string utf8;
        std::vector<WCHAR> wide;
    } cases[] = {
        {"ASCII", "Ab1", units({'A', 'b', '1'})},
        {"two bytes", "\xC3\xA9", units({0xE9})},
        {"three bytes", "\xE2\x82\xAC", units({0x20AC})},
        {"four bytes as a surrogate pair", "\xF0\x9F\x82\xA1", units({0xD83C, 0xDCA1})},
        {"stray continuation byte", "a\x80z", units({'a', 0xFFFD, 'z'})},
        {"overlong slash", "\xC0\xAF", units({0xFFFD, 0xFFFD})},
        {"encoded surrogate", "\xED\xA0\x80", units({0xFFFD, 0xFFFD, 0xFFFD})},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", units({0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD})},
        {"cut sequence then ASCII", "\xE2\x82z", units({0xFFFD, 'z'})},
        {"cut at the end", "x\xF0\x9F\x82", units({'x', 0xFFFD})},
    };
    // A sequence that is valid as far as it goes but cut short becomes one U+FFFD, as E2 82 before
    // 'z' does. Where the second byte can't follow the first, each byte is replaced on its own: C0
    // AF gives two, ED A0 80 gives three.
    for (const auto& c : cases) {
        EXPECT_EQ(toWide(CP_UTF8, c.utf8), c.wide) << c.what;
    }
}

TEST(CodePagesTest, MalformedUtf8FailsWhenAskedTo) {
    const std::string bad = "a\x80";
    // The flag turns replacement into failure, and the size query already reports it with 0.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bad.data(), 2, nullptr, 0), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "ok", 2, nullptr, 0), 2);
}

TEST(CodePagesTest, Windows1252MapsEveryByteBothWays) {
    // Byte 0 is left out. The range includes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, which have no
    // character in Windows-1252 but must still survive the round trip.
    for (int byte = 1; byte < 256; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        std::vector<WCHAR> wide = toWide(CP_ACP, one);
        ASSERT_EQ(wide.size(), 1u) << byte;
        // Starts as TRUE, so the check below passes only if the call itself writes FALSE.
        BOOL usedDefault = TRUE;
        EXPECT_EQ(toNarrow(CP_ACP, wide, ".", &usedDefault), one) << byte;
        EXPECT_FALSE(usedDefault) << byte;
    }
    // Between 0x80 and 0x9F the code page differs from Latin-1, so 0x80 is the euro sign U+20AC,
    // while 0xE9 keeps its value.
    EXPECT_EQ(toWide(1252, "\x80\x85\x96\x9F\xE9"), units({0x20AC, 0x2026, 0x2013, 0x0178, 0xE9}));
}

TEST(CodePagesTest, CharactersOutsideWindows1252BecomeTheDefaultCharacter) {
    const struct {
        const char* what;
        std::vector<WCHAR> wide;
        const char* defaultChar;
        std::string narrow;
        bool usedDefault;
    } cases[] = {
        {"Latin-1 and euro", units({'c', 0xE9, 0x20AC}), ".", "c\xE9\x80", false},
        {"Greek", units({0x3B1, 'b'}), ".", ".b", true},
        {"pair is one character", units({0xD83C, 0xDCA1, 'x'}), ".", ".x", true},
        {"lone surrogate", units({0xDC00}), ".", ".", true},
        {"no default given", units({0x3B1}), nullptr, "?", true},
    };
    // A surrogate pair is used up as a whole and leaves one default character, not two. Without a
    // default character from the caller, '?' is used.
    for (const auto& c : cases) {
        BOOL usedDefault = FALSE;
        EXPECT_EQ(toNarrow(CP_ACP, c.wide, c.defaultChar, &usedDefault), c.narrow) << c.what;
        EXPECT_EQ(usedDefault != FALSE, c.usedDefault) << c.what;
    }
}

TEST(CodePagesTest, Utf16EncodesToUtf8) {
    EXPECT_EQ(toNarrow(CP_UTF8, units({'a', 0xE9, 0x20AC, 0xD83C, 0xDCA1}), nullptr, nullptr),
              "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x82\xA1");
    // A surrogate without its partner is written as U+FFFD, which is EF BF BD in UTF-8. The
    // expected literal is split because 'a' would otherwise be read as another hex digit of \xBD.
    EXPECT_EQ(toNarrow(CP_UTF8, units({0xD800, 'a'}), nullptr, nullptr), "\xEF\xBF\xBD"
                                                                         "a");
    WCHAR one = 'a';
    BOOL used = FALSE;
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, &one, 1, nullptr, 0, ".", nullptr), 0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, &one, 1, nullptr, 0, nullptr, &used), 0);
}

TEST(CodePagesTest, TerminatedInputCountsItsTerminator) {
    WCHAR wide[8];
    // A length of -1 means up to and including the terminator: three units for 'h', 0xE9 and the
    // zero. The way back below counts it again.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "h\xC3\xA9", -1, wide, 8), 3);
    EXPECT_EQ(wide[0], L'h');
    EXPECT_EQ(wide[1], WCHAR(0xE9));
    EXPECT_EQ(wide[2], WCHAR(0));
    char narrow[8];
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, 8, ".", nullptr), 3);
    EXPECT_EQ(std::string(narrow), "h\xE9");
}

TEST(CodePagesTest, BadArgumentsAndShortBuffersFail) {
    WCHAR wide[2];
    char narrow[2];
    const WCHAR three[3] = {'a', 'b', 'c'};
    // A buffer that is too short gives 0, not the count of what would fit.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 3, wide, 2), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 0, wide, 2), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, nullptr, 3, wide, 2), 0);
    // Of the negative lengths -1 has a meaning; -2 is refused.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -2, wide, 2), 0);
    // Neither 932 nor, below, 437 is a supported code page, and even a size query fails for them.
    EXPECT_EQ(MultiByteToWideChar(932, 0, "abc", 3, nullptr, 0), 0);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, three, 3, narrow, 2, ".", nullptr), 0);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, three, 0, narrow, 2, ".", nullptr), 0);
    EXPECT_EQ(WideCharToMultiByte(437, 0, three, 3, nullptr, 0, nullptr, nullptr), 0);
}

} // namespace
