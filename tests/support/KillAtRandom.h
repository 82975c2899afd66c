// A child process that writes step after step is killed at a random moment, round after round:
// the harness of the tests that read what a killed writer leaves behind.
#pragma once

#include "platform/registry/registry_testing.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <thread>

namespace test_support {

// The child's loop: step() does one step and gives its number, which is then reported as
// finished. It never returns into the test program; it is killed, or gives up after a while if
// the parent is gone.
[[noreturn]] inline void stepUntilKilled(int reports, const std::function<int()>& step) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        const int finished = step();
        if (write(reports, &finished, sizeof finished) != ssize_t(sizeof finished)) {
            break;
        }
    }
    _exit(0);
}

// Round after round, over a fresh store connection at storePath (none open in this process when
// it forks): a child runs child(reports), which ends in stepUntilKilled; once it has reported a
// first step it is killed after 0 to maxDelayMicros microseconds (a random seed, named in the
// trace), and check is given the last step it reported.
inline void killAtRandom(const std::string& storePath, int rounds, int maxDelayMicros,
                         const std::function<void(int reports)>& child,
                         const std::function<void(int reported)>& check) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(0, maxDelayMicros);
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        registry_testing::StoreRedirect store(storePath);
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t pid = fork();
        ASSERT_NE(pid, -1);
        if (pid == 0) {
            close(pipeEnds[0]);
            child(pipeEnds[1]);
            _exit(0);
        }
        close(pipeEnds[1]);
        int reported = 0;
        ASSERT_EQ(read(pipeEnds[0], &reported, sizeof reported), ssize_t(sizeof reported))
            << "the child reported no step";
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        for (int next = 0; read(pipeEnds[0], &next, sizeof next) == ssize_t(sizeof next);) {
            reported = next;
        }
        close(pipeEnds[0]);
        check(reported);
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
    }
}

} // namespace test_support
