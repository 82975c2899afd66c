// io::ByteArrayInputStream: reads, little-endian integers, moves clamped to the block, and items
// of the resource chain opened by name.
#include "io/ByteArrayInputStream.h"
#include "lang/ResourceFile.h"
#include "tests/support/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

const unsigned char kBytes[] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0xFF, 0x80};

// One operation on a stream of kBytes and what it answers; after it the next read() must give
// the byte at the expected position (or -1 at the end).
struct Move {
    const char* name;
    int start; // position seeked to first
    char op;   // 'k' skip, 's' seek, 'r' block read of n bytes
    int n;
    int answer;   // what the operation returns
    int position; // where the stream stands afterwards
};

TEST(ByteArrayInputStream, MovesStayInsideTheBlock) {
    const Move moves[] = {
        {"skip forward", 2, 'k', 3, 3, 5},
        {"skip past the end stops at the end", 6, 'k', 10, 2, 8},
        {"negative skip moves back", 5, 'k', -2, -2, 3},
        {"negative skip past the start stops at the start", 3, 'k', -10, -3, 0},
        {"seek inside", 1, 's', 6, 5, 6},
        {"seek back", 6, 's', 2, -4, 2},
        {"seek past the end stops at the end", 1, 's', 100, 7, 8},
        {"seek before the start stops at the start", 4, 's', -5, -4, 0},
        {"block read inside", 1, 'r', 3, 3, 4},
        {"block read at the end gives what is left", 6, 'r', 5, 2, 8},
        {"block read after the end gives 0", 8, 'r', 5, 0, 8},
        {"block read of a negative length gives 0", 2, 'r', -1, 0, 2},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        io::ByteArrayInputStream stream(kBytes, int(sizeof(kBytes)));
        stream.seek(m.start);
        char buffer[16] = {};
        int answer = m.op == 'k'   ? stream.skip(m.n)
                     : m.op == 's' ? stream.seek(m.n)
                                   : stream.read(buffer, 2, m.n);
        EXPECT_EQ(m.answer, answer);
        EXPECT_EQ(m.position, stream.getPosition());
        int next = m.position < int(sizeof(kBytes)) ? kBytes[m.position] : -1;
        EXPECT_EQ(next, stream.read());
        if (m.op == 'r' && answer > 0) {
            EXPECT_EQ(0, std::memcmp(buffer + 2, kBytes + m.start, size_t(answer)));
        }
    }
}

TEST(ByteArrayInputStream, ReadsBytesAndLittleEndianIntegers) {
    io::ByteArrayInputStream stream(kBytes, int(sizeof(kBytes)));
    EXPECT_EQ(0x40302010, stream.readInt());
    EXPECT_EQ(0x50, stream.read());
    // Three bytes left: no integer, nothing consumed.
    EXPECT_EQ(-1, stream.readInt());
    EXPECT_EQ(0x60, stream.read());
    EXPECT_EQ(0xFF, stream.read()) << "a byte 0xFF is 255, not the end";
    EXPECT_EQ(0x80, stream.read());
    EXPECT_EQ(-1, stream.read());
    stream.reset();
    EXPECT_EQ(0x10, stream.read());

    unsigned char negative[] = {0xFE, 0xFF, 0xFF, 0xFF};
    io::ByteArrayInputStream second(negative, 4);
    EXPECT_EQ(-2, second.readInt());

    io::ByteArrayInputStream empty(nullptr, 5);
    EXPECT_EQ(0, empty.getLength()) << "no block reads as empty";
    EXPECT_EQ(-1, empty.read());
}

// An object that reports its destruction.
class Owner : public lang::Object {
public:
    explicit Owner(bool* gone) : m_gone(gone) {}
    ~Owner() override { *m_gone = true; }

private:
    bool* m_gone;
};

TEST(ByteArrayInputStream, HoldsItsOwnerUntilDestroyed) {
    bool gone = false;
    Owner* owner = new Owner(&gone);
    io::ByteArrayInputStream* stream = new io::ByteArrayInputStream(kBytes, 8, owner);
    owner->release();
    EXPECT_FALSE(gone) << "the stream's reference keeps the owner";
    EXPECT_EQ(0x10, stream->read());
    stream->release();
    EXPECT_TRUE(gone);
}

std::string readAll(io::ByteArrayInputStream& stream) {
    std::string bytes;
    for (int c = stream.read(); c != -1; c = stream.read()) {
        bytes += static_cast<char>(c);
    }
    return bytes;
}

// Each row: the name asked for and the bytes the stream then holds.
TEST(ByteArrayInputStream, ItemsOfTheResourceChainByName) {
    {
        io::ByteArrayInputStream noChain(lang::String("+datfile"));
        EXPECT_EQ(0, noChain.getLength()) << "without a chain the stream is empty";
        EXPECT_EQ(-1, noChain.read());
    }
    archive_bytes::ScratchFolder folder("stream-items");
    lang::ResourceFile::addResourceFile(
        folder
            .write("items.bin",
                   archive_bytes::plain(
                       {{"datfile", "<images>\r\n<end>\r\n"}, {"+odd", "plus"}, {"empty", ""}}))
            .c_str());
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"+datfile", "<images>\r\n<end>\r\n"},
        {"datfile", "<images>\r\n<end>\r\n"},
        {"++odd", "plus"}, // only one "+" is skipped
        {"+absent", ""},
        {"+empty", ""},
        {"+", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        io::ByteArrayInputStream stream{lang::String(c.name)};
        EXPECT_EQ(int(c.bytes.size()), stream.getLength()) << c.name;
        EXPECT_EQ(c.bytes, readAll(stream)) << c.name;
    }

    // The stream holds its item: it reads on after the chain is gone.
    io::ByteArrayInputStream* stream = new io::ByteArrayInputStream(lang::String("+datfile"));
    EXPECT_EQ('<', stream->read());
    lang::ResourceFile::getRoot()->release();
    ASSERT_EQ(nullptr, lang::ResourceFile::getRoot());
    EXPECT_EQ("images>\r\n<end>\r\n", readAll(*stream));
    stream->reset();
    EXPECT_EQ('<', stream->read());
    stream->release();
}

} // namespace
