// io::ByteArrayOutputStream: exact growth and little-endian integers.
#include "io/ByteArrayOutputStream.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ByteArrayOutputStream, WritesGrowTheBufferExactly) {
    // The two starting bytes are too few for the first integer, so the buffer must grow to exactly
    // 4, then to 5 for the next byte, with no spare room.
    io::ByteArrayOutputStream out(2);
    out.writeInt(1955);
    EXPECT_EQ(4, out.getPosition());
    EXPECT_EQ(4, out.getBuffer().length);
    out.write(0x1FF); // only the low byte
    EXPECT_EQ(5, out.getBuffer().length);
    EXPECT_EQ(2, out.write(lang::String("ab")));
    lang::ByteArray bytes(3);
    bytes.data[0] = 1;
    bytes.data[1] = 2;
    bytes.data[2] = 3;
    EXPECT_EQ(3, out.write(bytes));
    EXPECT_EQ(0, out.write("zz", 0));
    EXPECT_EQ(0, out.write("zz", -4));
    EXPECT_EQ(0, out.write(lang::String()));
    out.writeInt(-2);
    // 1955 is 0x07A3 and is stored low byte first as A3 07 00 00. 0x1FF keeps only FF, and -2
    // becomes FE FF FF FF. The empty and negative writes add nothing, so the total is 4 + 1 + 2 +
    // 3 + 4 = 14 bytes.
    const unsigned char expected[] = {0xA3, 0x07, 0x00, 0x00, 0xFF, 'a',  'b',
                                      1,    2,    3,    0xFE, 0xFF, 0xFF, 0xFF};
    ASSERT_EQ(int(sizeof(expected)), out.getPosition());
    EXPECT_EQ(0, std::memcmp(expected, out.getBuffer().data, sizeof(expected)));
}

TEST(ByteArrayOutputStream, ALargerBufferIsKeptAndZeroed) {
    io::ByteArrayOutputStream out(16);
    out.write(7);
    // The buffer's length is its capacity, not the amount written; only getPosition() tells how
    // many bytes count.
    EXPECT_EQ(16, out.getBuffer().length);
    EXPECT_EQ(1, out.getPosition());
    EXPECT_EQ(7, out.getBuffer().data[0]);
    EXPECT_EQ(0, out.getBuffer().data[15]);
}

} // namespace
