// The game data is reproducible: two runs of the picture generator write the same files, and the
// packer makes the same archive bytes from each, byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Binary mode keeps every byte as it is on disk. A file that can't be opened gives an empty
// string, just as an empty file does, with no error raised here.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Keys are paths relative to the root, so first/items/x.png and second/items/x.png both become
// items/x.png and can be matched across runs. Folders are not recorded, only the regular files in
// them.
std::map<std::string, std::string> readTree(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), root).string()] = readFile(entry.path());
        }
    }
    return files;
}

// Packs one run's pictures with the texts and descriptions of the data folder, as the build does.
std::string packCommand(const fs::path& run) {
    const fs::path data = fs::path(FENNIMOOR_SOURCE_DIR) / "data";
    std::string command = std::string(FENNIMOOR_BINARY_DIR) + "/tools/fennimoor_packer --output " +
                          (run / "Fennimoor.bin").string() + " --packed " +
                          (run / "Fennimoor.zin").string() + " --manifest " +
                          (run / "manifest.txt").string();
    // The text files come from the data folder both runs share, so of the packer's input only the
    // run's own items folder differs between the two commands.
    for (const auto& entry : fs::directory_iterator(data / "text")) {
        if (entry.path().extension() == ".txt") {
            command += " --texts " + entry.path().string();
        }
    }
    if (fs::exists(data / "descriptions")) {
        command += " --items " + (data / "descriptions").string();
    }
    return command + " --items " + (run / "items").string();
}

TEST(GeneratorsTest, TwoRunsWriteTheSameBytesAndPackTheSameArchive) {
    std::string pattern = (fs::temp_directory_path() / "assetgen-XXXXXX").string();
    // mkdtemp writes the unique name over the XXXXXX in place, so the string must be mutable and
    // is copied into root only afterwards.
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
    // Each run's pictures packed as the build packs them; the archives are read and removed
    // before the trees are compared.
    std::map<std::string, std::string> archives[2];
    int i = 0;
    for (const char* run : {"first", "second"}) {
        const std::string command = packCommand(root / run);
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        for (const char* archive : {"Fennimoor.bin", "Fennimoor.zin"}) {
            archives[i][archive] = readFile(root / run / archive);
            fs::remove(root / run / archive);
        }
        // The manifest lies in the run's folder too, so it goes before readTree walks that folder;
        // what stays is the generator's own output.
        fs::remove(root / run / "manifest.txt");
        ++i;
    }
    for (const char* archive : {"Fennimoor.bin", "Fennimoor.zin"}) {
        // Two missing or empty archives would compare equal, so a size floor comes first. The
        // bytes are compared inside EXPECT_TRUE because EXPECT_EQ would print both archives on a
        // mismatch.
        EXPECT_GT(archives[0][archive].size(), 100000u) << archive;
        EXPECT_TRUE(archives[0][archive] == archives[1][archive])
            << archive << " differs between the runs";
    }
    std::map<std::string, std::string> first = readTree(root / "first");
    std::map<std::string, std::string> second = readTree(root / "second");
    EXPECT_GT(first.size(), 100u);
    // Equal counts make the one-way lookup below enough: names are unique in a map, so if each
    // name of the first run is found in the second, the second has no extra file.
    ASSERT_EQ(first.size(), second.size());
    for (const auto& [name, bytes] : first) {
        auto other = second.find(name);
        ASSERT_NE(other, second.end()) << name;
        EXPECT_TRUE(bytes == other->second) << name << " differs between the runs";
    }
    fs::remove_all(root);
}

} // namespace
