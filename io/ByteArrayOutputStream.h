// io::ByteArrayOutputStream, a growable byte buffer with little-endian integer writes; the saved
// game is built in one and taken from its first getPosition() bytes.
#pragma once

#include "io/OutputStream.h"

namespace io {

class ByteArrayOutputStream : public OutputStream {
public:
    // A zeroed buffer of the given capacity.
    explicit ByteArrayOutputStream(int capacity);

    void flush() override {}
    void close() override {}
    void write(int b) override;
    int write(const void* data, int length) override;
    int write(const lang::ByteArray& bytes) override;
    int write(const lang::String& text) override;
    using OutputStream::write;
    // The 4 bytes of value, low byte first.
    void writeInt(int value);

    // The buffer; its length is the capacity, and the written bytes are its first getPosition().
    const lang::ByteArray& getBuffer() const { return m_buffer; }
    int getPosition() const { return m_position; }

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "ByteArrayOutputStream"; }

private:
    lang::ByteArray m_buffer;
    int m_position;
};

} // namespace io
