// The program as a person starts it (SDL's offscreen driver, no display): a second game while one
// runs ends at once with code 0 and never makes a window; a missing or broken archive ends it
// with a box naming the file and where it was looked for, and a code that says it failed.
#include "platform/kernel/kernel.h"
#include "tests/shell/RunningProgram.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct Outcome {
    int exitCode = -1;
    std::string output; // standard output and error together
};

class ProgramStart : public ::testing::Test {
protected:
    void SetUp() override {
        program = FENNIMOOR_BINARY_DIR "/bin/fennimoor";
        if (!std::filesystem::exists(program))
            GTEST_SKIP() << "the program is not built";
        ASSERT_FALSE(folder.path().empty());
        for (const char* sub : {"config", "runtime", "work", "bin"})
            std::filesystem::create_directories(folder.file(sub));
    }
    // Runs the program from the given copy with the work folder as working folder, the test's
    // own settings and runtime folders, its debug output on, and no display.
    Outcome start(const std::string& copy) {
        test_support::RunningProgram game(
            copy, {},
            {"-DISPLAY", "PATH=/usr/bin:/bin", "XDG_CONFIG_HOME=" + folder.file("config"),
             "XDG_RUNTIME_DIR=" + folder.file("runtime"), "SDL_VIDEODRIVER=offscreen",
             "SDL_AUDIODRIVER=dummy", "LIBGL_ALWAYS_SOFTWARE=1", "FENNIMOOR_DEBUG=1",
             "LSAN_OPTIONS=detect_leaks=0"},
            -1, folder.file("work"));
        Outcome result;
        if (game.started()) {
            result.exitCode = game.wait(60);
            result.output = game.output();
        }
        return result;
    }
    // A copy of the program in a folder of its own, away from the built archive.
    std::string lonelyCopy() {
        const std::string copy = folder.file("bin") + "/fennimoor";
        std::filesystem::copy_file(program, copy,
                                   std::filesystem::copy_options::overwrite_existing);
        return copy;
    }

    test_support::TempFolder folder{"fennimoor-start"};
    std::string program;
};

TEST_F(ProgramStart, ASecondGameEndsAtOnceWithCodeZeroAndNoWindow) {
    // This test process plays the first game: it holds the name the program asks for.
    test_support::ScopedEnv runtime("XDG_RUNTIME_DIR", folder.file("runtime").c_str());
    HANDLE first = CreateMutexA(nullptr, TRUE, "Fennimoor");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));

    Outcome second = start(program);
    EXPECT_EQ(second.exitCode, 0) << second.output;
    // No window, no display device and no settings: the frame's set-up never began.
    EXPECT_EQ(second.output.find("WM_SIZE"), std::string::npos) << second.output;
    EXPECT_EQ(second.output.find("createDXDevice"), std::string::npos) << second.output;
    EXPECT_FALSE(std::filesystem::exists(folder.file("config") + "/fennimoor"))
        << "the second game opened the settings store";
    CloseHandle(first);
}

TEST_F(ProgramStart, AMissingOrBrokenArchiveEndsWithABoxAndAFailureCode) {
    const std::string copy = lonelyCopy();
    Outcome missing = start(copy);
    EXPECT_EQ(missing.exitCode, 1) << missing.output;
    EXPECT_NE(missing.output.find("[Tallowick Error] The game's data file \"Fennimoor.bin\" was "
                                  "not found."),
              std::string::npos)
        << missing.output;
    EXPECT_NE(
        missing.output.find("    " + folder.file("bin") + "\n    " + folder.file("work") + "\n"),
        std::string::npos)
        << "the program's folder, then the working folder: " << missing.output;
    EXPECT_EQ(missing.output.find("terminate"), std::string::npos) << missing.output;

    std::ofstream(folder.file("bin") + "/Fennimoor.bin") << "not an archive";
    Outcome broken = start(copy);
    EXPECT_EQ(broken.exitCode, 1) << broken.output;
    EXPECT_NE(broken.output.find("at " + folder.file("bin") + "/Fennimoor.bin could not be read"),
              std::string::npos)
        << broken.output;
}

} // namespace
