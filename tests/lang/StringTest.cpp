// lang::String: the capacity rule, borrowing, assignment and growth, comparison, search, pieces,
// in-place changes and the free operators, mostly as tables of cases.
#include "lang/String.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// Checks lang::String from outside: by its text, its length, its capacity and, where sharing or
// reuse matters, the address of its buffer. Most tests walk a table of inputs and expected
// results, with a trace or message that names the failing row. The helper here copies length()
// bytes instead of stopping at the terminator, so comparing its result also catches a wrong
// length. Null pointers, empty texts, indexes out of range and bytes from 0x80 on appear
// throughout, since the class gives each a defined result.
std::string text(const lang::String& s) {
    return std::string(s.getBytes(), s.length());
}

TEST(StringTest, CapacityRuleRoundsLengthPlusTerminatorUpTo16) {
    struct Case {
        int length;
        int capacity;
    };
    // The capacity is the length plus one for the terminator, rounded up to a multiple of 16: 15
    // needs 16 bytes and gets 16, while 16 needs 17 and gets 32. 65519 needs exactly 65520, which
    // is 4095 times 16, and 70000 needs 70001, rounded up to 70016.
    const Case cases[] = {{0, 16},  {1, 16},  {15, 16},       {16, 32},
                          {31, 32}, {32, 48}, {65519, 65520}, {70000, 70016}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::string source(c.length, 'x');
        lang::String copy(source.c_str());
        EXPECT_EQ(copy.capacity(), c.capacity);
        EXPECT_EQ(copy.length(), c.length);
        lang::String again(copy);
        EXPECT_EQ(again.capacity(), c.capacity);
    }
    // A minimum of 40 rounds up to 48, far more than three letters need. In the next line the 20
    // letters need 21 bytes, so the minimum of 3 has no effect and 32 results.
    EXPECT_EQ(lang::String("abc", 40).capacity(), 48);                 // the minimum wins
    EXPECT_EQ(lang::String("abcdefghijklmnopqrst", 3).capacity(), 32); // the length wins
    EXPECT_EQ(lang::String('c').capacity(), 16);
}

TEST(StringTest, NullAndEmptyTextsReadAsEmpty) {
    const lang::String made[] = {lang::String(), lang::String(nullptr), lang::String(nullptr, true),
                                 lang::String(""), lang::String(nullptr, 5)};
    lang::String empty("");
    for (const lang::String& s : made) {
        EXPECT_EQ(s.length(), 0);
        // EXPECT_STREQ tells a null pointer from an empty text, so getBytes must return a real,
        // terminated text even for a String made from null.
        EXPECT_STREQ(s.getBytes(), "");
        EXPECT_TRUE(s.isEmpty());
        EXPECT_TRUE(s.equals(empty));
        EXPECT_TRUE(s.equals(&empty));
        EXPECT_EQ(s.hashCode(), 0);
        EXPECT_EQ(s.indexOf('a'), -1);
        EXPECT_EQ(text(s.trim()), "");
    }
}

TEST(StringTest, BorrowedTextIsSharedUntilTheFirstChange) {
    // A writable array and not a literal, so a stray write through the String would show up in the
    // comparisons below.
    char constant[] = "Sprite";
    lang::String borrowed(constant, true);
    EXPECT_EQ(borrowed.getBytes(), constant);
    // Capacity 0 marks text that the String does not own; the first change has to move it into a
    // buffer of its own.
    EXPECT_EQ(borrowed.capacity(), 0);
    borrowed.append("s");
    EXPECT_NE(borrowed.getBytes(), constant);
    EXPECT_EQ(text(borrowed), "Sprites");
    EXPECT_STREQ(constant, "Sprite");

    // Changes in place never write into the borrowed text either.
    struct Change {
        const char* name;
        void (*apply)(lang::String&);
        const char* result;
    };
    // Shortening and emptying belong here too: in an owned buffer a single zero byte would do, but
    // here it would cut the caller's array.
    const Change changes[] = {
        {"setCharAt", [](lang::String& s) { s.setCharAt(0, 's'); }, "sprite"},
        {"setLength", [](lang::String& s) { s.setLength(3); }, "Spr"},
        {"assign null", [](lang::String& s) { s = static_cast<const char*>(nullptr); }, ""},
        {"prependZero", [](lang::String& s) { s.prependZero(); }, "0Sprite"},
        {"assign text", [](lang::String& s) { s = "abc"; }, "abc"},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        lang::String s(constant, true);
        c.apply(s);
        EXPECT_EQ(text(s), c.result);
        EXPECT_STREQ(constant, "Sprite");
    }
}

TEST(StringTest, AssignmentReusesABufferThatFitsAndReallocatesOtherwise) {
    lang::String s("short");
    const char* buffer = s.getBytes();
    s = "a bit longer";
    // The 12 characters and their terminator fit in the 16 bytes already held, so the address must
    // not change.
    EXPECT_EQ(s.getBytes(), buffer);
    EXPECT_EQ(s.capacity(), 16);
    s = "this text does not fit in sixteen";
    EXPECT_EQ(text(s), "this text does not fit in sixteen");
    // 33 characters and the terminator need 34 bytes, which round up to 48.
    EXPECT_EQ(s.capacity(), 48);
    s = static_cast<const char*>(nullptr);
    EXPECT_EQ(s.length(), 0);
    EXPECT_EQ(s.capacity(), 48) << "emptying keeps the buffer";
    lang::String fromNull;
    s = fromNull;
    EXPECT_EQ(text(s), "");
    s = s;
    EXPECT_EQ(text(s), "");
}

TEST(StringTest, NumbersToText) {
    struct Case {
        int value;
        const char* text;
    };
    // INT_MIN has no positive counterpart in an int, so a conversion that simply negated the value
    // first would overflow.
    const Case cases[] = {
        {0, "0"}, {-42, "-42"}, {7, "7"}, {2147483647, "2147483647"}, {INT_MIN, "-2147483648"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        lang::String assigned;
        // Assignment, construction, append and operator+ must all write the same digits for a
        // value.
        assigned = c.value;
        EXPECT_EQ(text(assigned), c.text);
        EXPECT_EQ(text(lang::String(c.value)), c.text);
        lang::String appended("n=");
        appended.append(c.value);
        EXPECT_EQ(text(appended), std::string("n=") + c.text);
        EXPECT_EQ(text(lang::String("n=") + c.value), std::string("n=") + c.text);
    }
    struct DoubleCase {
        double value;
        const char* text;
    };
    // Nine significant digits, without trailing zeros: a third stops after nine 3s, and 123456789
    // just fits without an exponent. Very large and very small values switch to exponent form.
    const DoubleCase doubles[] = {
        {0.5, "0.5"},    {1.0 / 3.0, "0.333333333"}, {123456789.0, "123456789"},
        {1e20, "1e+20"}, {-2.25, "-2.25"},           {1e-7, "1e-07"}};
    for (const DoubleCase& c : doubles) {
        EXPECT_EQ(text(lang::String(c.value)), c.text);
    }
}

TEST(StringTest, AppendingGrowsToTheNextMultipleOf16Only) {
    lang::String s;
    std::string expected;
    for (int i = 0; i < 40; ++i) {
        s.append(static_cast<char>('a' + i % 26));
        expected += static_cast<char>('a' + i % 26);
        ASSERT_EQ(text(s), expected);
        // After i + 1 characters: at i = 14 there are 15, and 31 & ~15 gives 16; at i = 15 there
        // are 16, and 32 & ~15 gives 32. The buffer grows by one step of 16 and never doubles.
        ASSERT_EQ(s.capacity(), ((i + 1) + 16) & ~15) << i;
    }
    // The 40 characters sit in 48 bytes and the result needs 81, so the buffer is replaced while
    // it is also the source; the old bytes must stay readable until they are copied.
    s.append(s); // appending itself across a growth
    EXPECT_EQ(text(s), expected + expected);
    s.append(static_cast<const char*>(nullptr));
    s.append(lang::String());
    EXPECT_EQ(text(s), expected + expected);

    lang::String number("7");
    // prependZero returns the String, so calls chain: "7" becomes "07", then "007".
    number.prependZero().prependZero();
    EXPECT_EQ(text(number), "007");
}

TEST(StringTest, ConcatenationLeavesItsArgumentsAlone) {
    lang::String left("^");
    lang::String right("12");
    EXPECT_EQ(text(left + right), "^12");
    EXPECT_EQ(text(left + "3"), "^3");
    EXPECT_EQ(text(left + static_cast<const char*>(nullptr)), "^");
    EXPECT_EQ(text(left + 1), "^1");
    EXPECT_EQ(text(left + -5), "^-5");
    EXPECT_EQ(text(left), "^");
    EXPECT_EQ(text(right), "12");
    // 11 is the length of "-2147483648", the longest text of an int, so the result has room for
    // any number whatever its value.
    EXPECT_GE((left + 1).capacity(), left.length() + 11);
}

TEST(StringTest, HashCodeOrsSignedBytesAtRotatingShifts) {
    struct Case {
        const char* text;
        int hash;
    };
    // Bytes are shifted by 0, 8, 16 and 24, then by 0 again, and joined with OR. In "ABCDE" the E
    // therefore lands on the A: 65 | 69 is 69. Bytes count as signed, so 0xE9 is -23; as a second
    // byte it becomes -5888, and with 97 in the low byte the hash is -5791.
    const Case cases[] = {
        {"A", 65},
        {"AB", 65 | (66 << 8)},
        {"ABCD", 65 | (66 << 8) | (67 << 16) | (68 << 24)},
        {"ABCDE", 65 | (66 << 8) | (67 << 16) | (68 << 24) | 69},
        {"\xE9", -23},         // a byte from 0x80 on is negative and fills the high bits
        {"a\xE9", 97 | -5888}, // -23 << 8
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lang::String(c.text).hashCode(), c.hash) << c.text;
    }
}

TEST(StringTest, ComparisonsAndPrefixes) {
    lang::String word("Kartenruckseite");
    struct Case {
        const char* other;
        bool equals;
        bool equalsIgnoringCase;
        bool starts;
        bool ends;
    };
    // A null text acts as the empty one: it begins and ends every String but equals only an empty
    // one.
    const Case cases[] = {
        {"Kartenruckseite", true, true, true, true},
        {"kartenRUCKSEITE", false, true, false, false},
        {"Karten", false, false, true, false},
        {"seite", false, false, false, true},
        {"", false, false, true, true},
        {nullptr, false, false, true, true},
        {"XKartenruckseite", false, false, false, false},
        {"Kartenruckseitex", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.other ? c.other : "(null)");
        EXPECT_EQ(word.equals(c.other), c.equals);
        EXPECT_EQ(word.equalsIgnoreCase(c.other), c.equalsIgnoringCase);
        EXPECT_EQ(word.startsWith(c.other), c.starts);
        EXPECT_EQ(word.endsWith(c.other), c.ends);
        EXPECT_EQ(word.endsWith(lang::String(c.other)), c.ends);
    }
    lang::String nothing;
    EXPECT_TRUE(nothing.startsWith(""));
    EXPECT_TRUE(nothing.startsWith(nullptr));
    // A prefix longer than the text must fail without reading past the end.
    EXPECT_FALSE(nothing.startsWith("a"));
    EXPECT_TRUE(nothing.endsWith(""));
    EXPECT_FALSE(nothing.endsWith("a"));

    lang::Object plain;
    // Equality with an Object depends on its being a String; a plain Object or null gives false.
    EXPECT_FALSE(word.equals(&plain));
    EXPECT_FALSE(word.equals(static_cast<const lang::Object*>(nullptr)));
}

TEST(StringTest, CompareToIgnoreCaseFoldsWindows1252Letters) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // The literals are split because a hex escape swallows every hex digit after it, and the c of
    // "cole" is one. The rows show why folding cannot use one fixed distance: E acute differs from
    // its capital by 0x20, S caron by 0x10 and Y diaeresis by 0x60, while the multiplication and
    // division signs are 0x20 apart and still must not match.
    const Case cases[] = {
        {"\xC9"
         "cole",
         "\xE9"
         "cole",
         0}, // E acute
        {"\x8A"
         "a",
         "\x9A"
         "A",
         0},                  // S caron
        {"\x9F", "\xFF", 0},  // Y diaeresis
        {"\xD7", "\xF7", -1}, // multiplication and division signs stay apart
        {"abc", "ABD", -1},
        {"Zebra", "apple", 1},
        {"", "a", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        int result = lang::String(c.a).compareToIgnoreCase(lang::String(c.b));
        // Only the sign of the result is promised, so it is reduced to -1, 0 or 1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign);
    }
}

TEST(StringTest, Search) {
    lang::String s("banana");
    struct Case {
        const char* what;
        int from;
        int found;
    };
    // "an" stands at 1 and 3, so a search from 2 finds 3 and one from 4 finds nothing. An empty
    // text is found at the start position itself, and a negative start counts as 0.
    const Case texts[] = {{"an", 0, 1},     {"an", 2, 3},       {"an", 4, -1}, {"na", 4, 4},
                          {"banana", 0, 0}, {"bananas", 0, -1}, {"x", 0, -1},  {"", 3, 0},
                          {"a", 6, -1},     {"a", -3, 1}};
    for (const Case& c : texts) {
        EXPECT_EQ(s.indexOf(c.what, c.from), c.found) << c.what << " from " << c.from;
    }
    const Case chars[] = {{"a", 0, 1},  {"a", 2, 3},  {"a", 6, -1},
                          {"a", 9, -1}, {"z", 0, -1}, {"b", -1, 0}};
    for (const Case& c : chars) {
        // Passing a single char selects the other overload, which follows the same rules for
        // starts out of range.
        EXPECT_EQ(s.indexOf(c.what[0], c.from), c.found) << c.what << " from " << c.from;
    }
    EXPECT_EQ(s.lastIndexOf('a'), 5);
    EXPECT_EQ(s.lastIndexOf('b'), 0);
    EXPECT_EQ(s.lastIndexOf('z'), -1);
}

TEST(StringTest, PiecesAndUpperCase) {
    lang::String s("loading.png");
    struct Case {
        int begin;
        int end;
        const char* piece;
    };
    // The end is exclusive. Bounds outside the text are cut to it, so 8..99 becomes 8..11 and
    // -2..4 becomes 0..4; an end before the begin gives an empty piece.
    const Case cases[] = {{0, 7, "loading"}, {8, 11, "png"},  {3, 3, ""},
                          {8, 99, "png"},    {-2, 4, "load"}, {6, 2, ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(text(s.substring(c.begin, c.end)), c.piece) << c.begin << ".." << c.end;
    }
    EXPECT_EQ(text(s.substring(8)), "png");
    EXPECT_EQ(text(s.substring(40)), "");
    EXPECT_EQ(text(lang::String("ab\xE9\xFF\x9A"
                                "c")
                       .toUpperCase()),
              "AB\xC9\x9F\x8A"
              "C");
    EXPECT_EQ(text(s), "loading.png");
}

TEST(StringTest, TrimTreatsControlsBlanksAndHighBytesAsBlank) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Blank means what a signed byte at or below 32 would be: controls, the space and the bytes
    // from 0x80 on, which read as negative. Only the ends are cut, so "a b" keeps its space.
    const Case cases[] = {
        {" ab ", "ab"},
        {"\t\r\nab\r\n", "ab"},
        {"caf\xE9", "caf"}, // a text ending in a byte from 0x80 on loses it
        {"\xA0"
         "x"
         "\xFF",
         "x"},
        {"a b", "a b"},
        {"   ", ""},
        {"\x80\x81", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(lang::String(c.in).trim()), c.out) << c.in;
    }
}

TEST(StringTest, InPlaceChangesStayInsideTheText) {
    lang::String s("abc");
    s.setCharAt(1, 'X');
    // Index 3 is where the terminator stands; writing there would leave the text unterminated, so
    // the call is ignored, as is index -1.
    s.setCharAt(3, 'Y');
    s.setCharAt(-1, 'Y');
    EXPECT_EQ(text(s), "aXc");
    // setLength only shortens: a greater or negative length changes nothing.
    s.setLength(5);
    s.setLength(-1);
    EXPECT_EQ(text(s), "aXc");
    s.setLength(1);
    EXPECT_EQ(text(s), "a");
    EXPECT_EQ(s.charAt(0), 'a');
    // Reading at the length gives 0 and not an error.
    EXPECT_EQ(s.charAt(1), 0);
}

TEST(StringTest, ReplaceIsLeftToRightWithoutOverlaps) {
    struct Case {
        const char* in;
        const char* from;
        const char* to;
        const char* out;
    };
    // The search goes on behind each match: in "aaa" the first two letters become b and the last a
    // stays. Inserted text is not searched again, or turning ^1 into ^1^1 would never end. An
    // empty search text changes nothing.
    const Case cases[] = {
        {"banana", "a", "bb", "bbbnbbnbb"},
        {"banana", "x", "y", "banana"},
        {"aaaa", "aa", "b", "bb"},
        {"aaa", "aa", "b", "ba"},
        {"abc", "", "x", "abc"},
        {"abc", "abc", "", ""},
        {"^1^1", "^1", "^1^1", "^1^1^1^1"},
        {"", "a", "b", ""},
    };
    for (const Case& c : cases) {
        lang::String s(c.in);
        s.replace(lang::String(c.from), lang::String(c.to));
        EXPECT_EQ(text(s), c.out) << c.in << ": " << c.from << " -> " << c.to;
    }
    // A String without the text keeps its very buffer.
    lang::String kept("banana");
    const char* buffer = kept.getBytes();
    kept.replace(lang::String("q"), lang::String("r"));
    EXPECT_EQ(kept.getBytes(), buffer);
    // Replacing the String's own text by itself.
    kept.replace(kept, lang::String("<>"));
    // The search text is the very String being changed, so it has to stay intact until the
    // matching is done.
    EXPECT_EQ(text(kept), "<>");
}

TEST(StringTest, SubstituteNumberedMarkers) {
    struct Case {
        const char* in;
        const char* first;
        const char* second;
        const char* out;
    };
    // A marker is the prefix and a number counted from 1 that picks the argument. A marker may
    // occur repeatedly and in any order; one without an argument, such as ^3 here, stays as it is.
    const Case cases[] = {
        {"^1 of ^2", "3", "7", "3 of 7"},
        {"^2^1^2", "a", "b", "bab"},
        {"^1 and ^3", "x", "y", "x and ^3"},
        {"^1 stays", nullptr, "ignored", "^1 stays"}, // the list ends at the first null
        {"no markers", "a", "b", "no markers"},
    };
    for (const Case& c : cases) {
        lang::String s(c.in);
        lang::String result = s.substitute("^", c.first, c.second, nullptr);
        // The String is changed in place, and the returned one holds the same text.
        EXPECT_EQ(text(s), c.out) << c.in;
        EXPECT_EQ(text(result), c.out) << c.in;
    }
    lang::String other("%1%");
    other.substitute("%", "5", nullptr);
    // "%1" becomes "5"; the last % has no number after it and stays.
    EXPECT_EQ(text(other), "5%");
}

TEST(StringTest, NameCharacters) {
    struct Case {
        int c;
        bool allowed;
    };
    // The argument is an int, so the letters from 192 to 255 must arrive as positive values: the
    // same byte 192 read as a signed char is -64 and is refused. 256 is refused too, not wrapped
    // round to a byte.
    const Case cases[] = {{'a', true},  {'Z', true},  {'5', true}, {' ', true},  {'-', true},
                          {'.', true},  {192, true},  {255, true}, {'_', false}, {'/', false},
                          {191, false}, {256, false}, {0, false},  {-64, false}, {'\t', false}};
    for (const Case& c : cases) {
        EXPECT_EQ(lang::isNameChar(c.c), c.allowed) << c.c;
    }
}

TEST(StringTest, ConstructorRangesAreCutToTheText) {
    struct Case {
        int from;
        int to;
        const char* piece;
    };
    // As with substring, the end is exclusive and both bounds are cut to the text: 0..10 takes all
    // four letters, and 6..9 lies wholly behind them.
    const Case cases[] = {{1, 3, "bc"}, {0, 10, "abcd"}, {3, 1, ""}, {-5, 2, "ab"}, {6, 9, ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(text(lang::String("abcd", c.from, c.to)), c.piece) << c.from << ".." << c.to;
    }
    EXPECT_EQ(text(lang::String(nullptr, 0, 3)), "");
}

} // namespace
