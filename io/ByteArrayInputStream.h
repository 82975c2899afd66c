// io::ByteArrayInputStream, a block of bytes in memory read as a stream: archive items, unpacked
// data and test input. Positions stay within the block whatever the caller asks.
#pragma once

#include "io/InputStream.h"
#include "lang/String.h"

namespace io {

class ByteArrayInputStream : public InputStream {
public:
    // Reads a block the caller keeps alive; the block is not freed.
    ByteArrayInputStream(const void* data, int length);
    // Reads a block that owner keeps alive; the stream holds a reference to owner until it is
    // destroyed (an archive item, for one).
    ByteArrayInputStream(const void* data, int length, lang::Object* owner);
    // Reads an item of the resource chain: one leading "+" is skipped, the rest is the item's
    // name. The item (a copy of its own, not the chain's shared one) is held until the stream is
    // destroyed. Without a chain or without the item the stream is empty.
    explicit ByteArrayInputStream(const lang::String& name);
    ~ByteArrayInputStream() override;
    ByteArrayInputStream(const ByteArrayInputStream&) = delete;
    ByteArrayInputStream& operator=(const ByteArrayInputStream&) = delete;

    // Returns 0 at the end, not -1.
    int read(char* buffer, int offset, int length) override;
    int read() override;
    void close() override {}
    void reset() override { m_position = 0; }
    // Both move within [0, length] and return the distance moved (negative when moving back).
    int skip(int n) override;
    int seek(int position) override;

    // The next 4 bytes as a little-endian 32-bit integer; -1 and nothing consumed when fewer are
    // left.
    int readInt();

    int getLength() const { return m_length; }
    int getPosition() const { return m_position; }

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "ByteArrayInputStream"; }

private:
    int moveTo(long long target);

    const unsigned char* m_data;
    int m_length;
    int m_position;
    lang::Object* m_item;
};

} // namespace io
