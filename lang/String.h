// lang::String, the one text type: 8-bit Windows-1252 text with a capacity and a length. It can
// borrow a constant text without copying (copied on the first change) and grows in steps of 16.
#pragma once

#include "lang/Object.h"
#include "lang/StartupGlobal.h"

namespace lang {

// Held (with a reference) around every reallocation of a String buffer. Its definition stands
// in a file of its own so that the start-up order of globals can place it.
extern StartupGlobal<Object> stringBufferLock;

class String;
// A String that borrows the constant text " \n" (window units entry 1 of the start-up order).
extern StartupGlobal<String> spaceNewline;

class String : public Object {
public:
    String();
    // A null text gives the empty String. Borrowing keeps the caller's pointer (capacity 0): the
    // caller keeps the text alive and unchanged while the String uses it.
    String(const char* text, bool borrow = false);
    String(const String& other);
    // A copy with room for at least minimum bytes (terminator included).
    String(const char* text, int minimum);
    String(const String& other, int minimum);
    // A copy of the characters [from, to) of the text.
    String(const char* text, int from, int to);
    explicit String(char c);
    explicit String(int value);
    // The value with 9 significant digits, fixed or exponent notation as the runtime chooses.
    explicit String(double value);
    ~String() override;

    String& operator=(const String& other);
    // A null pointer empties the String and keeps its buffer.
    String& operator=(const char* text);
    String& operator=(int value);

    // Moves the text into a new buffer of at least m bytes (rounded up to a multiple of 16).
    void ensureCapacity(int m);
    String& append(const String& other);
    String& append(const char* text);
    String& append(char c);
    String& append(int value);
    // Puts the character '0' before the text (leading zeros of numbers).
    String& prependZero();

    // The text, never null: a missing text reads as "".
    const char* getBytes() const { return m_text != nullptr ? m_text : ""; }
    int length() const { return m_length; }
    // Bytes allocated; 0 when the text is borrowed or absent.
    int capacity() const { return m_capacity; }
    // The character at index, or 0 outside the text.
    char charAt(int index) const;

    int hashCode() const override;
    // True for another String (asked by class name) with the same text, case-sensitively.
    bool equals(const Object* other) const override;
    bool equals(const String& other) const;
    bool equals(const char* text) const;
    bool equalsIgnoreCase(const String& other) const;
    bool equalsIgnoreCase(const char* text) const;
    // Negative, 0 or positive, comparing with case folded by the 8-bit code page.
    int compareToIgnoreCase(const String& other) const;
    bool startsWith(const char* prefix) const;
    bool endsWith(const char* suffix) const;
    bool endsWith(const String& suffix) const;
    bool isEmpty() const { return m_text == nullptr || m_length == 0; }

    // First index at or after from holding c, or -1.
    int indexOf(char c, int from = 0) const;
    // First index at or after from where text occurs, or -1; an empty text is found at 0.
    int indexOf(const char* text, int from = 0) const;
    int lastIndexOf(char c) const;

    String substring(int begin) const;
    String substring(int begin, int end) const;
    String toUpperCase() const;
    // Without leading and trailing bytes that are 32 or less read as signed: controls, blanks
    // and every byte from 0x80 on.
    String trim() const;

    void setCharAt(int index, char c);
    // Truncates to n characters when 0 <= n < length.
    void setLength(int n);
    // Replaces every occurrence of from by to, left to right, without overlaps.
    void replace(const String& from, const String& to);
    // For i = 1, 2, ... replaces marker + i by the i-th text; the list of texts ends with a null
    // pointer. Returns a copy of the result.
    String substitute(const char* marker, ...);

    String toString() const override;
    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override;

private:
    void copyNew(const char* text, int length, int minimumBytes);
    void assign(const char* text, int length);
    void appendBytes(const char* text, int length);
    void makeOwnBuffer();

    char* m_text;
    int m_capacity;
    int m_length;
};

String operator+(const String& text, const String& other);
String operator+(const String& text, const char* other);
// The text followed by the decimal value ('-' before a negative one).
String operator+(const String& text, int value);

// Characters allowed in a typed profile name: letters, digits, blank, '-', '.', and 192-255.
bool isNameChar(int c);

} // namespace lang
