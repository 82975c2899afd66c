// io::BufferedReader, a reader with a 1024-byte buffer in front of another reader.
#pragma once

#include "io/Reader.h"
#include "lang/String.h"

namespace io {

class BufferedReader : public Reader {
public:
    // Holds a reference to the reader; the destructor closes and releases it.
    explicit BufferedReader(Reader* reader);
    ~BufferedReader() override;
    BufferedReader(const BufferedReader&) = delete;
    BufferedReader& operator=(const BufferedReader&) = delete;

    void close() override;
    // Returns the count copied; fewer than length only at the end of the input.
    int read(char* buffer, int offset, int length) override;
    int read(lang::ByteArray& bytes) override;
    int read() override;
    bool ready() override;
    // Empties the buffer and resets the reader.
    void reset() override;
    // Returns everything skipped, the bytes taken from the buffer included; nothing for n <= 0.
    int skip(int n) override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "BufferedReader"; }

private:
    // Refills an empty buffer; false at the end of the input.
    bool fill();

    lang::String m_text; // kept for layout; no operation touches it
    Reader* m_reader;
    int m_count;
    int m_position;
    char m_buffer[1024];
};

} // namespace io
