// An X server of a test's own (Xvfb) with one screen of a chosen size: the server picks a free
// display number itself, so tests running side by side never meet. Optionally a window manager
// (openbox) runs on it. Both end with the object.
#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace test_support {

class XvfbDisplay {
public:
    XvfbDisplay(int width, int height) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return;
        const std::string fd = std::to_string(pipeEnds[1]);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // A black root window: what is not the program's window shows as black.
        const char* arguments[] = {"Xvfb",   "-displayfd", fd.c_str(), "-screen", "0",
                                   screen.c_str(), "-nolisten", "tcp", "-br",     nullptr};
        const bool started = posix_spawnp(&m_server, "Xvfb", &actions, nullptr,
                                          const_cast<char* const*>(arguments), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(pipeEnds[1]);
        if (!started) {
            m_server = 0;
            close(pipeEnds[0]);
            return;
        }
        // The server writes its display number once it accepts connections.
        std::string number;
        pollfd waiting = {pipeEnds[0], POLLIN, 0};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline && poll(&waiting, 1, 200) >= 0) {
            char c;
            if (!(waiting.revents & (POLLIN | POLLHUP)))
                continue;
            if (read(pipeEnds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(pipeEnds[0]);
        if (!number.empty())
            m_name = ":" + number;
    }

    ~XvfbDisplay() {
        stop(m_manager);
        stop(m_server);
    }
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // ":N", or empty when no server could be started.
    const std::string& name() const { return m_name; }

    // Starts openbox on the display and waits until it manages windows; false when it cannot.
    bool startWindowManager() {
        if (m_name.empty())
            return false;
        const std::string display = "DISPLAY=" + m_name;
        std::string environment[] = {display, "HOME=/tmp", "PATH=/usr/bin:/bin"};
        char* variables[] = {&environment[0][0], &environment[1][0], &environment[2][0], nullptr};
        const char* arguments[] = {"openbox", "--sm-disable", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const bool started = posix_spawnp(&m_manager, "openbox", &actions, nullptr,
                                          const_cast<char* const*>(arguments), variables) == 0;
        posix_spawn_file_actions_destroy(&actions);
        if (!started) {
            m_manager = 0;
            return false;
        }
        // Managing once it names its check window on the root window.
        const std::string ask = "DISPLAY=" + m_name +
                                " xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null";
        for (int tries = 0; tries < 200; ++tries) {
            FILE* answer = popen(ask.c_str(), "r");
            char line[256] = {};
            bool named = answer && std::fgets(line, sizeof line, answer) &&
                         std::string(line).find("window id") != std::string::npos;
            if (answer)
                pclose(answer);
            if (named)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    }

private:
    // Asks the process to end and, should it not within a few seconds (a window manager that
    // took the request while starting up may never act on it), ends it outright.
    static void stop(pid_t& process) {
        if (process <= 0)
            return;
        kill(process, SIGTERM);
        int status;
        for (int tries = 0; tries < 300; ++tries) {
            const pid_t ended = waitpid(process, &status, WNOHANG);
            if (ended == process || (ended < 0 && errno != EINTR)) {
                process = 0;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(process, SIGKILL);
        while (waitpid(process, &status, 0) < 0 && errno == EINTR) {
        }
        process = 0;
    }

    pid_t m_server = 0;
    pid_t m_manager = 0;
    std::string m_name;
};

} // namespace test_support
