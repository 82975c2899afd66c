// io::FileInputStream over fopen, fread, fgetc, fseek and fclose.
#include "io/FileInputStream.h"

#include "lang/Exception.h"

namespace io {

// Reads a disk file through one FILE handle, which the constructors obtain through open and the
// destructor gives back through close. Since open throws on failure, a constructed stream starts
// with an open file. After close the handle is null, and reads, moves and resets do nothing.
FileInputStream::FileInputStream(const char* name) : m_file(nullptr) {
    open(lang::String(name));
}

FileInputStream::FileInputStream(const lang::String& name) : m_file(nullptr) {
    open(name);
}

FileInputStream::FileInputStream(const lang::String& name, const lang::String& directory)
    : m_file(nullptr) {
    lang::String path(directory);
    // A separator after an empty directory would turn a relative name into one at the root of the
    // drive.
    if (!path.isEmpty() && !path.endsWith("\\")) {
        path.append('\\');
    }
    path.append(name);
    open(path);
}

FileInputStream::~FileInputStream() {
    close();
}

void FileInputStream::open(const lang::String& path) {
    m_file = crtFopen(path.getBytes(), "rb");
    if (m_file == nullptr) {
        // The exception is thrown as a pointer, so a handler must catch lang::Exception*.
        throw new lang::Exception(lang::String("Error Opening ") + path);
    }
}

bool FileInputStream::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "FileInputStream") == 0 || InputStream::isInstanceOf(className);
}

int FileInputStream::read(char* buffer, int offset, int length) {
    if (m_file == nullptr || buffer == nullptr || length <= 0) {
        return 0;
    }
    // With an element size of 1 the result is a byte count; it may be short at the end or on an
    // error.
    return static_cast<int>(std::fread(buffer + offset, 1, static_cast<size_t>(length), m_file));
}

int FileInputStream::read() {
    if (m_file == nullptr) {
        return -1;
    }
    int c = std::fgetc(m_file);
    if (c == EOF) {
        if (std::ferror(m_file)) {
            throw new lang::Exception("File error");
        }
        return -1;
    }
    return c;
}

void FileInputStream::close() {
    if (m_file != nullptr) {
        std::fclose(m_file);
        // Clearing the handle keeps the destructor from closing the file a second time.
        m_file = nullptr;
    }
}

void FileInputStream::reset() {
    if (m_file != nullptr) {
        std::fseek(m_file, 0, SEEK_SET);
    }
}

int FileInputStream::moveTo(long offset, int origin) {
    if (m_file == nullptr) {
        return 0;
    }
    // The distance is measured, not assumed: a failed seek, such as one before the start, gives 0.
    // A move past the end is not clamped.
    long before = std::ftell(m_file);
    std::fseek(m_file, offset, origin);
    return static_cast<int>(std::ftell(m_file) - before);
}

int FileInputStream::skip(int n) {
    return moveTo(n, SEEK_CUR);
}

int FileInputStream::seek(int position) {
    return moveTo(position, SEEK_SET);
}

} // namespace io
