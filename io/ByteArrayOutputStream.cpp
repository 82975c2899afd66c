// io::ByteArrayOutputStream: appends, growing the buffer to exactly what the write needs.
#include "io/ByteArrayOutputStream.h"

#include <cstring>

namespace io {

// Collects written bytes in m_buffer, with m_position as both the write cursor and the count of
// valid bytes. The array, text and integer writes all go through the block write, which makes room
// before it copies. Growth adds no slack, so once the capacity is used up each further write
// reallocates and copies the buffer.
ByteArrayOutputStream::ByteArrayOutputStream(int capacity)
    : m_buffer(capacity > 0 ? capacity : 0), m_position(0) {}

bool ByteArrayOutputStream::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "ByteArrayOutputStream") == 0 ||
           OutputStream::isInstanceOf(className);
}

void ByteArrayOutputStream::write(int b) {
    if (m_position + 1 >= m_buffer.length) {
        m_buffer.resize(m_position + 1);
    }
    m_buffer.data[m_position++] = static_cast<unsigned char>(b);
}

int ByteArrayOutputStream::write(const void* data, int length) {
    // Subtracting from the largest int tests the sum without overflowing it; a refused write
    // leaves buffer and position unchanged.
    if (length < 1 || data == nullptr || length > 0x7FFFFFFF - m_position) {
        return 0;
    }
    if (m_position + length >= m_buffer.length) {
        m_buffer.resize(m_position + length);
    }
    std::memcpy(m_buffer.data + m_position, data, static_cast<size_t>(length));
    m_position += length;
    return length;
}

int ByteArrayOutputStream::write(const lang::ByteArray& bytes) {
    return write(bytes.data, bytes.length);
}

int ByteArrayOutputStream::write(const lang::String& text) {
    return write(text.getBytes(), text.length());
}

void ByteArrayOutputStream::writeInt(int value) {
    // Unsigned shifts keep the bit pattern of negative values: -2 is written as FE FF FF FF, which
    // ByteArrayInputStream::readInt turns back into -2.
    uint32_t word = static_cast<uint32_t>(value);
    unsigned char bytes[4] = {
        static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 8),
        static_cast<unsigned char>(word >> 16), static_cast<unsigned char>(word >> 24)};
    write(bytes, 4);
}

} // namespace io
