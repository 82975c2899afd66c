// The archive layout the packer writes, read back by a small independent reader, and its packed
// form.
#include "tools/packer/ArchiveWriter.h"
#include "tools/packer/ItemFiles.h"

#include <gtest/gtest.h>
#include <map>
#include <stdexcept>
#include <zlib.h>

namespace {

using packer::ArchiveWriter;
using packer::Bytes;

// Reads a 32-bit number stored low byte first: 01 02 00 00 gives 513. A position too near the end
// fails the test and yields 0, so the caller goes on without reading past the bytes.
uint32_t wordAt(const Bytes& bytes, size_t at) {
    EXPECT_LE(at + 4, bytes.size());
    if (at + 4 > bytes.size()) {
        return 0;
    }
    // The top byte is made unsigned before the shift, because 0x80 or more moved up by 24 does not
    // fit a signed int.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24;
}

// The vector keeps the directory's own sequence; the maps sort by name and would hide a directory
// in the wrong order.
struct Read {
    std::vector<std::string> order;
    std::map<std::string, std::string> items;
    std::map<std::string, uint32_t> offsets;
};

// Reads the plain layout: magic, block length and block, count, then the directory.
Read readArchive(const Bytes& bytes) {
    Read read;
    uint32_t block = wordAt(bytes, 4);
    // The block follows the 4-byte magic and its 4-byte length. With a block length of 0 the count
    // lies at byte 8.
    size_t at = 8 + block;
    uint32_t count = wordAt(bytes, at);
    at += 4;
    for (uint32_t i = 0; i < count && at < bytes.size(); ++i) {
        // The length is a single byte, so a name can have at most 255 characters.
        size_t length = bytes[at++];
        std::string name(bytes.begin() + at, bytes.begin() + at + length);
        at += length;
        uint32_t offset = wordAt(bytes, at);
        uint32_t size = wordAt(bytes, at + 4);
        at += 8;
        // The sum is taken in 64 bits, since a large offset plus a size could wrap around in 32
        // bits and seem to fit.
        EXPECT_LE(uint64_t(offset) + size, bytes.size()) << name;
        read.order.push_back(name);
        read.offsets[name] = offset;
        read.items[name] = std::string(bytes.begin() + offset, bytes.begin() + offset + size);
    }
    return read;
}

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// The names are added out of order. In directory order the sizes are 11, 2, 0 and 1, so without
// padding the second item would start 11 bytes after the first and miss a multiple of four.
TEST(ArchiveWriterTest, DirectoryIsSortedAndItemsAligned) {
    ArchiveWriter writer;
    writer.add("zeta", bytesOf("Z"), "test");
    writer.add("Alpha", bytesOf("alpha bytes"), "test");
    writer.add("empty", Bytes(), "test");
    writer.add("beta", bytesOf("be"), "test");
    Bytes image = writer.image();
    ASSERT_GE(image.size(), 12u);
    EXPECT_EQ(std::string(image.begin(), image.begin() + 4), "FNB1");
    EXPECT_EQ(wordAt(image, 4), 0u);
    Read read = readArchive(image);
    EXPECT_EQ(read.order, (std::vector<std::string>{"Alpha", "beta", "empty", "zeta"}));
    EXPECT_EQ(read.items["Alpha"], "alpha bytes");
    EXPECT_EQ(read.items["beta"], "be");
    EXPECT_EQ(read.items["empty"], "");
    EXPECT_EQ(read.items["zeta"], "Z");
    for (const auto& offset : read.offsets) {
        EXPECT_EQ(offset.second % 4, 0u) << offset.first;
    }
}

// The source labels differ as well as the order, so neither may leave a trace in the image.
TEST(ArchiveWriterTest, SameItemsInAnyOrderGiveTheSameBytes) {
    ArchiveWriter first, second;
    first.add("a", bytesOf("1"), "x");
    first.add("b", bytesOf("22"), "x");
    first.add("c", bytesOf("333"), "x");
    second.add("c", bytesOf("333"), "y");
    second.add("a", bytesOf("1"), "y");
    second.add("b", bytesOf("22"), "y");
    EXPECT_EQ(first.image(), second.image());
}

TEST(ArchiveWriterTest, EmptyArchiveHoldsNoEntries) {
    ArchiveWriter writer;
    Bytes image = writer.image();
    // Four bytes each for the magic, the block length and the count.
    EXPECT_EQ(image.size(), 12u);
    EXPECT_EQ(wordAt(image, 8), 0u);
}

// 255 is the largest value the directory's length byte can hold; a length of 256 would be stored
// as 0.
TEST(ArchiveWriterTest, NamesAreCheckedForLengthAndUniqueness) {
    ArchiveWriter writer;
    const std::string longest(255, 'n');
    writer.add(longest, bytesOf("ok"), "first");
    EXPECT_EQ(readArchive(writer.image()).items[longest], "ok");
    EXPECT_THROW(writer.add(std::string(256, 'n'), Bytes(), "second"), std::runtime_error);
    EXPECT_THROW(writer.add("", Bytes(), "second"), std::runtime_error);
    try {
        writer.add(longest, Bytes(), "second");
        // Reached only when add did not throw. The message must name both sources, so that whoever
        // reads it can find the two files that claim the name.
        ADD_FAILURE() << "a name given twice was accepted";
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("first"), std::string::npos) << message;
        EXPECT_NE(message.find("second"), std::string::npos) << message;
    }
}

TEST(ArchiveWriterTest, PackedFormUnpacksToThePlainImage) {
    ArchiveWriter writer;
    writer.add("text", bytesOf(std::string(5000, 'q')), "x");
    writer.add("other", bytesOf("abc"), "x");
    Bytes image = writer.image();
    Bytes packed = ArchiveWriter::pack(image);
    ASSERT_GE(packed.size(), 12u);
    EXPECT_EQ(wordAt(packed, 4), image.size());
    // The packed form has a 12-byte header, with the plain size at byte 4 and the compressed
    // length at byte 8; the zlib stream fills the rest.
    EXPECT_EQ(wordAt(packed, 8), packed.size() - 12);
    Bytes unpacked(image.size());
    // zlib takes the room in the buffer from this variable and writes back the number of bytes it
    // produced.
    uLongf length = unpacked.size();
    ASSERT_EQ(uncompress(unpacked.data(), &length, packed.data() + 12, packed.size() - 12), Z_OK);
    EXPECT_EQ(length, image.size());
    EXPECT_EQ(unpacked, image);
    // Packing the same image again must give identical bytes.
    EXPECT_EQ(ArchiveWriter::pack(image), packed);
}

// The build's own archive holds the texts the program needs before anything else loads.
TEST(ArchiveWriterTest, BuiltArchiveHoldsTheStartUpTexts) {
    Bytes archive = packer::ItemFiles::readFile(FENNIMOOR_BINARY_DIR "/bin/Fennimoor.bin");
    Read read = readArchive(archive);
    for (const char* key : {"IDS_GAMETITLE", "REGISTRYNAME", "IDS_DXERR_TITLE", "IDS_DXERR_NODLL",
                            "IDS_DXERR_RESTART", "IDS_DXERR_SWAP"}) {
        // Stops here when the key is absent, because the lookup below would insert an empty text
        // for it.
        ASSERT_TRUE(read.items.count(key)) << key;
        const std::string& text = read.items[key];
        // At least one character and the closing zero, which must also be the first zero in the
        // text.
        ASSERT_GE(text.size(), 2u) << key;
        EXPECT_EQ(text.back(), '\0') << key;
        EXPECT_EQ(text.find('\0'), text.size() - 1) << key;
    }
    // The length of 10 takes in the literal's own terminator after its nine letters.
    EXPECT_EQ(read.items["REGISTRYNAME"], std::string("Fennimoor", 10));
}

} // namespace
