// Naming of archive items after their files, the CRLF conversion of descriptions, and folder walks.
#include "tools/packer/ItemFiles.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using packer::Bytes;
using packer::ItemFiles;
namespace fs = std::filesystem;

// Only the last extension goes, so card.back.png keeps its inner dot as card.back. A leading dot
// starts a name, not an extension, and .s3m is kept in either letter case.
TEST(ItemFilesTest, ItemNamesDropTheLastExtensionExceptMusic) {
    const struct {
        const char* file;
        const char* item;
    } cases[] = {
        {"iklondikeboard.png", "iklondikeboard"},
        {"datfile.txt", "datfile"},
        {"click.wav", "click"},
        {"card.back.png", "card.back"},
        {"menu.s3m", "menu.s3m"},
        {"MENU.S3M", "MENU.S3M"},
        {"noextension", "noextension"},
        {".hidden", ".hidden"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ItemFiles::itemName(c.file), c.item) << c.file;
    }
}

// The extension is matched without regard to case, and a file named just "txt" has no extension,
// so it doesn't count.
TEST(ItemFilesTest, DescriptionsAreTheTextFiles) {
    EXPECT_TRUE(ItemFiles::isDescription("datfile.txt"));
    EXPECT_TRUE(ItemFiles::isDescription("menu.TXT"));
    EXPECT_FALSE(ItemFiles::isDescription("logo.png"));
    EXPECT_FALSE(ItemFiles::isDescription("txt"));
}

// A CR directly before an LF forms one line end with it, while either alone is a line end by
// itself. In the mixed case a\n\r\n\rb that makes three: LF, CRLF and lone CR, hence three CRLF
// pairs before b.
TEST(ItemFilesTest, EveryLineEndBecomesCrlf) {
    const struct {
        const char* what;
        std::string in;
        std::string out;
    } cases[] = {
        {"LF", "a\nb\n", "a\r\nb\r\n"},
        {"CRLF stays", "a\r\nb\r\n", "a\r\nb\r\n"},
        {"lone CR", "a\rb", "a\r\nb"},
        {"mixed and blank lines", "a\n\r\n\rb", "a\r\n\r\n\r\nb"},
        {"CR LF at the very end", "a\r", "a\r\n"},
        {"no line end", "abc", "abc"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        Bytes converted = ItemFiles::toCrlf(Bytes(c.in.begin(), c.in.end()));
        EXPECT_EQ(std::string(converted.begin(), converted.end()), c.out) << c.what;
    }
}

class ItemFilesFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The seed is 0 unless gtest shuffles the tests, so a later run can get the same path
        // again. Clearing it first keeps leftover files out of the entry counts.
        m_root =
            fs::temp_directory_path() /
            ("packer-items-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        fs::create_directories(m_root);
    }
    void TearDown() override { fs::remove_all(m_root); }

    // The temporary stream closes at the end of its statement, so the contents are on disk before
    // addFolder reads them.
    void write(const std::string& relative, const std::string& contents) {
        fs::path path = m_root / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << contents;
    }

    // at() throws for an absent name, which fails the test instead of adding an empty entry.
    std::string dataOf(const packer::ArchiveWriter& writer, const std::string& name) {
        const Bytes& data = writer.entries().at(name).data;
        return std::string(data.begin(), data.end());
    }

    fs::path m_root;
};

TEST_F(ItemFilesFolderTest, WalksSubFoldersAndSkipsHiddenFilesAndBackups) {
    write("pictures/logo.png", "PNG");
    write("desc/datfile.txt", "a\nb");
    write("music/menu.s3m", "SCRM");
    write(".hidden", "x");
    // inner.png has a plain name; it is left out because the folder above it is hidden.
    write(".cache/inner.png", "x");
    // Without its last extension this backup would also be called logo and collide with
    // pictures/logo.png.
    write("logo.png~", "x");
    packer::ArchiveWriter writer;
    ItemFiles::addFolder(writer, m_root.string());
    ASSERT_EQ(writer.entries().size(), 3u);
    EXPECT_EQ(dataOf(writer, "logo"), "PNG");
    // The walk converts descriptions as it adds them: three bytes written, four stored.
    EXPECT_EQ(dataOf(writer, "datfile"), "a\r\nb");
    EXPECT_EQ(dataOf(writer, "menu.s3m"), "SCRM");
}

// Folder and extension are both absent from an item's name, so the two files here both become
// logo. The second is refused with an exception instead of replacing the first.
TEST_F(ItemFilesFolderTest, TwoFilesGivingOneNameFail) {
    write("a/logo.png", "1");
    write("b/logo.jpg", "2");
    packer::ArchiveWriter writer;
    EXPECT_THROW(ItemFiles::addFolder(writer, m_root.string()), std::runtime_error);
}

TEST_F(ItemFilesFolderTest, MissingFolderFails) {
    packer::ArchiveWriter writer;
    EXPECT_THROW(ItemFiles::addFolder(writer, (m_root / "absent").string()), std::runtime_error);
}

} // namespace
