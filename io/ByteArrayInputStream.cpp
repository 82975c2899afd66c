// io::ByteArrayInputStream: reads, skips and seeks clamped to the block.
#include "io/ByteArrayInputStream.h"

#include "lang/ResourceFile.h"

#include <cstring>

namespace io {

// Serves a block of memory as a stream, with m_position as the one cursor that reads, skips and
// seeks share. The constructors settle m_data and m_length, and m_item holds the reference that
// keeps the block alive until the destructor. This form passes no owner, so the caller's block
// must outlast the reads.
ByteArrayInputStream::ByteArrayInputStream(const void* data, int length)
    : ByteArrayInputStream(data, length, nullptr) {}

// Null data or a length below 1 becomes length 0, so later reads need to check only the length
// before they touch m_data.
ByteArrayInputStream::ByteArrayInputStream(const void* data, int length, lang::Object* owner)
    : m_data(static_cast<const unsigned char*>(data)),
      m_length(data != nullptr && length > 0 ? length : 0), m_position(0), m_item(owner) {
    if (m_item != nullptr) {
        m_item->addRef();
    }
}

ByteArrayInputStream::ByteArrayInputStream(const lang::String& name)
    : m_data(nullptr), m_length(0), m_position(0), m_item(nullptr) {
    const lang::String itemName = name.startsWith("+") ? name.substring(1) : name;
    lang::ResourceFile* root = lang::ResourceFile::getRoot();
    lang::ResourceItem* item = root != nullptr ? root->getItem(itemName, false) : nullptr;
    if (item == nullptr) {
        return;
    }
    m_item = item; // getItem's reference is the stream's
    // The item stays held even when it has no data, and the destructor releases it either way.
    const char* data = item->getData();
    const int size = item->getSize();
    if (data != nullptr && size > 0) {
        m_data = reinterpret_cast<const unsigned char*>(data);
        m_length = size;
    }
}

ByteArrayInputStream::~ByteArrayInputStream() {
    lang::safeRelease(m_item);
}

bool ByteArrayInputStream::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "ByteArrayInputStream") == 0 || InputStream::isInstanceOf(className);
}

int ByteArrayInputStream::read(char* buffer, int offset, int length) {
    int n = m_length - m_position;
    if (length < n) {
        n = length;
    }
    // A negative length also ends here, before the cast to size_t could make it huge. With 10
    // bytes and position 8, a request for 5 copies 2.
    if (n <= 0 || buffer == nullptr) {
        return 0;
    }
    std::memcpy(buffer + offset, m_data + m_position, static_cast<size_t>(n));
    m_position += n;
    return n;
}

int ByteArrayInputStream::read() {
    if (m_position >= m_length) {
        return -1;
    }
    return m_data[m_position++];
}

int ByteArrayInputStream::moveTo(long long target) {
    // A target before the start is clamped like one past the end: reads never leave the block.
    if (target < 0) {
        target = 0;
    }
    if (target > m_length) {
        target = m_length;
    }
    // With length 10 and position 4, skip(20) aims at 24, stops at 10 and returns 6.
    int moved = static_cast<int>(target) - m_position;
    m_position = static_cast<int>(target);
    return moved;
}

int ByteArrayInputStream::skip(int n) {
    // The sum is widened first, so a large n cannot overflow int before moveTo clamps it.
    return moveTo(static_cast<long long>(m_position) + n);
}

int ByteArrayInputStream::seek(int position) {
    return moveTo(position);
}

int ByteArrayInputStream::readInt() {
    if (m_length - m_position < 4) {
        return -1;
    }
    const unsigned char* p = m_data + m_position;
    m_position += 4;
    // Bytes 01 02 00 00 give 513.
    return static_cast<int>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                            uint32_t(p[3]) << 24);
}

} // namespace io
