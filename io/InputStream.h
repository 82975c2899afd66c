// io::InputStream, the byte input under every data reader: files, memory blocks, archive items and
// HTTP replies all arrive through these six operations.
#pragma once

#include "lang/Object.h"

namespace io {

class InputStream : public lang::Object {
public:
    // Copies up to length bytes to buffer + offset; returns how many.
    virtual int read(char* buffer, int offset, int length) = 0;
    // The next byte as 0 to 255, or -1 at the end.
    virtual int read() = 0;
    virtual void close() = 0;
    // Back to the start.
    virtual void reset() = 0;
    // Moves forward; returns how far it moved.
    virtual int skip(int n) = 0;
    // Moves to an absolute position; returns new minus old position.
    virtual int seek(int position) = 0;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "InputStream"; }
};

} // namespace io
