// lang::String: buffers by the 16-byte capacity rule, assignment, growth, comparison, search,
// pieces and in-place changes.
#include "lang/String.h"

#include "lang/ObjectLock.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace lang {

namespace {

// Room for `bytes` bytes (terminator included), rounded up to a multiple of 16. Unlike a 16-bit
// capacity field this never wraps to 0 for texts past 65519 characters.
int roundCapacity(int bytes) {
    // Adding 15 and clearing the low four bits rounds up: 1 and 16 give 16, 17 gives 32, and 0
    // stays 0.
    return (bytes + 15) & ~15;
}

int textLength(const char* text) {
    return text != nullptr ? static_cast<int>(std::strlen(text)) : 0;
}

// The decimal text of a value into buffer (12 bytes suffice); returns its length.
int decimal(int value, char* buffer) {
    char digits[12];
    int n = 0;
    // Negating in unsigned arithmetic keeps the lowest int defined: -2147483648 has no positive
    // int, but its magnitude fits an unsigned one. Its 11 characters and the terminator fill the
    // 12 bytes exactly.
    unsigned int magnitude = value < 0 ? 0u - static_cast<unsigned int>(value) : value;
    // Digits come out last first, so -205 is collected as 5, 0, 2 and turned round below. Testing
    // at the end of the loop lets 0 still yield one digit.
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    int length = 0;
    if (value < 0) {
        buffer[length++] = '-';
    }
    while (n > 0) {
        buffer[length++] = digits[--n];
    }
    buffer[length] = 0;
    return length;
}

bool isBlank(char c) {
    return static_cast<signed char>(c) <= 32;
}

} // namespace

// ---- Construction -------------------------------------------------------------------------------

String::String() : m_text(nullptr), m_capacity(0), m_length(0) {}

// With borrow the String points at the caller's text and m_capacity stays 0, which marks the
// buffer as not its own. The caller must keep that text alive and unchanged in length while it is
// borrowed.
String::String(const char* text, bool borrow) : String() {
    if (text == nullptr) {
        return;
    }
    if (borrow) {
        m_text = const_cast<char*>(text);
        m_length = textLength(text);
    } else {
        copyNew(text, textLength(text), 0);
    }
}

// Copies the bytes even when other only borrows its text, so the copy does not depend on the
// lender.
String::String(const String& other) : Object(), m_text(nullptr), m_capacity(0), m_length(0) {
    copyNew(other.getBytes(), other.m_length, 0);
}

// The minimum is in bytes, terminator included. A null text still gets a buffer here, holding an
// empty text.
String::String(const char* text, int minimum) : String() {
    copyNew(text != nullptr ? text : "", textLength(text), minimum);
}

String::String(const String& other, int minimum) : String() {
    copyNew(other.getBytes(), other.m_length, minimum);
}

// Takes the characters from up to, but not including, to. For "hello", 3 to 10 is cut to 3 to 5
// and gives "lo"; 4 to 2 gives an empty text. The text is read no further than to, so it needs no
// terminator before that point.
String::String(const char* text, int from, int to) : String() {
    // Only characters that exist are copied: the range is cut to the text.
    int available = text != nullptr ? static_cast<int>(strnlen(text, std::max(to, 0))) : 0;
    from = std::clamp(from, 0, available);
    to = std::clamp(to, from, available);
    copyNew(text != nullptr ? text + from : "", to - from, 0);
}

String::String(char c) : String() {
    char text[2] = {c, 0};
    copyNew(text, 1, 0);
}

String::String(int value) : String() {
    *this = value;
}

String::String(double value) : String() {
    char text[32];
    // Nine significant digits without trailing zeros: 0.1 gives "0.1", while 1234567890 needs ten
    // and turns into "1.23456789e+09".
    std::snprintf(text, sizeof text, "%.9g", value);
    *this = text;
}

String::~String() {
    // A capacity of 0 means no buffer or a borrowed one, and neither may be freed.
    if (m_capacity > 0) {
        delete[] m_text;
    }
}

// For constructors only: it overwrites m_text without freeing what was there. The text must not be
// null and must hold length readable bytes; a terminator is added here.
void String::copyNew(const char* text, int length, int minimumBytes) {
    m_capacity = std::max(roundCapacity(length + 1), roundCapacity(minimumBytes));
    m_text = new char[m_capacity];
    std::memcpy(m_text, text, length);
    m_text[length] = 0;
    m_length = length;
}

// ---- Assignment and growth ----------------------------------------------------------------------

void String::assign(const char* text, int length) {
    // A borrowed text has capacity 0 and so fails this test, which keeps the write below out of
    // the caller's memory. The move copes with a text that lies inside this String's own buffer.
    if (m_text != nullptr && m_capacity >= length + 1) {
        std::memmove(m_text, text, length);
    } else {
        ObjectLock hold(&stringBufferLock.get());
        int capacity = roundCapacity(length + 1);
        char* buffer = new char[capacity];
        // Copied before the old buffer is freed, because text may point into it.
        std::memcpy(buffer, text, length);
        if (m_capacity > 0) {
            delete[] m_text;
        }
        m_text = buffer;
        m_capacity = capacity;
    }
    m_text[length] = 0;
    m_length = length;
}

String& String::operator=(const String& other) {
    if (&other != this) {
        assign(other.getBytes(), other.m_length);
    }
    return *this;
}

// Null empties the String. A buffer of its own is kept for later use.
String& String::operator=(const char* text) {
    if (text != nullptr) {
        assign(text, textLength(text));
    } else if (m_length > 0) {
        if (m_capacity > 0) {
            m_text[0] = 0;
        } else {
            m_text = nullptr; // a borrowed text is the caller's: let go of it, never write into it
        }
        m_length = 0;
    }
    return *this;
}

String& String::operator=(int value) {
    char text[12];
    assign(text, decimal(value, text));
    return *this;
}

// Reallocates on each call, even when the buffer is already large enough, so callers test first. A
// small m can shrink the buffer, but never below the present text and its terminator. A borrowed
// text becomes an own copy, and pointers into a freed buffer become invalid.
void String::ensureCapacity(int m) {
    ObjectLock hold(&stringBufferLock.get());
    int capacity = roundCapacity(std::max(m, m_length + 1));
    char* buffer = new char[capacity];
    std::memcpy(buffer, getBytes(), m_length + 1);
    if (m_capacity > 0) {
        delete[] m_text;
    }
    m_text = buffer;
    m_capacity = capacity;
}

void String::makeOwnBuffer() {
    // Text with capacity 0 is borrowed; it is copied before a change in place, so the lender's
    // bytes stay as they are.
    if (m_capacity == 0 && m_text != nullptr) {
        ensureCapacity(m_length + 1);
    }
}

// ---- Appending ----------------------------------------------------------------------------------

void String::appendBytes(const char* text, int length) {
    int newLength = m_length + length;
    // Equality counts as full because the terminator needs a byte too: 16 bytes hold 15
    // characters, and the sixteenth makes the buffer grow to 32. A borrowed text, with capacity 0,
    // takes this branch and gets its own buffer.
    if (newLength >= m_capacity) {
        // The text may be this String's own, whose buffer the growth frees.
        std::string keep(text, length);
        ensureCapacity(newLength + 1);
        std::memcpy(m_text + m_length, keep.data(), length);
    } else {
        std::memmove(m_text + m_length, text, length);
    }
    m_text[newLength] = 0;
    m_length = newLength;
}

String& String::append(const String& other) {
    if (!other.isEmpty()) {
        appendBytes(other.m_text, other.m_length);
    }
    return *this;
}

String& String::append(const char* text) {
    if (text != nullptr) {
        appendBytes(text, textLength(text));
    }
    return *this;
}

String& String::append(char c) {
    appendBytes(&c, 1);
    return *this;
}

String& String::append(int value) {
    char text[12];
    appendBytes(text, decimal(value, text));
    return *this;
}

String& String::prependZero() {
    int newLength = m_length + 1;
    if (newLength >= m_capacity) {
        ensureCapacity(newLength + 1);
    }
    // Moves the terminator along with the text, so none has to be written afterwards.
    std::memmove(m_text + 1, m_text, m_length + 1);
    m_text[0] = '0';
    m_length = newLength;
    return *this;
}

char String::charAt(int index) const {
    return index >= 0 && index < m_length ? m_text[index] : 0;
}

// ---- Comparison ---------------------------------------------------------------------------------

int String::hashCode() const {
    // Bytes are taken as signed values and ORed in at shifts 0, 8, 16, 24, 0, ...
    unsigned int hash = 0;
    int shift = 0;
    for (int i = 0; i < m_length; ++i) {
        // A byte from 128 up is negative here and its sign bits fill all higher positions. "AB"
        // gives 0x41 | 0x42 << 8 = 0x4241, while the single byte 0xC4 gives 0xFFFFFFC4, or -60.
        hash |= static_cast<unsigned int>(static_cast<int>(static_cast<signed char>(m_text[i])))
                << shift;
        shift += 8;
        if (shift > 24) {
            shift = 0;
        }
    }
    return static_cast<int>(hash);
}

bool String::equals(const Object* other) const {
    // The class name is checked before the cast, so an object of another class compares as unequal
    // instead of being read as a String.
    return other != nullptr && other->isInstanceOf("String") &&
           equals(*static_cast<const String*>(other));
}

bool String::equals(const String& other) const {
    // lstrcmpA compares by the user's locale and up to the terminator, not byte by byte over
    // m_length.
    return lstrcmpA(getBytes(), other.getBytes()) == 0;
}

bool String::equals(const char* text) const {
    return lstrcmpA(getBytes(), text) == 0;
}

bool String::equalsIgnoreCase(const String& other) const {
    return lstrcmpiA(getBytes(), other.getBytes()) == 0;
}

bool String::equalsIgnoreCase(const char* text) const {
    return lstrcmpiA(getBytes(), text) == 0;
}

int String::compareToIgnoreCase(const String& other) const {
    return lstrcmpiA(getBytes(), other.getBytes());
}

bool String::startsWith(const char* prefix) const {
    int n = textLength(prefix);
    prefix = prefix != nullptr ? prefix : "";
    // The length test comes first and keeps memcmp inside the text. A null or empty prefix matches
    // any String.
    return n <= m_length && std::memcmp(getBytes(), prefix, n) == 0;
}

bool String::endsWith(const char* suffix) const {
    int n = textLength(suffix);
    suffix = suffix != nullptr ? suffix : "";
    // Compares the last n bytes: for "game.zin" and ".zin" that starts at 8 - 4 = 4.
    return n <= m_length && std::memcmp(getBytes() + m_length - n, suffix, n) == 0;
}

bool String::endsWith(const String& suffix) const {
    return endsWith(suffix.getBytes());
}

// ---- Search -------------------------------------------------------------------------------------

int String::indexOf(char c, int from) const {
    for (int i = std::max(from, 0); i < m_length; ++i) {
        if (m_text[i] == c) {
            return i;
        }
    }
    return -1;
}

int String::indexOf(const char* text, int from) const {
    int n = textLength(text);
    // An empty text is found at 0 whatever from is, so a loop that searches onward must rule it
    // out beforehand, as replace does.
    if (n == 0) {
        return 0;
    }
    from = std::max(from, 0);
    // Also covers an empty String: m_length - n is then negative, so strstr is not reached with a
    // null m_text.
    if (from > m_length - n) {
        return -1;
    }
    const char* found = std::strstr(m_text + from, text);
    return found != nullptr ? static_cast<int>(found - m_text) : -1;
}

int String::lastIndexOf(char c) const {
    for (int i = m_length - 1; i >= 0; --i) {
        if (m_text[i] == c) {
            return i;
        }
    }
    return -1;
}

// ---- Pieces -------------------------------------------------------------------------------------

String String::substring(int begin) const {
    // The range constructor cuts the indexes to the text, so a begin past the end gives an empty
    // String.
    return String(getBytes(), begin, m_length);
}

String String::substring(int begin, int end) const {
    return String(getBytes(), begin, end);
}

String String::toUpperCase() const {
    String upper(*this);
    // Works in place, which is allowed because the copy constructor has given upper a buffer of
    // its own.
    CharUpperA(upper.m_text);
    return upper;
}

String String::trim() const {
    int begin = 0;
    int end = m_length;
    while (begin < end && isBlank(m_text[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(m_text[end - 1])) {
        --end;
    }
    return String(getBytes(), begin, end);
}

// ---- Changes in place ---------------------------------------------------------------------------

void String::setCharAt(int index, char c) {
    if (index >= 0 && index < m_length) {
        makeOwnBuffer();
        m_text[index] = c;
    }
}

// Only shortens: a negative n, or one not below the present length, changes nothing. An own buffer
// keeps its size.
void String::setLength(int n) {
    if (n >= 0 && n < m_length) {
        makeOwnBuffer();
        m_text[n] = 0;
        m_length = n;
    }
}

void String::replace(const String& from, const String& to) {
    // Without this, indexOf would report 0 for the empty text each time and the loop below would
    // not end.
    if (from.isEmpty()) {
        return;
    }
    String result("", m_length);
    int position = 0;
    int found = indexOf(from.getBytes(), 0);
    if (found < 0) {
        return;
    }
    // Builds the new text in result, leaving this String intact for the search. Inserted text is
    // not searched again and matches do not overlap: replacing "aa" by "b" in "aaa" gives "ba".
    while (found >= 0) {
        result.appendBytes(m_text + position, found - position);
        result.append(to);
        position = found + from.m_length;
        found = indexOf(from.getBytes(), position);
    }
    result.appendBytes(m_text + position, m_length - position);
    *this = result;
}

// Replaces marker1, marker2 and so on by the texts given, in that order: with marker "%", the
// first text replaces "%1". The list must end with a null pointer, since nothing else stops the
// loop. This String itself is changed, and a copy of it is returned.
String String::substitute(const char* marker, ...) {
    va_list texts;
    va_start(texts, marker);
    String key(marker);
    for (int i = 1;; ++i) {
        const char* text = va_arg(texts, const char*);
        if (text == nullptr) {
            break;
        }
        // The text is borrowed to save a copy; replace only reads it, and it outlives the call.
        replace(key + i, String(text, true));
    }
    va_end(texts);
    return *this;
}

// ---- Identity -----------------------------------------------------------------------------------

String String::toString() const {
    return *this;
}

bool String::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "String") == 0 || Object::isInstanceOf(className);
}

const char* String::getClassName() const {
    return "String";
}

// ---- Free functions -----------------------------------------------------------------------------

String operator+(const String& text, const String& other) {
    // Reserves both lengths and the terminator at once, so the append does not have to reallocate.
    String result(text, text.length() + other.length() + 1);
    result.append(other);
    return result;
}

String operator+(const String& text, const char* other) {
    String result(text,
                  text.length() + static_cast<int>(other != nullptr ? std::strlen(other) : 0) + 1);
    result.append(other);
    return result;
}

String operator+(const String& text, int value) {
    // The 10 is a reserve, not a limit: append grows the buffer when a long number needs more.
    String result(text, text.length() + 10);
    result.append(value);
    return result;
}

// Bytes above 127 must be passed as unsigned values: a negative one from a signed char falls
// outside 192 to 255 and is refused.
bool isNameChar(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
           c == '-' || c == '.' || (c >= 192 && c <= 255);
}

} // namespace lang
