// What the packer writes, the game's reader reads: the same items from the plain archive and from
// its packed form, texts shown in the 8-bit code page.
#include "lang/ResourceFile.h"
#include "lang/loadText.h"
#include "tests/support/ArchiveBytes.h"
#include "tools/packer/ArchiveWriter.h"
#include "tools/packer/ItemFiles.h"
#include "tools/packer/StringTable.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

// Copies the item's bytes before releasing it, so the returned string does not depend on the item.
// A name that is not found gives "(missing)", which equals none of the expected contents, so the
// comparison fails with readable text.
std::string itemOf(const char* name) {
    lang::ResourceItem* item = lang::ResourceFile::getRoot()->getItem(name, false);
    if (item == nullptr) {
        return "(missing)";
    }
    // The explicit size keeps zero bytes: menu.s3m is 7 bytes long and has one in fifth place.
    std::string bytes(item->getData(), item->getSize());
    item->release();
    return bytes;
}

TEST(ArchiveRoundTripTest, PlainAndPackedArchivesGiveThePackedItems) {
    packer::ArchiveWriter writer;
    const std::string strings = "IDS_GAMETITLE = Fennimoor Patience\n"
                                "IDS_DXERR_TITLE = Fennimoor \xE2\x80\x93 Graphics\n"
                                "IDS_SPACES = \" of \"\n";
    for (const auto& text : packer::StringTable::parse(strings, "strings.txt")) {
        packer::Bytes data(text.utf8.begin(), text.utf8.end());
        // A text is stored with a closing zero byte; the items added from files below get none.
        data.push_back(0);
        writer.add(text.key, data, "strings.txt");
    }
    // Contents with a zero byte inside, with a long run of one byte, and with nothing at all.
    const std::map<std::string, std::string> files = {
        {"datfile", "<images>\r\n<end>\r\n"},
        {"menu.s3m", std::string("SCRM\0\x01\x02", 7)},
        {"iklondikeboard", std::string(10000, '\x7F')},
        {"empty", ""},
    };
    for (const auto& file : files) {
        writer.add(file.first, packer::Bytes(file.second.begin(), file.second.end()), file.first);
    }
    const packer::Bytes image = writer.image();
    const packer::Bytes packed = packer::ArchiveWriter::pack(image);
    archive_bytes::ScratchFolder folder("round-trip");
    const std::string plainPath =
        folder.write("Fennimoor.bin", std::string(image.begin(), image.end()));
    const std::string packedPath =
        folder.write("Fennimoor.zin", std::string(packed.begin(), packed.end()));
    // Both archives hold the same names, so the root is released at the end of each pass: an
    // archive still registered could answer for the other.
    for (const std::string& path : {plainPath, packedPath}) {
        lang::ResourceFile::addResourceFile(path.c_str());
        for (const auto& file : files) {
            EXPECT_EQ(itemOf(file.first.c_str()), file.second) << path << " " << file.first;
        }
        EXPECT_STREQ(loadText("IDS_GAMETITLE").getBytes(), "Fennimoor Patience") << path;
        // The en dash went in as the three UTF-8 bytes E2 80 93 and comes back as the single byte
        // 0x96 of Windows-1252.
        EXPECT_STREQ(loadText("IDS_DXERR_TITLE").getBytes(), "Fennimoor \x96 Graphics") << path;
        EXPECT_STREQ(loadText("IDS_SPACES").getBytes(), " of ") << path;
        lang::ResourceFile::getRoot()->release();
    }
}

// The build's archive opens with the game's reader and holds its start-up texts.
TEST(ArchiveRoundTripTest, BuiltArchiveOpens) {
    lang::ResourceFile::addResourceFile(FENNIMOOR_BINARY_DIR "/bin/Fennimoor.bin");
    EXPECT_STREQ(loadText("REGISTRYNAME").getBytes(), "Fennimoor");
    // Only presence is checked, so the message can be reworded without touching this test.
    EXPECT_FALSE(loadText("IDS_DXERR_NODLL").isEmpty());
    lang::ResourceFile::getRoot()->release();
}

} // namespace
