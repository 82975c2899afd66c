// Runs a demonstration program's self-driving script under SDL's offscreen driver and checks that
// it passed; the end-to-end tests of the window layer and the stage share it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace demotest {

// The command line that starts a program of the build's bin folder headless: extra environment
// assignments ("NAME=value ...") and the program's arguments.
inline std::string headlessCommand(const char* program, const std::string& environment,
                                   const std::string& arguments) {
    // The GL driver that SDL loads and unloads again leaves a few bytes that a leak check can no
    // longer attribute once the driver is gone; our own code's leaks are the unit tests' concern.
    return std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
                       "LIBGL_ALWAYS_SOFTWARE=1 LSAN_OPTIONS=detect_leaks=0 ") +
           environment + " timeout 120 " + FENNIMOOR_BINARY_DIR + "/bin/" + program + " " +
           arguments + " 2>&1";
}

// The program lies in the build's bin folder; exit code 77 means no window could be shown (the
// test is skipped). The script's output is copied to *outputCopy when given.
inline void runDemoScript(const char* program, const std::string& environment = "",
                          std::string* outputCopy = nullptr) {
    FILE* run = popen(headlessCommand(program, environment, "--script").c_str(), "r");
    ASSERT_NE(run, nullptr);
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, run))
        output += buffer;
    int status = pclose(run);
    if (outputCopy)
        *outputCopy = output;
    ASSERT_TRUE(WIFEXITED(status)) << output;
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no window can be shown here: " << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find("demo script passed"), std::string::npos) << output;
}

} // namespace demotest
