// io::FileInputStream, a file on disk read through the C runtime. Paths may be written with "\"
// as the program builds them; they are converted when the file is opened.
#pragma once

#include "io/InputStream.h"
#include "lang/String.h"

#include <cstdio>

namespace io {

class FileInputStream : public InputStream {
public:
    // Opens for binary reading; throws a lang::Exception "Error Opening <name>" on failure.
    explicit FileInputStream(const char* name);
    explicit FileInputStream(const lang::String& name);
    // Opens directory + "\" + name (no separator added when the directory is empty or ends in one).
    FileInputStream(const lang::String& name, const lang::String& directory);
    ~FileInputStream() override;
    FileInputStream(const FileInputStream&) = delete;
    FileInputStream& operator=(const FileInputStream&) = delete;

    int read(char* buffer, int offset, int length) override;
    // Throws a lang::Exception "File error" when the end is a read error rather than the end.
    int read() override;
    void close() override;
    void reset() override;
    int skip(int n) override;
    int seek(int position) override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "FileInputStream"; }

private:
    void open(const lang::String& path);
    int moveTo(long offset, int origin);

    FILE* m_file;
};

} // namespace io
