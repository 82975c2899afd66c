// io::OutputStream, the byte output that saved games are serialised through.
#pragma once

#include "lang/ByteArray.h"
#include "lang/String.h"

namespace io {

class OutputStream : public lang::Object {
public:
    virtual void flush() = 0;
    virtual void close() = 0;
    // The low byte of b.
    virtual void write(int b) = 0;
    // Returns the count written.
    virtual int write(const void* data, int length) = 0;
    virtual int write(const lang::ByteArray& bytes) = 0;
    // The text's bytes, without a terminator.
    virtual int write(const lang::String& text) = 0;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "OutputStream"; }
};

} // namespace io
