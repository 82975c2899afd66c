// The game's notices in desktop boxes: whichever notice it is, the box's caption is the game's
// title as the archive gives it, and the same for every notice.
#include "game/shell/GameArchive.h"
#include "game/shell/StoreNotice.h"
#include "game/shell/WebLink.h"
#include "lang/ResourceFile.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_testing.h"
#include "platform/user/user_testing.h"
#include "tests/support/ArchiveBytes.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Drives two different notices through the message box hook and compares the captions they arrive
// with. For each case openArchive sets up or removes the archive root, then the web link notice
// and the settings store notice are told in turn, each adding its caption to the shared list. The
// temporary folder holds both the archive and the damaged store, so tellStoreNotice empties it
// once its notice has been told.
class NoticeBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.path().empty());
        if (lang::ResourceFile::getRoot())
            GTEST_SKIP() << "an archive is open already";
        // Answering IDOK at once keeps a test from waiting on a real box; the text is ignored
        // because only the caption matters here.
        winuser::setMessageBoxHook([this](HWND, const char*, const char* caption, UINT) {
            captions.push_back(caption);
            return IDOK;
        });
    }
    void TearDown() override {
        winuser::setMessageBoxHook(nullptr);
        if (lang::ResourceFile::getRoot())
            lang::ResourceFile::getRoot()->release();
    }
    // An archive holding these texts becomes the root; none at all for an empty list.
    void openArchive(const std::vector<std::pair<std::string, std::string>>& texts) {
        // The previous case's root is let go first, even for an empty list: that is how the last
        // case comes to run with no archive.
        if (lang::ResourceFile::getRoot())
            lang::ResourceFile::getRoot()->release();
        if (texts.empty())
            return;
        std::vector<archive_bytes::Entry> items;
        // Each text is stored with its ending zero byte, so "Moor" becomes an item of 5 bytes.
        for (const auto& [key, text] : texts)
            items.push_back({key, text + std::string(1, '\0')});
        const std::string path = folder.file("Notices-" + std::to_string(getpid()) + ".bin");
        std::ofstream(path, std::ios::binary) << archive_bytes::plain(items);
        ASSERT_TRUE(openGameArchive(path.c_str()));
    }
    // The settings store's notice, told over a store that had to be set aside.
    void tellStoreNotice() {
        const std::string store = folder.file("registry.sqlite");
        // 4096 letters G lack the header of an SQLite database, so the file cannot be opened as a
        // store.
        std::ofstream(store, std::ios::binary) << std::string(4096, 'G');
        registry_testing::StoreRedirect redirect(store);
        HKEY key = nullptr;
        // Creating a key makes the registry use the damaged file, which has to happen before there
        // is anything to tell.
        RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Notices", 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr);
        RegCloseKey(key);
        tellAboutSettingsStore(nullptr);
        // Clears out the store and whatever was left beside it, so the next case starts from an
        // empty folder; the archive's file goes too, and each case that needs one writes its own.
        std::filesystem::remove_all(folder.path());
        std::filesystem::create_directories(folder.path());
    }

    test_support::TempFolder folder{"fennimoor-notice-box"};
    std::vector<std::string> captions;
};

TEST_F(NoticeBoxTest, EveryNoticeIsCaptionedWithTheGamesOwnTitle) {
    // The cases step down the choice of caption: IDS_GAMETITLE wins over GAMENAME, and with
    // neither the caption is the fixed "Fennimoor", whether the archive lacks both or there is no
    // archive.
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> texts;
        const char* caption;
    } cases[] = {
        {"title and name", {{"IDS_GAMETITLE", "Moor Patience"}, {"GAMENAME", "Moor"}},
         "Moor Patience"},
        {"the name alone", {{"GAMENAME", "Moor"}}, "Moor"},
        {"neither", {{"VISITURL", "https://example.org/"}}, "Fennimoor"},
        {"no archive", {}, "Fennimoor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        openArchive(c.texts);
        // Cleared after the archive is opened, so only the two notices below are counted.
        captions.clear();
        tellWebLinkFailed(nullptr, lang::String("https://example.org/"));
        tellStoreNotice();
        // Comparing whole lists also checks the count: a notice that stays silent or shows a
        // second box fails, not just a wrong caption.
        EXPECT_EQ(captions, std::vector<std::string>(2, c.caption));
    }
}

} // namespace
