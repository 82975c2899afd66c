// io::StreamTokenizer: skipping blanks and comments, then words, numbers, quoted strings, single
// characters and line ends by the class table.
#include "io/StreamTokenizer.h"

#include "lang/Exception.h"

#include <cmath>

namespace io {

// Splits a byte stream into tokens by looking up each byte's class in m_characterClasses. Callers
// set up the table first, then call nextToken, which skips blanks and comments and picks a reader
// by the class of the character at hand. The readers fill the public token fields and leave the
// first character they did not use in m_current, where the next call starts.
StreamTokenizer::StreamTokenizer(InputStream* input)
    : m_tokenType(0), m_number(0.0), m_lineNumber(1), m_eolIsSignificant(false),
      m_pushedBack(false), m_current(-1), m_input(input), m_firstWordSeen(false) {
    if (m_input != nullptr) {
        m_input->addRef();
    }
    for (int c = 0; c < 256; ++c) {
        m_characterClasses[c] = c <= 32 ? CLASS_BLANK : CLASS_WORD;
    }
    // This must follow the loop, which has just made CR a blank.
    m_characterClasses[int('\r')] = CLASS_LINE_END;
}

StreamTokenizer::~StreamTokenizer() {
    lang::safeRelease(m_input);
}

bool StreamTokenizer::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "StreamTokenizer") == 0 || Object::isInstanceOf(className);
}

void StreamTokenizer::commentChar(int c) {
    if (c >= 0 && c < 256) {
        m_characterClasses[c] = CLASS_COMMENT;
    }
}

void StreamTokenizer::quoteChar(int c) {
    if (c >= 0 && c < 256) {
        m_characterClasses[c] = CLASS_QUOTE;
    }
}

// A byte has one class, so the last setup call wins: ordinaryChars over the digits after this call
// makes them word characters again.
void StreamTokenizer::parseNumbers() {
    m_characterClasses[int('-')] = CLASS_NUMBER;
    m_characterClasses[int('.')] = CLASS_NUMBER;
    for (int c = '0'; c <= '9'; ++c) {
        m_characterClasses[c] = CLASS_NUMBER;
    }
}

void StreamTokenizer::ordinaryChars(int lo, int hi) {
    if (lo < 0) {
        lo = 0;
    }
    if (hi > 255) {
        hi = 255;
    }
    for (int c = lo; c <= hi; ++c) {
        m_characterClasses[c] = CLASS_WORD;
    }
}

void StreamTokenizer::eolIsSignificant(bool flag) {
    m_eolIsSignificant = flag;
}

int StreamTokenizer::readCharacter() {
    int c = m_input != nullptr ? m_input->read() : -1;
    return c < 0 ? -1 : (c & 0xFF);
}

void StreamTokenizer::skipComment() {
    // The line end stays in m_current, so nextToken still counts it or returns it as a token.
    while (m_current >= 0 && classOf(m_current) != CLASS_LINE_END) {
        m_current = readCharacter();
    }
}

int StreamTokenizer::nextToken() {
    // Nothing is read here, so the token fields still describe the token pushed back; only one
    // token can be returned this way.
    if (m_pushedBack) {
        m_pushedBack = false;
        return m_tokenType;
    }
    if (m_current < 0) {
        m_current = readCharacter();
    }
    if (m_current >= 0 && classOf(m_current) == CLASS_COMMENT) {
        skipComment();
    }
    while (m_current >= 0) {
        int kind = classOf(m_current);
        // An insignificant line end is counted here, a significant one in the switch below, so
        // each is counted once. In CR LF the LF is a mere blank and adds no line.
        if (kind == CLASS_LINE_END && !m_eolIsSignificant) {
            ++m_lineNumber;
        } else if (kind != CLASS_BLANK) {
            break;
        }
        m_current = readCharacter();
        if (m_current >= 0 && classOf(m_current) == CLASS_COMMENT) {
            skipComment();
        }
    }
    if (m_current < 0) {
        m_tokenType = TT_EOF;
        return TT_EOF;
    }

    bool quoted = false;
    switch (classOf(m_current)) {
    case CLASS_WORD:
        readWord();
        break;
    case CLASS_NUMBER:
        readNumber();
        break;
    case CLASS_SINGLE:
        m_tokenType = m_current;
        // The character is used up, so -1 makes the next call read a fresh one.
        m_current = -1;
        break;
    case CLASS_LINE_END:
        ++m_lineNumber;
        m_tokenType = TT_EOL;
        m_current = -1;
        break;
    case CLASS_QUOTE:
        readQuoted();
        quoted = true;
        break;
    default:
        throw new lang::Exception("Invalid character type");
    }

    // A UTF-8 byte-order mark in front of the first word is dropped. A mark that stood alone
    // (blank space or a comment after it) is skipped like blank space, not given as an empty word.
    if (!m_firstWordSeen && m_tokenType == TT_WORD) {
        // Set before the recursive call below, so that call cannot come back into this block.
        m_firstWordSeen = true;
        const char* text = m_tokenText.getBytes();
        if (m_tokenText.length() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
            static_cast<unsigned char>(text[1]) == 0xBB &&
            static_cast<unsigned char>(text[2]) == 0xBF) {
            m_tokenText = m_tokenText.substring(3);
            // An empty quoted string is a real token and is kept.
            if (!quoted && m_tokenText.isEmpty()) {
                return nextToken();
            }
        }
    }
    return m_tokenType;
}

void StreamTokenizer::readWord() {
    m_tokenText = "";
    do {
        m_tokenText.append(static_cast<char>(m_current));
        m_current = readCharacter();
    } while (m_current >= 0 &&
             (classOf(m_current) == CLASS_WORD || classOf(m_current) == CLASS_NUMBER));
    m_tokenType = TT_WORD;
}

namespace {

int hexDigit(int c) {
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return c - '0';
}

bool isHexLetter(int c) {
    return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

// Gathers all digits into one whole value and places the decimal point afterwards. For "-1.25"
// value reaches 125 with digits 3 and pointAt 1, so two divisions by 10 give 1.25, and the sign is
// applied last.
void StreamTokenizer::readNumber() {
    double value = 0.0;
    int digits = 0;
    int pointAt = -1;
    bool negative = false;
    bool hexadecimal = false;
    for (;;) {
        int c = m_current;
        if (c == '-') {
            negative = true;
        } else if (c == '.') {
            pointAt = digits;
        } else if (c == 'x') {
            hexadecimal = true;
        } else {
            ++digits;
            value = hexadecimal ? value * 16 + hexDigit(c) : value * 10 + (c - '0');
        }
        m_current = readCharacter();
        if (m_current < 0) {
            break;
        }
        // An 'x' is accepted only while the value is still 0. In "0x1F" it switches to base 16,
        // and 1 then F give 1 * 16 + 15 = 31; "10x" stops at 10 and leaves the 'x' to start the
        // next token.
        bool more = classOf(m_current) == CLASS_NUMBER || (m_current == 'x' && value == 0.0) ||
                    (hexadecimal && isHexLetter(m_current));
        if (!more) {
            break;
        }
    }
    if (pointAt >= 0) {
        for (int i = pointAt; i < digits; ++i) {
            value /= 10;
        }
    }
    m_number = negative ? -value : value;
    m_tokenType = TT_NUMBER;
}

void StreamTokenizer::readQuoted() {
    m_tokenText = "";
    m_current = readCharacter();
    // Line ends and comment characters are plain text inside quotes, and a CR here does not
    // advance m_lineNumber. Any character of the quote class closes the string, as does the end of
    // the input.
    while (m_current >= 0 && classOf(m_current) != CLASS_QUOTE) {
        m_tokenText.append(static_cast<char>(m_current));
        m_current = readCharacter();
    }
    if (m_current >= 0) {
        // The closing quote is used up; the character after it becomes the current one.
        m_current = readCharacter();
    }
    m_tokenType = TT_WORD;
}

lang::String StreamTokenizer::toString() const {
    switch (m_tokenType) {
    case TT_WORD:
        return m_tokenText;
    case TT_NUMBER:
        return lang::String(m_number);
    case TT_EOL:
        return lang::String("EOL");
    case TT_EOF:
        return lang::String("EOF");
    default:
        return lang::String(static_cast<char>(m_tokenType));
    }
}

int wrapToInt32(double number) {
    if (!std::isfinite(number)) {
        return 0;
    }
    // The remainder keeps the sign of the number, so negatives are shifted into 0 to 2^32 - 1
    // before the unsigned cast. 4278190080 (0xFF000000) becomes -16777216, and -1.9 is cut to -1
    // and stays -1.
    double wrapped = std::fmod(std::trunc(number), 4294967296.0);
    if (wrapped < 0) {
        wrapped += 4294967296.0;
    }
    return static_cast<int>(static_cast<uint32_t>(wrapped));
}

} // namespace io
