// Fuzz target for the description loader: the input is split at the first two "\n~~\n" marks
// into a description, a nested description it may name as "n.txt", and an image pack "p.bin",
// written to a private folder; the file is counted and loaded with the sprite classes registered.
#include "lang/Startup.h"
#include "platform/user/user_testing.h"
#include "sprite/DataLoader.h"
#include "sprite/SpriteGlobals.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

struct Setting {
    Setting() {
        directory = std::filesystem::temp_directory_path() /
                    ("description-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(directory);
        winuser::setMessageBoxHook([](HWND, const char*, const char*, UINT) { return IDOK; });
        sprite::placeSpriteGlobals(table);
        table.buildAll();
    }
    std::filesystem::path directory;
    lang::StartupTable table;
};

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setting setting;
    std::string input(reinterpret_cast<const char*>(data), size);
    std::string parts[3];
    size_t from = 0;
    for (int i = 0; i < 3; i++) {
        size_t mark = i < 2 ? input.find("\n~~\n", from) : std::string::npos;
        parts[i] = input.substr(from, mark == std::string::npos ? std::string::npos : mark - from);
        if (mark == std::string::npos)
            break;
        from = mark + 4;
    }
    writeFile(setting.directory / "d.txt", parts[0]);
    writeFile(setting.directory / "n.txt", parts[1]);
    writeFile(setting.directory / "p.bin", parts[2]);
    auto* loader =
        new sprite::DataLoader(lang::String(setting.directory.string().c_str()), nullptr, nullptr);
    loader->countDescription("d.txt");
    loader->loadDescription("d.txt");
    loader->release();
    return 0;
}
