// io::Reader, character input (one byte per character, nothing decoded); the high-score client
// reads its reply through a buffered reader over the HTTP stream.
#pragma once

#include "lang/ByteArray.h"
#include "lang/Object.h"

namespace io {

class Reader : public lang::Object {
public:
    virtual void close() = 0;
    // Copies up to length characters to buffer + offset; returns how many.
    virtual int read(char* buffer, int offset, int length) = 0;
    // Fills the array from its start for its length; returns how many were read.
    virtual int read(lang::ByteArray& bytes) = 0;
    // The next character as 0 to 255, or -1 at the end.
    virtual int read() = 0;
    virtual bool ready() = 0;
    virtual void reset() = 0;
    // Moves forward; returns how far it moved.
    virtual int skip(int n) = 0;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "Reader"; }
};

} // namespace io
