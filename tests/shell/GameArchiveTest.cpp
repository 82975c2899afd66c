// Opening the game's archive at start: a good one becomes the chain's root; a missing one gives a
// box that names the file and the folders searched, a broken one a box that names the file and
// what is wrong with it; never an exception.
#include "game/shell/GameArchive.h"

#include "lang/ResourceFile.h"
#include "platform/user/user_testing.h"
#include "tests/support/ArchiveBytes.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

struct Box {
    std::string text;
    std::string caption;
    int count = 0;
};

class GameArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.path().empty());
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder.path());
        winuser::setMessageBoxHook([this](HWND, const char* text, const char* caption, UINT) {
            box.text = text;
            box.caption = caption;
            ++box.count;
            return IDOK;
        });
    }
    void TearDown() override {
        winuser::setMessageBoxHook(nullptr);
        if (lang::ResourceFile::getRoot())
            lang::ResourceFile::getRoot()->release();
        std::filesystem::current_path(previous);
    }
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(folder.file(name), std::ios::binary) << bytes;
    }

    test_support::TempFolder folder{"fennimoor-archive-open"};
    std::filesystem::path previous;
    Box box;
    // A name no folder of the search holds by chance.
    const std::string name = "Fennimoor-" + std::to_string(getpid()) + ".bin";
};

TEST_F(GameArchiveTest, AGoodArchiveBecomesTheRootQuietly) {
    write(name, archive_bytes::plain({{"IDS_GAMETITLE", std::string("Title\0", 6)}}));
    EXPECT_TRUE(openGameArchive(name.c_str()));
    ASSERT_NE(lang::ResourceFile::getRoot(), nullptr);
    lang::ResourceItem* item = lang::ResourceFile::getRoot()->getItem("IDS_GAMETITLE", false);
    ASSERT_NE(item, nullptr);
    item->release();
    EXPECT_EQ(box.count, 0);
}

TEST_F(GameArchiveTest, AMissingArchiveNamesItselfAndEveryFolderSearched) {
    EXPECT_FALSE(openGameArchive(name.c_str()));
    EXPECT_EQ(lang::ResourceFile::getRoot(), nullptr);
    ASSERT_EQ(box.count, 1);
    EXPECT_EQ(box.caption, "Tallowick Error");
    EXPECT_NE(box.text.find("\"" + name + "\" was not found"), std::string::npos) << box.text;
    // The program's folder first, then the working folder.
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    const size_t programAt = box.text.find("\n    " + program + "\n");
    const size_t workingAt = box.text.find("\n    " + folder.path() + "\n");
    ASSERT_NE(programAt, std::string::npos) << box.text;
    ASSERT_NE(workingAt, std::string::npos) << box.text;
    EXPECT_LT(programAt, workingAt);
}

TEST_F(GameArchiveTest, ABrokenArchiveSaysWhereItWasFoundAndThatItCannotBeRead) {
    const struct {
        const char* what;
        std::string bytes;
    } broken[] = {
        {"empty", ""},
        {"not an archive", "plain text, not a data file"},
        {"directory past the end", archive_bytes::plain({{"item", "data"}}).substr(0, 20)},
    };
    for (const auto& file : broken) {
        box = Box();
        write(name, file.bytes);
        EXPECT_FALSE(openGameArchive(name.c_str())) << file.what;
        EXPECT_EQ(lang::ResourceFile::getRoot(), nullptr) << file.what;
        ASSERT_EQ(box.count, 1) << file.what;
        EXPECT_NE(box.text.find("at " + folder.file(name) + " could not be read"),
                  std::string::npos)
            << file.what << ": " << box.text;
        EXPECT_EQ(box.text.find("Folders searched"), std::string::npos) << file.what;
    }
}

// The game's own archive, cut or with its item table damaged as a failed copy or download
// leaves it: each refuses to open with a box that names the file and says what is wrong, instead
// of a game with pictures, sounds or screens missing.
TEST_F(GameArchiveTest, ACutOrDamagedGameArchiveIsRefusedWithWhatIsWrong) {
    std::ifstream in(FENNIMOOR_BINARY_DIR "/bin/Fennimoor.bin", std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(whole.size(), size_t(2) << 20) << "the game's archive is built";
    // The first entry's offset, pointed back into the table.
    std::string damagedTable = whole;
    const size_t firstOffset = 12 + 1 + static_cast<unsigned char>(whole[12]);
    damagedTable.replace(firstOffset, 4, std::string("\x10\x00\x00\x00", 4));
    // A run of the table overwritten, as a bad sector leaves it.
    std::string garbledTable = whole;
    garbledTable.replace(200, 64, std::string(64, '\xA5'));
    const struct {
        const char* what;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"first 100 KB", whole.substr(0, 100 * 1024), "it is cut short or damaged"},
        {"first 1 MB", whole.substr(0, 1 << 20), "it is cut short or damaged"},
        {"half", whole.substr(0, whole.size() / 2), "it is cut short or damaged"},
        {"all but the last byte", whole.substr(0, whole.size() - 1), "1 of its"},
        {"an item pointed into the table", damagedTable, "its item table is damaged"},
        {"a run of the table garbled", garbledTable, ""},
    };
    for (const auto& c : cases) {
        box = Box();
        write(name, c.bytes);
        EXPECT_FALSE(openGameArchive(name.c_str())) << c.what;
        EXPECT_EQ(lang::ResourceFile::getRoot(), nullptr) << c.what;
        ASSERT_EQ(box.count, 1) << c.what;
        EXPECT_EQ(box.caption, "Tallowick Error");
        EXPECT_NE(
            box.text.find("\"" + name + "\" at " + folder.file(name) + " could not be read: "),
            std::string::npos)
            << c.what << ": " << box.text;
        EXPECT_NE(box.text.find(c.says), std::string::npos) << c.what << ": " << box.text;
    }
    write(name, whole);
    EXPECT_TRUE(openGameArchive(name.c_str()));
}

} // namespace
