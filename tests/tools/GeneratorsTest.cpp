// The picture generator is reproducible: two runs write the same files, byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> readTree(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            files[fs::relative(entry.path(), root).string()] = bytes.str();
        }
    }
    return files;
}

TEST(GeneratorsTest, TwoRunsWriteTheSameBytes) {
    std::string pattern = (fs::temp_directory_path() / "assetgen-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    const std::string program = std::string(FENNIMOOR_BINARY_DIR) + "/tools/bin/assetgen";
    for (const char* run : {"first", "second"}) {
        std::string command = program + " --data " + FENNIMOOR_SOURCE_DIR + "/data --items " +
                              (root / run / "items").string() + " --resources " +
                              (root / run / "resources").string() + " --sheet " +
                              (root / run / "sheet.png").string();
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    std::map<std::string, std::string> first = readTree(root / "first");
    std::map<std::string, std::string> second = readTree(root / "second");
    EXPECT_GT(first.size(), 100u);
    ASSERT_EQ(first.size(), second.size());
    for (const auto& [name, bytes] : first) {
        auto other = second.find(name);
        ASSERT_NE(other, second.end()) << name;
        EXPECT_TRUE(bytes == other->second) << name << " differs between the runs";
    }
    fs::remove_all(root);
}

} // namespace
