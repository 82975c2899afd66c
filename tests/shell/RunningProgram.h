// A program of the build run as a person starts it, in a folder of the test's own (settings,
// runtime folder, working folder), with what it writes on standard output and error read as it
// comes, and its end awaited: for tests of how the program meets a broken machine.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace test_support {

class RunningProgram {
public:
    // Starts program with args; environment: the caller's, with each "NAME=value" of env set
    // and each "-NAME" removed. With userId >= 0 the program runs as that user; with a
    // workingFolder it runs there.
    RunningProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& env, int userId = -1,
                   const std::string& workingFolder = std::string()) {
        int output[2], input[2];
        if (pipe(output) != 0 || pipe(input) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(input[0], 0);
            dup2(output[1], 1);
            dup2(output[1], 2);
            close(output[0]);
            close(input[1]);
            for (const std::string& change : env) {
                if (change[0] == '-')
                    unsetenv(change.c_str() + 1);
                else
                    putenv(const_cast<char*>(change.c_str()));
            }
            if (!workingFolder.empty() && chdir(workingFolder.c_str()) != 0)
                _exit(126);
            if (userId >= 0 && (setgid(userId) != 0 || setuid(userId) != 0))
                _exit(126);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& arg : args)
                argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(output[1]);
        close(input[0]);
        m_output = output[0];
        m_input = input[1];
    }
    ~RunningProgram() {
        if (m_pid > 0 && m_exitCode == kRunning) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_output >= 0)
            close(m_output);
        if (m_input >= 0)
            close(m_input);
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    const std::string& output() const { return m_text; }

    // Reads until text appears after position from (or the program ends, or seconds pass).
    bool waitFor(const std::string& text, double seconds, size_t from = 0) {
        const auto deadline = now() + seconds;
        while (m_text.find(text, from) == std::string::npos) {
            if (!readSome(deadline - now()))
                return m_text.find(text, from) != std::string::npos;
        }
        return true;
    }
    void say(const std::string& line) {
        const std::string whole = line + "\n";
        if (write(m_input, whole.data(), whole.size()) < 0)
            return;
    }
    void signal(int number) { kill(m_pid, number); }
    // The exit code, 128 + the signal that ended it, or -1 when it is still running after
    // seconds (it is then killed).
    int wait(double seconds) {
        const auto deadline = now() + seconds;
        while (m_exitCode == kRunning) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (now() > deadline) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, nullptr, 0);
                m_exitCode = -1;
                break;
            }
            readSome(0.02);
        }
        while (readSome(0)) {
        }
        return m_exitCode;
    }
    double secondsSinceStart() const { return now() - m_start; }

private:
    static constexpr int kRunning = -1000;
    static double now() {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    // False at the end of the output or when nothing came in time.
    bool readSome(double seconds) {
        pollfd watch{m_output, POLLIN, 0};
        const int ms = seconds > 0 ? static_cast<int>(seconds * 1000) : 0;
        if (m_output < 0 || poll(&watch, 1, ms) <= 0)
            return false;
        char buffer[4096];
        const ssize_t got = read(m_output, buffer, sizeof buffer);
        if (got <= 0)
            return false;
        m_text.append(buffer, static_cast<size_t>(got));
        return true;
    }

    pid_t m_pid = -1;
    int m_output = -1;
    int m_input = -1;
    int m_exitCode = kRunning;
    std::string m_text;
    double m_start = now();
};

} // namespace test_support
