// End to end: the loader demonstration under SDL's offscreen driver starts as the game does. Its
// script sees the loading screen, the stage loaded from its own descriptions and a click with its
// sound, then closes it through the stage; the settings store shows "NORMALEXIT" 1 after that
// close and 0 after a run that was killed, and the start after the kill stays windowed.
#include "platform/registry/registry_testing.h"
#include "sprite/User.h"
#include "tests/support/DemoScript.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int storedInt(const std::string& store, const char* name) {
    registry_testing::StoreRedirect redirect(store);
    sprite::User user;
    user.open("FennimoorDemo");
    return user.getInt(name, -1);
}

// Starts the demonstration holding its stage, waits until the stage runs and kills it.
void runAndKill(const std::string& store) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        // The program itself, so that the kill reaches it and not a shell around it.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("LSAN_OPTIONS", "detect_leaks=0", 1);
        setenv("LOADER_DEMO_REGISTRY", store.c_str(), 1);
        std::string program = std::string(FENNIMOOR_BINARY_DIR) + "/bin/loader_demo";
        execl(program.c_str(), program.c_str(), "--hold", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    FILE* reading = fdopen(out[0], "r");
    std::string output;
    char line[512];
    bool running = false;
    while (!running && std::fgets(line, sizeof line, reading)) {
        output += line;
        running = output.find("stage running") != std::string::npos;
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    std::fclose(reading);
    ASSERT_TRUE(running) << output;
    EXPECT_TRUE(WIFSIGNALED(status));
}

TEST(LoaderDemoTest, StartsAsTheGameDoesAndMarksEveryExit) {
    test_support::TempFolder folder;
    std::string store = folder.file("registry.sqlite");
    std::string environment = "LOADER_DEMO_REGISTRY=" + store;

    std::string output;
    demotest::runDemoScript("loader_demo", environment, &output);
    if (testing::Test::IsSkipped() || testing::Test::HasFatalFailure())
        return;
    EXPECT_NE(output.find("NORMALEXIT 1"), std::string::npos) << output;
    EXPECT_EQ(storedInt(store, "NORMALEXIT"), 1);

    runAndKill(store);
    EXPECT_EQ(storedInt(store, "NORMALEXIT"), 0);

    // The next start notices the crash: it stays windowed, stores that, and closes in order.
    demotest::runDemoScript("loader_demo", environment);
    EXPECT_EQ(storedInt(store, "FULLSCREEN"), 0);
    EXPECT_EQ(storedInt(store, "NORMALEXIT"), 1);
}

} // namespace
