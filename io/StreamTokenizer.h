// io::StreamTokenizer, the table-driven tokenizer under every description file. Its rules are its
// own: only CR ends a line and a comment (LF is blank space), a token that starts with '-', '.'
// or a digit is a number once parseNumbers is on ("12-3" reads -123), quotes have no escapes.
#pragma once

#include "io/InputStream.h"
#include "lang/String.h"

namespace io {

class StreamTokenizer : public lang::Object {
public:
    // Token types; a single-character token's type is the character's own code.
    static constexpr int TT_EOF = -1;
    static constexpr int TT_EOL = -2;
    static constexpr int TT_NUMBER = -3;
    static constexpr int TT_WORD = -4;

    // Character classes, the values of m_characterClasses.
    static constexpr unsigned char CLASS_WORD = 0;
    static constexpr unsigned char CLASS_BLANK = 1;
    static constexpr unsigned char CLASS_NUMBER = 2;
    static constexpr unsigned char CLASS_COMMENT = 3;
    static constexpr unsigned char CLASS_SINGLE = 4;
    static constexpr unsigned char CLASS_LINE_END = 5;
    static constexpr unsigned char CLASS_QUOTE = 6;

    // Holds a reference to the input. Bytes 0 to 32 are blanks except CR (a line end); the rest
    // are word characters.
    explicit StreamTokenizer(InputStream* input);
    ~StreamTokenizer() override;
    StreamTokenizer(const StreamTokenizer&) = delete;
    StreamTokenizer& operator=(const StreamTokenizer&) = delete;

    void commentChar(int c);
    void quoteChar(int c);
    // '-', '.' and '0' to '9' start and continue numbers.
    void parseNumbers();
    // Word class for every byte from lo to hi; nothing when lo > hi.
    void ordinaryChars(int lo, int hi);
    void eolIsSignificant(bool flag);
    // The next nextToken returns the current token again.
    void pushBack() { m_pushedBack = true; }
    // Reads the next token and returns its type; throws a lang::Exception "Invalid character type"
    // when a token would start with a character of class 1, 3 or above 6.
    int nextToken();

    // The token as text: the word, the number, "EOL", "EOF", or the single character.
    lang::String toString() const override;
    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "StreamTokenizer"; }

    // Read by callers after each nextToken.
    int m_tokenType;
    lang::String m_tokenText;
    double m_number;
    int m_lineNumber;
    // Callers that want single-character tokens (class 4) set entries here themselves.
    unsigned char m_characterClasses[256];

private:
    int readCharacter();
    int classOf(int c) const { return m_characterClasses[c & 0xFF]; }
    // Skips the comment at the current character up to, not including, the next line end.
    void skipComment();
    void readWord();
    void readNumber();
    void readQuoted();

    bool m_eolIsSignificant;
    bool m_pushedBack;
    // The character read ahead and not yet used; -1 for none.
    int m_current;
    InputStream* m_input;
    bool m_firstWordSeen;
};

// A number read by the tokenizer as a 32-bit integer: truncated toward zero and wrapped modulo
// 2^32, so description values such as 0xFF000000 keep their bits; infinity gives 0.
int wrapToInt32(double number);

} // namespace io
