// io::BufferedReader: byte reads from a buffer refilled 1024 bytes at a time.
#include "io/BufferedReader.h"

namespace io {

// Hands out bytes from a block held in memory and goes back to the source reader only when that
// block is used up. The unread bytes lie between m_position and m_count; both read loops call fill
// before taking one, while skip and reset move the same two marks. The source is referenced here,
// then closed and released by the destructor; a null source reads as an empty one.
BufferedReader::BufferedReader(Reader* reader) : m_reader(reader), m_count(0), m_position(0) {
    if (m_reader != nullptr) {
        m_reader->addRef();
    }
}

BufferedReader::~BufferedReader() {
    if (m_reader != nullptr) {
        m_reader->close();
        m_reader->release();
    }
}

bool BufferedReader::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "BufferedReader") == 0 || Reader::isInstanceOf(className);
}

bool BufferedReader::fill() {
    if (m_position < m_count) {
        return true;
    }
    m_position = 0;
    m_count = m_reader != nullptr ? m_reader->read(m_buffer, 0, int(sizeof(m_buffer))) : 0;
    if (m_count < 1) {
        // A negative result from the source becomes 0, so the marks describe an empty buffer and
        // the next call tries again.
        m_count = 0;
        return false;
    }
    return true;
}

int BufferedReader::read() {
    if (!fill()) {
        return -1;
    }
    // The unsigned cast keeps byte 0xFF at 255, distinct from the -1 that marks the end.
    return static_cast<unsigned char>(m_buffer[m_position++]);
}

int BufferedReader::read(char* buffer, int offset, int length) {
    int copied = 0;
    // May take several refills; at the end of the source the count comes back short, or 0, not -1.
    while (copied < length && fill()) {
        buffer[offset + copied] = m_buffer[m_position++];
        ++copied;
    }
    return copied;
}

int BufferedReader::read(lang::ByteArray& bytes) {
    return read(reinterpret_cast<char*>(bytes.data), 0, bytes.length);
}

void BufferedReader::close() {
    if (m_reader != nullptr) {
        m_reader->close();
    }
}

bool BufferedReader::ready() {
    return m_reader != nullptr && m_reader->ready();
}

void BufferedReader::reset() {
    m_count = 0;
    m_position = 0;
    if (m_reader != nullptr) {
        m_reader->reset();
    }
}

int BufferedReader::skip(int n) {
    if (n <= 0) {
        return 0;
    }
    int left = m_count - m_position;
    if (n <= left) {
        m_position += n;
        return n;
    }
    m_count = 0;
    m_position = 0;
    // With 30 bytes left, skip(100) drops them and asks the source for 70; if it skips 50, the
    // result is 80.
    int skipped = m_reader != nullptr ? m_reader->skip(n - left) : 0;
    return left + (skipped > 0 ? skipped : 0);
}

} // namespace io
