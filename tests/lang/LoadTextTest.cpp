// loadText: text items stored as UTF-8 with their zero byte, shown in Windows-1252.
#include "lang/loadText.h"
#include "lang/ResourceFile.h"
#include "tests/support/ArchiveBytes.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(LoadTextTest, ItemsConvertToTheEightBitCodePage) {
    archive_bytes::ScratchFolder folder("texts");
    const struct {
        const char* key;
        std::string stored;
        std::string shown;
    } cases[] = {
        {"ascii", std::string("Fennimoor\0", 10), "Fennimoor"},
        {"latin", std::string("Caf\xC3\xA9 \xE2\x82\xAC 5 \xE2\x80\x93 ok\0", 18),
         "Caf\xE9 \x80 5 \x96 ok"},
        {"outside", std::string("\xCE\xB1 and \xF0\x9F\x82\xA1\0", 12), ". and ."},
        {"broken", std::string("a\xFFz\0", 4), "a.z"},
        {"empty", "", ""},
        {"zero only", std::string("\0", 1), ""},
        {"unterminated ascii", "abc", "abc"},
        {"unterminated utf8", "caf\xC3\xA9", "caf\xE9"},
    };
    std::vector<archive_bytes::Entry> entries;
    for (const auto& c : cases) {
        entries.push_back({c.key, c.stored});
    }
    lang::ResourceFile::addResourceFile(
        folder.write("texts.bin", archive_bytes::plain(entries)).c_str());
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(loadText(c.key).getBytes()), c.shown) << c.key;
    }
    EXPECT_STREQ(loadText("missing").getBytes(), "");
    lang::ResourceFile::getRoot()->release();
}

TEST(LoadTextTest, NoChainGivesTheEmptyText) {
    ASSERT_EQ(lang::ResourceFile::getRoot(), nullptr);
    EXPECT_STREQ(loadText("IDS_GAMETITLE").getBytes(), "");
}

} // namespace
