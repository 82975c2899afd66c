// io::StreamTokenizer over small description texts made here: CRLF and LF line ends, comments,
// quotes across lines, numbers, words with punctuation, a byte-order mark, with and without
// parseNumbers.
#include "io/StreamTokenizer.h"

#include "io/ByteArrayInputStream.h"
#include "lang/Exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using io::StreamTokenizer;

// One token as the caller sees it: type, text or number, and the line number after reading it.
struct Token {
    int type;
    std::string text;
    double number;
    // For a line end this is already the number of the following line, because the count goes up
    // before the token is returned.
    int line;
};

// Numbers are compared exactly, which suits values such as 12.5 or 31 that a double holds without
// rounding. NumberRule compares field by field with a tolerance instead.
bool operator==(const Token& a, const Token& b) {
    return a.type == b.type && a.text == b.text && a.number == b.number && a.line == b.line;
}

// GoogleTest prints tokens through this operator when two lists differ; without it a failure would
// show only raw bytes.
std::ostream& operator<<(std::ostream& out, const Token& t) {
    return out << "{" << t.type << ", \"" << t.text << "\", " << t.number << ", line " << t.line
               << "}";
}

Token word(const std::string& text, int line) {
    return {StreamTokenizer::TT_WORD, text, 0.0, line};
}
Token number(double value, int line) {
    return {StreamTokenizer::TT_NUMBER, "", value, line};
}
Token eol(int line) {
    return {StreamTokenizer::TT_EOL, "", 0.0, line};
}
Token eof(int line) {
    return {StreamTokenizer::TT_EOF, "", 0.0, line};
}

// A tokenizer set up as the description loader sets it up.
struct Options {
    bool numbers = true;
    bool eolSignificant = false;
    // Zero means that no second quote character is set.
    char extraQuote = 0; // a second quote character
};

// Reads the whole text into a list that ends with the TT_EOF token, so the expected lists must
// include the end and its line number.
std::vector<Token> tokenize(const std::string& text, Options setup = Options()) {
    io::ByteArrayInputStream* input = new io::ByteArrayInputStream(text.data(), int(text.size()));
    StreamTokenizer* tokenizer = new StreamTokenizer(input);
    input->release();
    tokenizer->commentChar(';');
    tokenizer->quoteChar('"');
    if (setup.numbers) {
        tokenizer->parseNumbers();
    }
    tokenizer->eolIsSignificant(setup.eolSignificant);
    if (setup.extraQuote != 0) {
        tokenizer->quoteChar(setup.extraQuote);
    }
    std::vector<Token> tokens;
    // The limit turns a tokenizer that never reaches the end into a failed comparison instead of a
    // test that hangs.
    for (int guard = 0; guard < 1000; ++guard) {
        int type = tokenizer->nextToken();
        // Text and number start out blank and are filled only for the matching type. The tokenizer
        // keeps the last word's text when it reads a number, so copying both every time would put
        // stale values into the list.
        Token token{type, "", 0.0, tokenizer->m_lineNumber};
        if (type == StreamTokenizer::TT_WORD) {
            token.text = tokenizer->m_tokenText.getBytes();
        } else if (type == StreamTokenizer::TT_NUMBER) {
            token.number = tokenizer->m_number;
        }
        tokens.push_back(token);
        if (type == StreamTokenizer::TT_EOF) {
            break;
        }
    }
    tokenizer->release();
    return tokens;
}

// The bare line feed after "end" does not end the comment that follows, so "hidden 5" must not
// appear in either expected list.
const std::string kDescription = "\xEF\xBB\xBF<images>\r\n"
                                 "; a comment with 12 and \"a quote\r\n"
                                 "+menu.s3m 12.5 -3 0x1F 0xFF000000 - 12-3\r\n"
                                 "LM_light3-27 a+b c:d e|f \"spans\r\nlines\" \"\" end\n"
                                 ";after a bare line feed the comment runs on\nhidden 5\n";

TEST(StreamTokenizer, DescriptionWithNumbers) {
    std::vector<Token> expected = {
        word("<images>", 1),
        word("+menu.s3m", 3),
        number(12.5, 3),
        number(-3, 3),
        number(31, 3),
        number(4278190080.0, 3),
        number(0, 3),
        number(-123, 3),
        word("LM_light3-27", 4),
        word("a+b", 4),
        word("c:d", 4),
        word("e|f", 4),
        word("spans\r\nlines", 4),
        word("", 4),
        word("end", 4),
        eof(4),
    };
    EXPECT_EQ(expected, tokenize(kDescription));
}

TEST(StreamTokenizer, DescriptionWithoutNumbers) {
    // Without parseNumbers() digits, points and minus signs are plain word characters, so each
    // number comes back as its source text, and the lone "-" is a word instead of 0.
    std::vector<Token> expected = {
        word("<images>", 1),       word("+menu.s3m", 3),  word("12.5", 3), word("-3", 3),
        word("0x1F", 3),           word("0xFF000000", 3), word("-", 3),    word("12-3", 3),
        word("LM_light3-27", 4),   word("a+b", 4),        word("c:d", 4),  word("e|f", 4),
        word("spans\r\nlines", 4), word("", 4),           word("end", 4),  eof(4),
    };
    Options setup;
    setup.numbers = false;
    EXPECT_EQ(expected, tokenize(kDescription, setup));
}

// A minus anywhere in a number sets the sign and adds no digit, so "12-3" is -123. Only digits
// after the last point count as decimals, so "1.2.3" is 123 / 10 = 12.3. Hexadecimal needs a
// lower-case x right after a leading 0; in "5x3" and "0X1F" the number stops and a word begins.
// There are no exponents, and a word that has begun keeps its digits, as in "a1-2.3".
TEST(StreamTokenizer, NumberRule) {
    struct Case {
        const char* text;
        std::vector<Token> expected;
    } cases[] = {
        {"12.5", {number(12.5, 1), eof(1)}},
        {"-3", {number(-3, 1), eof(1)}},
        {"0x1F", {number(31, 1), eof(1)}},
        {"0xff", {number(255, 1), eof(1)}},
        {"-0x10", {number(-16, 1), eof(1)}},
        {"-", {number(0, 1), eof(1)}},
        {"12-3", {number(-123, 1), eof(1)}},
        {".5", {number(0.5, 1), eof(1)}},
        {"1.2.3", {number(12.3, 1), eof(1)}},
        {"007", {number(7, 1), eof(1)}},
        {"0x", {number(0, 1), eof(1)}},
        {"5x3", {number(5, 1), word("x3", 1), eof(1)}},
        {"0X1F", {number(0, 1), word("X1F", 1), eof(1)}},
        {"12abc", {number(12, 1), word("abc", 1), eof(1)}},
        {"1e5", {number(1, 1), word("e5", 1), eof(1)}},
        {"a1-2.3", {word("a1-2.3", 1), eof(1)}},
        {"4;comment", {number(4, 1), eof(1)}},
        {"7\"q\"", {number(7, 1), word("q", 1), eof(1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<Token> got = tokenize(c.text);
        // A fatal check, because the loop below indexes both lists by the same i.
        ASSERT_EQ(c.expected.size(), got.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(c.expected[i].type, got[i].type) << i;
            EXPECT_EQ(c.expected[i].text, got[i].text) << i;
            // A value with decimals such as 12.3 may differ from the literal in its last bits,
            // depending on how it was computed.
            EXPECT_DOUBLE_EQ(c.expected[i].number, got[i].number) << i;
        }
    }
}

TEST(StreamTokenizer, LineEndsAndComments) {
    struct Case {
        const char* name;
        std::string text;
        bool eolSignificant;
        std::vector<Token> expected;
        // Last and with a default, so that only the row needing a second quote character has to
        // give it.
        char extraQuote = 0;
    } cases[] = {
        {"carriage returns count lines",
         "a\r\nb\r\n\r\nc",
         false,
         {word("a", 1), word("b", 2), word("c", 4), eof(4)}},
        {"bare line feeds are blank space",
         "a\nb\n\nc",
         false,
         {word("a", 1), word("b", 1), word("c", 1), eof(1)}},
        {"a comment ends at the carriage return",
         "a ;x y\r\nb",
         false,
         {word("a", 1), word("b", 2), eof(2)}},
        {"a comment runs over bare line feeds to the end",
         "a ;x\ny\nz",
         false,
         {word("a", 1), eof(1)}},
        {"a comment first in the text", ";x\r\n;y\r\nz", false, {word("z", 3), eof(3)}},
        {"line ends as tokens",
         "a\r\nb\nc\r\n",
         true,
         {word("a", 1), eol(2), word("b", 2), word("c", 2), eol(3), eof(3)}},
        {"a comment before a significant line end",
         "a;x\r\nb",
         true,
         {word("a", 1), eol(2), word("b", 2), eof(2)}},
        {"an unclosed quote runs to the end",
         "\"abc\r\ndef",
         false,
         {word("abc\r\ndef", 1), eof(1)}},
        {"any quote character closes the string",
         "'a\"b",
         false,
         {word("a", 1), word("b", 1), eof(1)},
         '\''},
        {"no escapes in quotes",
         "\"a\\\"b\"",
         false,
         {word("a\\", 1), word("b", 1), word("", 1), eof(1)}},
        {"empty text", "", false, {eof(1)}},
    };
    // In the row without escapes the backslash is ordinary text: the second quote closes the
    // string after a\, b is a separate word, and the final quote opens a string that ends at once
    // with the text, giving an empty word.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options setup;
        setup.eolSignificant = c.eolSignificant;
        setup.extraQuote = c.extraQuote;
        EXPECT_EQ(c.expected, tokenize(c.text, setup));
    }
}

// The mark's three bytes are word characters, so "12" straight after it is read as a word and not
// as a number. The mark is taken off the first word only, quoted or not, and a number before that
// word does not use this up. If nothing remains of an unquoted word, no token is returned at all,
// whereas an empty quoted string does give an empty word.
TEST(StreamTokenizer, ByteOrderMarkOnlyOnTheFirstWord) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<Token> expected;
    } cases[] = {
        {"before a word", "\xEF\xBB\xBFword next", {word("word", 1), word("next", 1), eof(1)}},
        {"before a later word stays",
         "first \xEF\xBB\xBFsecond",
         {word("first", 1), word("\xEF\xBB\xBFsecond", 1), eof(1)}},
        {"in a first quoted string", "\"\xEF\xBB\xBFq\" r", {word("q", 1), word("r", 1), eof(1)}},
        {"alone before a line end", "\xEF\xBB\xBF\r\n<images>", {word("<images>", 2), eof(2)}},
        {"alone before a comment", "\xEF\xBB\xBF;note\r\n<data>", {word("<data>", 2), eof(2)}},
        {"glued to digits it makes a word",
         "\xEF\xBB\xBF"
         "12",
         {word("12", 1), eof(1)}},
        {"only the mark", "\xEF\xBB\xBF", {eof(1)}},
        {"a number first, then a marked word keeps it",
         "5 \xEF\xBB\xBFw",
         {number(5, 1), word("w", 1), eof(1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, tokenize(c.text));
    }
}

TEST(StreamTokenizer, PushBackReturnsTheSameToken) {
    std::string text = "alpha 42";
    io::ByteArrayInputStream* input = new io::ByteArrayInputStream(text.data(), int(text.size()));
    // The tokenizer lives on the stack here and holds the only reference to the input once the
    // local one is released.
    StreamTokenizer tokenizer(input);
    input->release();
    tokenizer.parseNumbers();
    ASSERT_EQ(StreamTokenizer::TT_WORD, tokenizer.nextToken());
    // pushBack() makes the next nextToken() return the current token again without reading on, so
    // text and number stay as they were. The token after that is 42, which shows that nothing was
    // lost or read twice.
    tokenizer.pushBack();
    EXPECT_EQ(StreamTokenizer::TT_WORD, tokenizer.nextToken());
    EXPECT_STREQ("alpha", tokenizer.m_tokenText.getBytes());
    ASSERT_EQ(StreamTokenizer::TT_NUMBER, tokenizer.nextToken());
    tokenizer.pushBack();
    EXPECT_EQ(StreamTokenizer::TT_NUMBER, tokenizer.nextToken());
    EXPECT_EQ(42.0, tokenizer.m_number);
    EXPECT_STREQ("alpha", tokenizer.m_tokenText.getBytes()) << "a number leaves the text";
    EXPECT_EQ(StreamTokenizer::TT_EOF, tokenizer.nextToken());
    EXPECT_EQ(StreamTokenizer::TT_EOF, tokenizer.nextToken()) << "the end stays the end";
}

TEST(StreamTokenizer, SingleCharactersOrdinaryCharsAndToString) {
    std::string text = "a=b 7\r\n";
    io::ByteArrayInputStream* input = new io::ByteArrayInputStream(text.data(), int(text.size()));
    StreamTokenizer tokenizer(input);
    input->release();
    tokenizer.parseNumbers();
    // A character of this class is a token by itself, and its type is the character's own code, so
    // the caller compares the type with '='.
    tokenizer.m_characterClasses[int('=')] = StreamTokenizer::CLASS_SINGLE;
    // Must come after parseNumbers(), which gives the digits their number class; in the other
    // order 7 would be read as a number again.
    tokenizer.ordinaryChars('7', '7'); // 7 becomes a word character again
    tokenizer.ordinaryChars(9, 3);     // lo > hi changes nothing
    tokenizer.eolIsSignificant(true);
    struct Step {
        int type;
        const char* text;
    } steps[] = {{StreamTokenizer::TT_WORD, "a"},  {'=', "="},
                 {StreamTokenizer::TT_WORD, "b"},  {StreamTokenizer::TT_WORD, "7"},
                 {StreamTokenizer::TT_EOL, "EOL"}, {StreamTokenizer::TT_EOF, "EOF"}};
    // toString() gives the text of words and single characters, but fixed names for the line end
    // and the end of the input.
    for (const Step& step : steps) {
        EXPECT_EQ(step.type, tokenizer.nextToken());
        EXPECT_STREQ(step.text, tokenizer.toString().getBytes());
    }
}

TEST(StreamTokenizer, InvalidCharacterClassThrowsAndKeepsTheCharacter) {
    std::string text = "a #b";
    io::ByteArrayInputStream* input = new io::ByteArrayInputStream(text.data(), int(text.size()));
    StreamTokenizer tokenizer(input);
    input->release();
    // 7 is not a known class. The table is open to callers, so a wrong entry shows up only when
    // such a character is read.
    tokenizer.m_characterClasses[int('#')] = 7;
    ASSERT_EQ(StreamTokenizer::TT_WORD, tokenizer.nextToken());
    // The second attempt must fail in the same way, because the exception leaves "#" unread. A
    // caller that catches it and simply tries again would therefore never get any further.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            tokenizer.nextToken();
            FAIL() << "no exception";
        } catch (lang::Exception* e) {
            EXPECT_STREQ("Invalid character type", e->toString().getBytes());
            e->release();
        }
    }
    // Once the class is valid, reading goes on at the same character, and the "#" is part of the
    // word.
    tokenizer.m_characterClasses[int('#')] = StreamTokenizer::CLASS_WORD;
    ASSERT_EQ(StreamTokenizer::TT_WORD, tokenizer.nextToken());
    EXPECT_STREQ("#b", tokenizer.m_tokenText.getBytes());
}

// The fraction is cut off toward zero, then the value is taken modulo 2^32 and read as signed:
// -2147483649 + 4294967296 gives 2147483647. Infinities have no low bits and give 0. A plain cast
// would not do, since converting a double outside the range of int is undefined in C++.
TEST(StreamTokenizer, WrapToInt32KeepsTheLowBits) {
    struct Case {
        double number;
        int expected;
    } cases[] = {
        {4278190080.0, int(0xFF000000u)},
        {4294967295.0, -1},
        {4294967296.0, 0},
        {2147483648.0, int(0x80000000u)},
        {-1.0, -1},
        {-2147483649.0, 2147483647},
        {12.9, 12},
        {-12.9, -12},
        {1e20, 1661992960},
        {1.0 / 0.0, 0},
        {-1.0 / 0.0, 0},
        {0.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(c.expected, io::wrapToInt32(c.number));
    }
}

} // namespace
