// loadText: text items stored as UTF-8 with their zero byte, shown in Windows-1252.
#include "lang/loadText.h"
#include "lang/ResourceFile.h"
#include "platform/kernel/kernel_testing.h"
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
    // A missing text the program needs used to read as empty without a word: it is named once.
    kernel_testing::DebugCapture debug;
    EXPECT_STREQ(loadText("missing").getBytes(), "");
    EXPECT_STREQ(loadText("missing").getBytes(), "");
    EXPECT_EQ(debug.text(), "loadText: the text \"missing\" is missing\n");
    // A text that may be absent by design (a text sprite's own name) is looked for silently.
    debug.clear();
    EXPECT_STREQ(loadOptionalText("optional").getBytes(), "");
    EXPECT_STREQ(loadOptionalText("ascii").getBytes(), "Fennimoor");
    EXPECT_EQ(debug.text(), "");
    lang::ResourceFile::getRoot()->release();
}

TEST(LoadTextTest, NoChainGivesTheEmptyText) {
    ASSERT_EQ(lang::ResourceFile::getRoot(), nullptr);
    EXPECT_STREQ(loadText("IDS_GAMETITLE").getBytes(), "");
}

} // namespace
