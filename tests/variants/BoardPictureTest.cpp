// Every board picture the canvas lays under a running game is in the archive: a missing one
// leaves the table without the marks that show the player where the piles are.
#include "game/shell/FennimoorCanvas.h"
#include "lang/ResourceFile.h"
#include "lang/ResourceItem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(BoardPictureTest, EveryBoardTheCanvasNamesIsInTheArchive) {
    const char* archive = FENNIMOOR_BINARY_DIR "/bin/Fennimoor.bin";
    if (!std::filesystem::exists(archive)) {
        GTEST_SKIP() << "the archive is not built";
    }
    if (lang::ResourceFile::getRoot() != nullptr) {
        lang::ResourceFile::getRoot()->release();
    }
    lang::ResourceFile::addResourceFile(archive);
    int boards = 0;
    for (int id = 0; id <= 56; ++id) {
        std::string name = FennimoorCanvas::boardPictureName(id);
        if (name.empty()) {
            continue;
        }
        ++boards;
        ASSERT_EQ(name[0], '+') << "id " << id << ": " << name;
        lang::ResourceItem* item = lang::ResourceFile::getRoot()->getItem(name.c_str() + 1, false);
        EXPECT_NE(item, nullptr) << "id " << id << " names " << name;
        if (item != nullptr) {
            item->release();
        }
    }
    EXPECT_GT(boards, 40);
    lang::ResourceFile::getRoot()->release();
}

} // namespace
