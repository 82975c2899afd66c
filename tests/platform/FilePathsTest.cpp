// The program's own path, the search for its data files, and file attributes.
#include "platform/kernel/kernel.h"
#include "platform/modules/modules.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Checks path search, module names and file attributes on real files. Each test works in a
// temporary tree of its own, named after the process and the test, with first and second as
// folders to search. Files are put there with touch, search wraps SearchPathA, and the expected
// paths come from std::filesystem. The program's own location is taken from /proc/self/exe, so the
// tests need Linux.
class FilePathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = fs::temp_directory_path() /
                 ("filepaths-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left, since a stray file
        // would change the search results.
        fs::remove_all(m_root);
        fs::create_directories(m_root / "first");
        fs::create_directories(m_root / "second");
        m_oldWorking = fs::current_path();
    }
    void TearDown() override {
        // Comes before the removal because a test may have made a folder inside m_root the working
        // folder.
        fs::current_path(m_oldWorking);
        fs::remove_all(m_root);
    }
    // The temporary stream is closed at the end of the statement, so the file is complete when
    // touch returns.
    void touch(const fs::path& path) { std::ofstream(path) << "x"; }

    std::string search(const std::string& folders, const std::string& name,
                       const char* extension = nullptr) {
        char buffer[2048];
        // An empty folders string is passed as null, which asks for the default search. On success
        // the length leaves out the terminator; 0 means not found and becomes "".
        DWORD length = SearchPathA(folders.empty() ? nullptr : folders.c_str(), name.c_str(),
                                   extension, sizeof buffer, buffer, nullptr);
        return length == 0 ? "" : std::string(buffer, length);
    }

    fs::path m_root;
    fs::path m_oldWorking;
};

TEST_F(FilePathsTest, SearchTakesTheFirstFolderHoldingTheFile) {
    touch(m_root / "second" / "data.bin");
    const std::string folders = (m_root / "first").string() + ";" + (m_root / "second").string();
    EXPECT_EQ(search(folders, "data.bin"), (m_root / "second" / "data.bin").string());
    // The same file now exists in both folders, so only the order of the list can decide.
    touch(m_root / "first" / "data.bin");
    EXPECT_EQ(search(folders, "data.bin"), (m_root / "first" / "data.bin").string());
    EXPECT_EQ(search(folders, "other.bin"), "");
}

TEST_F(FilePathsTest, SearchPrefersTheExactNameThenIgnoresCase) {
    touch(m_root / "first" / "Fennimoor.BIN");
    const std::string folder = (m_root / "first").string();
    // Only the spelling "Fennimoor.BIN" exists so far, and the answer carries the name as it is on
    // disk. Once the exact name exists beside it, that one wins.
    EXPECT_EQ(search(folder, "fennimoor.bin"), (m_root / "first" / "Fennimoor.BIN").string());
    touch(m_root / "first" / "fennimoor.bin");
    EXPECT_EQ(search(folder, "fennimoor.bin"), (m_root / "first" / "fennimoor.bin").string());
}

TEST_F(FilePathsTest, SearchAcceptsBackslashesExtensionsAndAbsolutePaths) {
    fs::create_directories(m_root / "first" / "sub");
    touch(m_root / "first" / "sub" / "item.txt");
    const std::string folder = (m_root / "first").string();
    EXPECT_EQ(search(folder, "sub\\item.txt"), (m_root / "first" / "sub" / "item.txt").string());
    EXPECT_EQ(search(folder, "sub\\item", ".txt"),
              (m_root / "first" / "sub" / "item.txt").string());
    // An absolute name is found as it stands, without any folder to search.
    EXPECT_EQ(search("", (m_root / "first" / "sub" / "item.txt").string()),
              (m_root / "first" / "sub" / "item.txt").string());
    EXPECT_EQ(search(folder, "sub"), ""); // folders are not files
}

TEST_F(FilePathsTest, DefaultSearchLooksInTheWorkingFolder) {
    touch(m_root / "second" / "only-here.bin");
    fs::current_path(m_root / "second");
    EXPECT_EQ(search("", "only-here.bin"), (m_root / "second" / "only-here.bin").string());
}

TEST_F(FilePathsTest, DefaultSearchLooksInTheProgramFolderFirst) {
    char program[2048];
    ASSERT_GT(GetModuleFileNameA(nullptr, program, sizeof program), 0u);
    std::string programPath = program;
    // GetModuleFileNameA answers with backslashes, so the last one marks the start of the file
    // name.
    const std::string name = programPath.substr(programPath.rfind('\\') + 1);
    // A decoy with the program's own name in the working folder. The search must still find the
    // real program, which shows that its folder comes first.
    touch(m_root / "second" / name);
    fs::current_path(m_root / "second");
    const std::string found = search("", name);
    EXPECT_EQ(fs::path(found), fs::read_symlink("/proc/self/exe"));
}

TEST_F(FilePathsTest, SearchFoldersListTheDefaultSearchInItsOrder) {
    fs::current_path(m_root / "second");
    char buffer[8192];
    const DWORD length = searchPathFolders(buffer, sizeof buffer);
    ASSERT_GT(length, 0u);
    ASSERT_LT(length, sizeof buffer);
    const std::string list(buffer, length);
    const std::string program = fs::read_symlink("/proc/self/exe").parent_path().string();
    const std::string working = (m_root / "second").string();
    // Tests the start of the list only: the program folder, then the working folder, each followed
    // by ';'. What comes after them is left open.
    EXPECT_EQ(list.rfind(program + ";" + working + ";", 0), 0u) << list;
    char small[4];
    // With a short buffer the answer is the size needed, the terminator included, hence one more
    // than the length above.
    EXPECT_EQ(searchPathFolders(small, sizeof small), length + 1);
}

TEST_F(FilePathsTest, SearchReportsTheSizeNeededWhenTheBufferIsShort) {
    touch(m_root / "first" / "data.bin");
    const std::string folder = (m_root / "first").string();
    const std::string expected = (m_root / "first" / "data.bin").string();
    char small[4];
    // The size needed counts the terminator, while the length on success does not. A result below
    // the buffer size therefore means that the path was stored.
    EXPECT_EQ(SearchPathA(folder.c_str(), "data.bin", nullptr, sizeof small, small, nullptr),
              expected.size() + 1);
    char buffer[2048];
    LPSTR filePart = nullptr;
    EXPECT_EQ(SearchPathA(folder.c_str(), "data.bin", nullptr, sizeof buffer, buffer, &filePart),
              expected.size());
    ASSERT_NE(filePart, nullptr);
    // filePart points into buffer, at the last component of the path, so it is valid only as long
    // as the buffer is.
    EXPECT_STREQ(filePart, "data.bin");
}

TEST_F(FilePathsTest, ModuleFileNameUsesBackslashesAndFitsTheBuffer) {
    const std::string real = fs::read_symlink("/proc/self/exe").string();
    std::string expected = real;
    for (char& c : expected) {
        if (c == '/') {
            c = '\\';
        }
    }
    char buffer[2048];
    EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, sizeof buffer), expected.size());
    EXPECT_EQ(std::string(buffer), expected);
    EXPECT_EQ(GetModuleFileNameA(GetModuleHandleA(nullptr), buffer, sizeof buffer),
              expected.size());
    char small[5];
    // Unlike SearchPathA, this call cuts the path and returns the buffer size: 5 here, for four
    // characters and the terminator.
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), sizeof small);
    EXPECT_EQ(std::string(small), expected.substr(0, 4));
}

TEST_F(FilePathsTest, FileAttributesTellFilesFoldersAndMissingOnes) {
    touch(m_root / "first" / "file.txt");
    const std::string file = (m_root / "first" / "file.txt").string();
    EXPECT_EQ(GetFileAttributesA(file.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so it has to be ruled out
    // before single bits mean anything.
    EXPECT_NE(GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES);
    std::string backslashed = file;
    for (char& c : backslashed) {
        if (c == '/') {
            c = '\\';
        }
    }
    EXPECT_EQ(GetFileAttributesA(backslashed.c_str()), GetFileAttributesA(file.c_str()));
    EXPECT_NE(GetFileAttributesA((m_root / "first").string().c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              0u);
    EXPECT_EQ(GetFileAttributesA((m_root / "absent").string().c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA(nullptr), INVALID_FILE_ATTRIBUTES);
}

TEST_F(FilePathsTest, ExtendedAttributesGiveTheFileSize) {
    { std::ofstream(m_root / "first" / "sized.bin") << std::string(1234, 'z'); }
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    ASSERT_TRUE(GetFileAttributesExA((m_root / "first" / "sized.bin").string().c_str(),
                                     GetFileExInfoStandard, &data));
    // The size is split into two 32-bit halves; 1234 fits the low one, so the high one must be 0.
    // The file was closed in its own block, so all its bytes are written by now.
    EXPECT_EQ(data.nFileSizeLow, 1234u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_FALSE(
        GetFileAttributesExA((m_root / "absent").string().c_str(), GetFileExInfoStandard, &data));
}

} // namespace
