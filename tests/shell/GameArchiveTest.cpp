// Opening the game's archive at start: a good one becomes the chain's root; a missing or broken
// one gives a box that names the file and the folders searched, and no exception.
#include "game/shell/GameArchive.h"

#include "lang/ResourceFile.h"
#include "platform/user/user_testing.h"
#include "tests/support/ArchiveBytes.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
        EXPECT_NE(box.text.find("Folders searched"), std::string::npos) << file.what;
    }
}

} // namespace
