// The text-item file parser: what each line form yields, and the mistakes that must fail the build.
#include "tools/packer/StringTable.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using packer::StringTable;

// A file with one item. text is what the parser must return after trimming, unquoting and
// unescaping; escapes are doubled in the C++ literals, so contents holds a backslash and an n
// where text holds a line feed.
struct ParseCase {
    const char* what;
    const char* contents;
    const char* key;
    const char* text;
};

TEST(StringTableTest, LineFormsGiveTheirText) {
    const ParseCase cases[] = {
        {"plain", "IDS_A = Hello world\n", "IDS_A", "Hello world"},
        {"no spaces around =", "IDS_A=Hello", "IDS_A", "Hello"},
        {"text holding =", "IDS_A = a = b\n", "IDS_A", "a = b"},
        {"quotes keep spaces", "IDS_A = \" of \"\n", "IDS_A", " of "},
        {"escapes", "IDS_A = one\\ntwo\\t\\\\\\\"\n", "IDS_A", "one\ntwo\t\\\""},
        {"CRLF line", "IDS_A = crlf\r\n", "IDS_A", "crlf"},
        {"byte order mark", "\xEF\xBB\xBFIDS_A = bom", "IDS_A", "bom"},
        {"comment and blank lines", "# note\n\n   \nIDS_A = x\n", "IDS_A", "x"},
        {"UTF-8 kept as is", "IDS_A = caf\xC3\xA9 \xE2\x80\x93 \xF0\x9F\x82\xA1\n", "IDS_A",
         "caf\xC3\xA9 \xE2\x80\x93 \xF0\x9F\x82\xA1"},
        {"empty text", "IDS_A =\n", "IDS_A", ""},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<StringTable::Text> texts = StringTable::parse(c.contents, "strings.txt");
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].key, c.key);
        EXPECT_EQ(texts[0].utf8, c.text);
    }
}

TEST(StringTableTest, KeepsOrderAndLineNumbers) {
    std::vector<StringTable::Text> texts =
        StringTable::parse("# head\nB = 2\n\nA = 1\n", "strings.txt");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].key, "B");
    EXPECT_EQ(texts[0].line, 2);
    EXPECT_EQ(texts[1].key, "A");
    EXPECT_EQ(texts[1].line, 4);
}

struct FailureCase {
    const char* what;
    const char* contents;
    const char* message;
};

TEST(StringTableTest, MistakesFailWithSourceAndLine) {
    // C0 AF would be a two-byte form of '/', which fits in one byte; ED A0 80 would be U+D800,
    // half of a surrogate pair; E2 announces three bytes in all, but the text ends after two.
    const FailureCase cases[] = {
        {"no equals sign", "A = 1\nJUST TEXT\n", "strings.txt:2: expected KEY = text"},
        {"empty key", " = text\n", "strings.txt:1: a key is one word"},
        {"key with a space", "MY KEY = text\n", "strings.txt:1: a key is one word"},
        {"key given twice", "A = 1\nA = 2\n", "strings.txt:2: key A already given on line 1"},
        {"stray continuation byte", "A = \x80\n", "strings.txt:1: the text is not valid UTF-8"},
        {"overlong form", "A = \xC0\xAF\n", "strings.txt:1: the text is not valid UTF-8"},
        {"surrogate", "A = \xED\xA0\x80\n", "strings.txt:1: the text is not valid UTF-8"},
        {"cut sequence", "A = \xE2\x80", "strings.txt:1: the text is not valid UTF-8"},
        {"unknown escape", "A = \\q\n", "strings.txt:1: unknown escape \\q"},
        {"trailing backslash", "A = x\\\n", "strings.txt:1: a backslash ends the text"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            StringTable::parse(c.contents, "strings.txt");
            // Reached only when parse returns; ADD_FAILURE does not throw, so the loop goes on to
            // the next case.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& error) {
            // rfind from position 0 can match only at the start, so message has to be a prefix and
            // more text may follow it.
            EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
        }
    }
}

TEST(StringTableTest, ZeroByteInTextFails) {
    // The length is given because a string built from the literal alone would end at the zero byte
    // and hold just A = x, a valid line.
    const std::string contents("A = x\0y\n", 8);
    EXPECT_THROW(StringTable::parse(contents, "strings.txt"), std::runtime_error);
}

} // namespace
