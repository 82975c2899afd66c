// Opening archives, plain and packed, whole and broken: a header that cannot hold what it claims
// fails to open with "Error Opening " and the path, and so does an item table naming bytes the file
// does not hold.
#include "lang/ResourceFileHeader.h"
#include "lang/Exception.h"
#include "platform/kernel/kernel_testing.h"
#include "tests/support/ArchiveBytes.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using archive_bytes::Entry;

// Reads one item as text. A missing item gives "(missing)", which keeps it apart from an item that
// exists with no bytes. The bytes are copied by size, before the item's reference is released.
std::string itemText(lang::ResourceFileHeader* header, const char* name) {
    lang::FileItem* item = header->getItem(lang::String(name), false);
    if (item == nullptr) {
        return "(missing)";
    }
    std::string text(item->getData(), item->getSize());
    item->release();
    return text;
}

// The message of the exception opening throws, or "" when it opens.
std::string openError(const std::string& bytes, bool packed) {
    // Refusals also write to the debug output, and the capture takes that text in while the header
    // is opened.
    kernel_testing::DebugCapture quiet;
    try {
        lang::ResourceFileHeader* header = new lang::ResourceFileHeader(
            bytes.data(), static_cast<int>(bytes.size()), packed, lang::String("broken.bin"));
        header->release();
        return "";
    } catch (lang::Exception* error) {
        // The message is copied out first, because the release may destroy the exception that
        // holds it.
        std::string message = error->toString().getBytes();
        error->release();
        return message;
    }
}

// "beta" has no bytes on purpose: it must be found and read as empty, not reported missing.
const std::vector<Entry> kItems = {{"alpha", "first item"}, {"beta", ""}, {"gamma", "xyz"}};

TEST(ResourceFileHeaderTest, PlainAndPackedImagesGiveTheSameItems) {
    // The block in front of the item table is filled here, so the items are found only if its
    // stated length is skipped correctly.
    const std::string image = archive_bytes::plain(kItems, "ignored block");
    for (bool packed : {false, true}) {
        const std::string bytes = packed ? archive_bytes::packed(image) : image;
        lang::ResourceFileHeader* header = new lang::ResourceFileHeader(
            bytes.data(), static_cast<int>(bytes.size()), packed, lang::String("t.bin"));
        EXPECT_EQ(itemText(header, "alpha"), "first item") << packed;
        EXPECT_EQ(itemText(header, "beta"), "") << packed;
        EXPECT_EQ(itemText(header, "gamma"), "xyz") << packed;
        EXPECT_EQ(itemText(header, "delta"), "(missing)") << packed;
        header->release();
    }
}

TEST(ResourceFileHeaderTest, BrokenHeadersFailToOpen) {
    const std::string good = archive_bytes::plain(kItems);
    std::string hugeBlock = good;
    // Bytes 4 to 7 hold the block length, low byte first, so this states 0x7FFFFFF0, or 2147483632
    // bytes, close enough to the top of a signed int for a careless addition to overflow.
    hugeBlock.replace(4, 4, std::string("\xF0\xFF\xFF\x7F", 4));
    std::string negativeBlock = good;
    // All bits set read as -1, which would move the reading position backwards if it were
    // accepted.
    negativeBlock.replace(4, 4, std::string("\xFF\xFF\xFF\xFF", 4));
    std::string hugeCount = good;
    // With an empty block the entry count sits at byte 8. These bytes state 0x10000000, or
    // 268435456 entries, far more than the image has bytes for.
    hugeCount.replace(8, 4, std::string("\x00\x00\x00\x10", 4));
    std::string oneTooMany = good;
    // Raises the low byte of the count from 3 to 4.
    oneTooMany[8] = 4;
    // Each directory entry takes 9 bytes besides its name: one single byte, a four-byte offset and
    // a four-byte size. With names of 5, 4 and 5 letters the directory ends at 12 + 27 + 14 = 53,
    // so a fourth entry would have to start where the cut file ends.
    const std::string directoryEnd = good.substr(0, 12 + 3 * 9 + 5 + 4 + 5);
    const struct {
        const char* what;
        std::string bytes;
        bool packed;
    } cases[] = {
        {"empty file", "", false},
        {"first word only", good.substr(0, 4), false},
        {"no entry count", good.substr(0, 8), false},
        {"block longer than the file", hugeBlock, false},
        {"negative block length", negativeBlock, false},
        {"count larger than the file could hold", hugeCount, false},
        {"directory cut inside an entry", good.substr(0, 12 + 1 + 5 + 2), false},
        {"one entry more than written", oneTooMany.substr(0, directoryEnd.size()), false},
        {"packed: no header", "TE", true},
        {"packed: longer than stated", archive_bytes::packed(good, good.size() - 1), true},
        {"packed: shorter than stated", archive_bytes::packed(good, good.size() + 1), true},
        {"packed: absurd unpacked length", archive_bytes::packed(good, 0x7FFFFFF0), true},
        {"packed: packed length past the end", archive_bytes::packed(good).substr(0, 20), true},
        {"packed: not a zlib stream", std::string("FNZ1\x20\x00\x00\x00\x04\x00\x00\x00junk", 16),
         true},
        {"packed: image not an archive", archive_bytes::packed("FNB1"), true},
        {"plain: another first word", "FNZ1" + good.substr(4), false},
        {"packed: another first word", "FNB1" + archive_bytes::packed(good).substr(4), true},
        {"packed: image with another first word", archive_bytes::packed("XXXX" + good.substr(4)),
         true},
        {"packed: past 256 MiB unpacked", archive_bytes::packed(good, (256 << 20) + 1), true},
    };
    // An image that opened would give "", so the comparison fails for a wrongly accepted file as
    // well as for a wrong message.
    for (const auto& c : cases) {
        EXPECT_EQ(openError(c.bytes, c.packed), "Error Opening broken.bin") << c.what;
    }
}

// The item table is checked whole at opening: an item reaching past the end (a cut file, or an
// offset that wraps in 32 bits), an item inside the table, or entries the count leaves out refuse
// the whole archive, with a reason that says what is wrong.
TEST(ResourceFileHeaderTest, AnItemTableNamingBytesTheFileLacksIsRefusedWithItsReason) {
    const std::string two = archive_bytes::plain({{"inside", "ok"}, {"past", "0123456789"}});
    std::string wrapping = archive_bytes::plain({{"inside", "ok"}, {"wraps", "abc"}});
    // offset 0xFFFFFFF0, size 0x20: the sum wraps in 32 bits
    const size_t secondEntry = 12 + 1 + 6 + 8 + 1 + 5;
    // 4294967280 + 32 is 4294967312, the end named in the expected reason; in 32 bits the sum
    // would wrap to 16 and seem to lie inside the file.
    wrapping.replace(secondEntry, 8, std::string("\xF0\xFF\xFF\xFF\x20\x00\x00\x00", 8));
    std::string intoTable = two;
    intoTable.replace(12 + 1 + 6, 4, std::string("\x04\x00\x00\x00", 4)); // "inside" at byte 4
    const std::string good = archive_bytes::plain(kItems);
    std::string countOfTwo = good;
    // The table still holds three entries, so a count of 2 leaves one over and a count of 0 leaves
    // three, which are the numbers in the expected reasons.
    countOfTwo[8] = 2;
    std::string countOfNone = good;
    countOfNone[8] = 0;
    const struct {
        const char* what;
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"last byte cut", two.substr(0, two.size() - 1),
         "1 of its 2 items reach past its end (up to byte " + std::to_string(two.size()) +
             ", but the file holds " + std::to_string(two.size() - 1) +
             " bytes): it is cut short or damaged"},
        {"offset wraps", wrapping, "1 of its 2 items reach past its end (up to byte 4294967312"},
        {"item inside the table", intoTable,
         "its item table is damaged: the item \"inside\" lies inside the table"},
        {"count one short", countOfTwo, "its item table is damaged: 1 items follow"},
        {"count zero", countOfNone, "its item table is damaged: 3 items follow"},
    };
    for (const auto& c : cases) {
        kernel_testing::DebugCapture capture;
        try {
            // The pointer is not kept, because the constructor is expected to throw and then there
            // is no object to release.
            new lang::ResourceFileHeader(c.bytes.data(), static_cast<int>(c.bytes.size()), false,
                                         lang::String("cut.bin"));
            ADD_FAILURE() << c.what << ": opened";
        } catch (lang::Exception* error) {
            EXPECT_EQ(std::string(error->toString().getBytes()), "Error Opening cut.bin");
            const std::string reason = error->getReason().getBytes();
            // Compares only as much as the case spells out, since some cases give just the
            // beginning of the reason.
            EXPECT_EQ(reason.substr(0, c.reason.size()), c.reason) << c.what;
            // The debug output must carry the same reason as the exception, with the archive's
            // path in front.
            EXPECT_NE(capture.text().find("cut.bin: " + reason), std::string::npos)
                << c.what << ": " << capture.text();
            error->release();
        }
    }
}

// The packed header is refused by its stated length before anything is unpacked or allocated.
TEST(ResourceFileHeaderTest, APackedFilePastTheLimitIsRefusedBeforeUnpacking) {
    archive_bytes::ScratchFolder folder("header-limit");
    const std::string path = folder.write(
        "big.zin", archive_bytes::packed(archive_bytes::plain(kItems), (256 << 20) + 1));
    kernel_testing::DebugCapture capture;
    try {
        // Opened by path this time, so no packed flag is passed. The stated length is 268435457,
        // one byte past 256 MiB, while the real image is tiny.
        new lang::ResourceFileHeader(lang::String(path.c_str()));
        ADD_FAILURE() << "opened";
    } catch (lang::Exception* error) {
        error->release();
    }
    EXPECT_NE(capture.text().find("passes the 256 MiB limit"), std::string::npos) << capture.text();
}

TEST(ResourceFileHeaderTest, MissingFileFailsWithItsPath) {
    // Covers an empty path and both file endings; for the empty path the message is just "Error
    // Opening " with nothing after it.
    for (const char* path : {"", "/nonexistent/Fennimoor.bin", "/nonexistent/Fennimoor.zin"}) {
        kernel_testing::DebugCapture quiet;
        try {
            new lang::ResourceFileHeader(lang::String(path));
            ADD_FAILURE() << path;
        } catch (lang::Exception* error) {
            EXPECT_EQ(std::string(error->toString().getBytes()),
                      std::string("Error Opening ") + path);
            error->release();
        }
    }
}

// A file cut after it was opened: the item that can no longer be read whole is missing.
TEST(ResourceFileHeaderTest, FileCutAfterOpeningGivesNoHalfItem) {
    archive_bytes::ScratchFolder folder("header-cut");
    const std::string image = archive_bytes::plain({{"a", "1234"}, {"b", "56789"}});
    const std::string path = folder.write("cut.bin", image);
    lang::ResourceFileHeader* header = new lang::ResourceFileHeader(lang::String(path.c_str()));
    // Rewrites the same path two bytes shorter while the header is open. The header has already
    // accepted the full table, so the loss can show only when an item is read.
    folder.write("cut.bin", image.substr(0, image.size() - 2));
    kernel_testing::DebugCapture capture;
    EXPECT_EQ(itemText(header, "a"), "1234");
    // "b" lies at the end of the file and has lost its last two bytes; it must come back missing,
    // not as "567".
    EXPECT_EQ(itemText(header, "b"), "(missing)");
    // The whole captured text is compared, so reading "a" must have reported nothing.
    EXPECT_EQ(capture.text(), "ResourceFileHeader: the item \"b\" could not be read whole\n");
    header->release();
}

} // namespace
