// io::InputStreamReader, a byte stream read as characters: each byte is one character.
#pragma once

#include "io/InputStream.h"
#include "io/Reader.h"

namespace io {

class InputStreamReader : public Reader {
public:
    // Holds a reference to the stream; the destructor closes and releases it.
    explicit InputStreamReader(InputStream* stream);
    ~InputStreamReader() override;
    InputStreamReader(const InputStreamReader&) = delete;
    InputStreamReader& operator=(const InputStreamReader&) = delete;

    void close() override;
    int read(char* buffer, int offset, int length) override;
    int read(lang::ByteArray& bytes) override;
    int read() override;
    bool ready() override { return true; }
    void reset() override;
    int skip(int n) override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "InputStreamReader"; }

private:
    InputStream* m_stream;
};

} // namespace io
