// 8-bit text: byte comparison and Windows-1252 case folding; the runtime's random generator.
#include "platform/kernel/kernel.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// Checks text handling byte by byte: case conversion of strings and of single characters, the two
// comparisons, and then the random generator. Tables of byte values drive the string conversions
// and the comparisons, and each pair is tried in both directions. The random test depends on state
// kept per thread, so a second thread neither continues nor advances the first one's sequence.
TEST(TextTest, CaseFoldingFollowsWindows1252) {
    struct Case {
        unsigned char upper;
        unsigned char lower;
    };
    // Every pair of the code page, and the letters that must stay as they are.
    const Case pairs[] = {{'A', 'a'},   {'Z', 'z'},   {0xC0, 0xE0}, {0xC9, 0xE9},
                          {0xD6, 0xF6}, {0xD8, 0xF8}, {0xDE, 0xFE}, {0x8A, 0x9A},
                          {0x8C, 0x9C}, {0x8E, 0x9E}, {0x9F, 0xFF}};
    for (const Case& c : pairs) {
        SCOPED_TRACE(static_cast<int>(c.upper));
        // Holding both forms in one string shows in a single call that one letter converts and the
        // other stays.
        char text[] = {static_cast<char>(c.lower), static_cast<char>(c.upper), 0};
        CharUpperA(text);
        EXPECT_EQ(static_cast<unsigned char>(text[0]), c.upper);
        EXPECT_EQ(static_cast<unsigned char>(text[1]), c.upper);
        CharLowerA(text);
        EXPECT_EQ(static_cast<unsigned char>(text[0]), c.lower);
        EXPECT_EQ(static_cast<unsigned char>(text[1]), c.lower);
    }
    // These include the direct neighbours of the ASCII letters and 0xD7 and 0xF7, which lie 0x20
    // apart like a letter pair but are the multiplication and division signs.
    const unsigned char unchanged[] = {'@', '[', '`', '{', '0', 0xD7, 0xF7, 0xDF, 0xB5, 0x83, 0x80};
    for (unsigned char c : unchanged) {
        SCOPED_TRACE(static_cast<int>(c));
        char text[] = {static_cast<char>(c), 0};
        EXPECT_EQ(static_cast<unsigned char>(CharUpperA(text)[0]), c);
        EXPECT_EQ(static_cast<unsigned char>(CharLowerA(text)[0]), c);
    }
}

TEST(TextTest, SingleCharacterFormReturnsTheConvertedCharacter) {
    // A pointer value that fits in the low 16 bits is taken as a character code, not as an
    // address, and the result comes back the same way.
    auto asChar = [](unsigned c) { return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(c)); };
    EXPECT_EQ(reinterpret_cast<uintptr_t>(CharUpperA(asChar('q'))), static_cast<uintptr_t>('Q'));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(CharUpperA(asChar(0xE9))), 0xC9u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(CharLowerA(asChar(0x9F))), 0xFFu);
}

TEST(TextTest, ComparisonsOrderBytesAndFoldCaseOnlyWhenAsked) {
    struct Case {
        const char* a;
        const char* b;
        int exact;
        int ignoringCase;
    };
    // Null compares like an empty string. The underscore is 0x5F, between 'A' (0x41) and 'a'
    // (0x61), so its row gives -1 when ignoring case only if letters are folded downward.
    const Case cases[] = {
        {"abc", "abc", 0, 0},     {"abc", "ABC", 1, 0},
        {"ab", "abc", -1, -1},    {"", nullptr, 0, 0},
        {nullptr, "a", -1, -1},   {"\xE9t\xE9", "\xC9T\xC9", 1, 0}, // accented letters fold
        {"\x9A", "\x8A", 1, 0},                                     // s with caron
        {"z", "\xE0", -1, -1},                                      // bytes compare unsigned
        {"_", "a", -1, -1},                                         // folding goes to lower case
        {"\xD7", "\xF7", -1, -1},                                   // the signs are no letters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a ? c.a : "(null)") + " / " + (c.b ? c.b : "(null)"));
        EXPECT_EQ(lstrcmpA(c.a, c.b), c.exact);
        EXPECT_EQ(lstrcmpA(c.b, c.a), -c.exact);
        EXPECT_EQ(lstrcmpiA(c.a, c.b), c.ignoringCase);
        EXPECT_EQ(lstrcmpiA(c.b, c.a), -c.ignoringCase);
    }
}

TEST(CrtRandomTest, FirstValuesForSeedOneAndPerThreadState) {
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    crtSrand(1);
    for (int value : expected) {
        EXPECT_EQ(crtRand(), value);
    }
    crtSrand(1);
    // Uses up the 41, so the next value on this thread must be 18467 whatever the other thread
    // draws.
    crtRand();
    // Another thread starts from seed 1 by itself and does not disturb this thread's sequence.
    int otherFirst = -1;
    std::thread([&otherFirst] { otherFirst = crtRand(); }).join();
    EXPECT_EQ(otherFirst, 41);
    EXPECT_EQ(crtRand(), 18467);
}

} // namespace
