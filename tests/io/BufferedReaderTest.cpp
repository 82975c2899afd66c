// io::BufferedReader over io::InputStreamReader over a memory stream: byte values, refills across
// the 1024-byte buffer, skips that count the buffered bytes, reset, and the readers' ownership.
#include "io/BufferedReader.h"

#include "io/ByteArrayInputStream.h"
#include "io/InputStreamReader.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// 3000 bytes whose value is their index modulo 251, so every position is recognisable.
std::vector<unsigned char> pattern() {
    std::vector<unsigned char> bytes(3000);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // 251 does not divide 1024, so byte 1024 has the value 20 while byte 0 has 0. A refill
        // that served the old buffer again, or lost its place, would give a wrong value at once.
        bytes[i] = static_cast<unsigned char>(i % 251);
    }
    return bytes;
}

// Must use the same modulus as pattern(), because the tests compare read bytes with this value and
// never with the vector itself.
int valueAt(int position) {
    return position % 251;
}

// Each wrapper takes its own reference to what it wraps, so the local reference is released right
// after wrapping. The returned reader then holds the whole chain, and the caller ends it with a
// single release().
io::BufferedReader* readerOver(const std::vector<unsigned char>& bytes) {
    io::ByteArrayInputStream* stream =
        new io::ByteArrayInputStream(bytes.data(), int(bytes.size()));
    io::InputStreamReader* characters = new io::InputStreamReader(stream);
    stream->release();
    io::BufferedReader* reader = new io::BufferedReader(characters);
    characters->release();
    return reader;
}

TEST(BufferedReader, ReadsAcrossRefills) {
    std::vector<unsigned char> bytes = pattern();
    io::BufferedReader* reader = readerOver(bytes);
    // 1100 single reads go past byte 1023, so the second buffer is already in use when the block
    // read below begins.
    for (int i = 0; i < 1100; ++i) {
        ASSERT_EQ(valueAt(i), reader->read()) << i;
    }
    std::vector<char> block(2000, 0);
    // 3000 - 1100 leaves 1900 bytes, which land in block[50] to block[1949]. The last of them is
    // byte 2999 of the input.
    EXPECT_EQ(1900, reader->read(block.data(), 50, 2000)) << "only what is left";
    EXPECT_EQ(valueAt(1100), static_cast<unsigned char>(block[50]));
    EXPECT_EQ(valueAt(2999), static_cast<unsigned char>(block[50 + 1899]));
    EXPECT_EQ(-1, reader->read());
    // At the end a block read answers 0, not the -1 of a single read, so a caller has to test for
    // each form separately. A negative length also gives 0.
    EXPECT_EQ(0, reader->read(block.data(), 0, 10));
    EXPECT_EQ(0, reader->read(block.data(), 0, -1));
    // The end has been reached by now, so this also shows that reset() clears that state and does
    // not only move inside the buffer.
    reader->reset();
    EXPECT_EQ(valueAt(0), reader->read());
    lang::ByteArray array(5);
    EXPECT_EQ(5, reader->read(array));
    // One byte was read after the reset, so the array takes positions 1 to 5.
    EXPECT_EQ(valueAt(5), array.data[4]);
    reader->release();
}

TEST(BufferedReader, ByteFFIsNotTheEnd) {
    // Sign extension would turn 0xFF into -1, the value that marks the end, and 0x80 into -128.
    // The zero byte shows that reading does not stop at a terminator.
    std::vector<unsigned char> bytes = {0xFF, 0x00, 0x80};
    io::BufferedReader* reader = readerOver(bytes);
    EXPECT_EQ(255, reader->read());
    EXPECT_EQ(0, reader->read());
    EXPECT_EQ(128, reader->read());
    EXPECT_EQ(-1, reader->read());
    reader->release();
}

TEST(BufferedReader, SkipCountsTheBufferedBytes) {
    struct Case {
        const char* name;
        int readFirst; // bytes read before the skip (the first read fills 1024)
        int skip;
        int answer;
        int nextPosition; // -1: the end
    } cases[] = {
        {"inside the buffer", 10, 100, 100, 110},  {"to the buffer's end", 1, 1023, 1023, 1024},
        {"past the buffer", 1, 2000, 2000, 2001},  {"past the end of the input", 1, 5000, 2999, -1},
        {"before any read", 0, 1500, 1500, 1500},  {"zero", 10, 0, 0, 10},
        {"negative moves nothing", 10, -5, 0, 10},
    };
    std::vector<unsigned char> bytes = pattern();
    // The answer is the number of bytes really passed over. After one read, 1023 bytes are still
    // buffered, so a skip of 2000 uses those and takes 977 more from the stream, leaving position
    // 2001. A skip of 5000 from there can only pass the remaining 2999.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        io::BufferedReader* reader = readerOver(bytes);
        for (int i = 0; i < c.readFirst; ++i) {
            reader->read();
        }
        EXPECT_EQ(c.answer, reader->skip(c.skip));
        // The next byte shows where the reader really stands, which a correct return value alone
        // would not prove.
        EXPECT_EQ(c.nextPosition < 0 ? -1 : valueAt(c.nextPosition), reader->read());
        reader->release();
    }
}

// A stream that reports whether it was closed and destroyed.
class WatchedStream : public io::ByteArrayInputStream {
public:
    // Both flags belong to the test and are written up to the destructor, so they must outlive the
    // stream.
    WatchedStream(bool* closed, bool* gone)
        : ByteArrayInputStream("ab", 2), m_closed(closed), m_gone(gone) {}
    ~WatchedStream() override { *m_gone = true; }
    void close() override { *m_closed = true; }

private:
    bool* m_closed;
    bool* m_gone;
};

TEST(BufferedReader, DestroyingTheReadersClosesAndReleasesTheStream) {
    bool closed = false, gone = false;
    // Unlike in readerOver(), the test keeps its own reference to the stream. That lets it see
    // closing and destruction as two separate events.
    WatchedStream* stream = new WatchedStream(&closed, &gone);
    io::InputStreamReader* characters = new io::InputStreamReader(stream);
    io::BufferedReader* reader = new io::BufferedReader(characters);
    characters->release();
    EXPECT_TRUE(reader->ready());
    EXPECT_EQ('a', reader->read());
    // This drops the last reference to the outer reader, which in turn lets go of the inner one.
    // The stream is closed on the way even though someone else still holds it.
    reader->release();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(gone) << "the test still holds the stream";
    stream->release();
    EXPECT_TRUE(gone);
}

} // namespace
