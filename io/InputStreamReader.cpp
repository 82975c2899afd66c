// io::InputStreamReader: every operation forwards to the stream.
#include "io/InputStreamReader.h"

namespace io {

// Adapts a byte stream to the Reader interface by forwarding to m_stream, and with a null stream
// acts as an input already at its end. The reference taken here keeps the stream alive until the
// destructor.
InputStreamReader::InputStreamReader(InputStream* stream) : m_stream(stream) {
    if (m_stream != nullptr) {
        m_stream->addRef();
    }
}

InputStreamReader::~InputStreamReader() {
    if (m_stream != nullptr) {
        // This closes the stream even if others still hold it, and again after an explicit
        // close(), so the stream's close must bear repeated calls.
        m_stream->close();
        m_stream->release();
    }
}

bool InputStreamReader::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "InputStreamReader") == 0 || Reader::isInstanceOf(className);
}

void InputStreamReader::close() {
    if (m_stream != nullptr) {
        m_stream->close();
    }
}

int InputStreamReader::read(char* buffer, int offset, int length) {
    return m_stream != nullptr ? m_stream->read(buffer, offset, length) : 0;
}

int InputStreamReader::read(lang::ByteArray& bytes) {
    // After a short read the rest of the array keeps its old contents.
    return read(reinterpret_cast<char*>(bytes.data), 0, bytes.length);
}

int InputStreamReader::read() {
    return m_stream != nullptr ? m_stream->read() : -1;
}

void InputStreamReader::reset() {
    if (m_stream != nullptr) {
        m_stream->reset();
    }
}

int InputStreamReader::skip(int n) {
    return m_stream != nullptr ? m_stream->skip(n) : 0;
}

} // namespace io
