// Mutexes: ownership between threads, and the named mutex that keeps a second game process out
// while the first runs and lets the next one in once the first has died.
#include "platform/kernel/kernel.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Tests named mutexes across processes and nameless ones between threads. Each test points the
// runtime folder at a temporary one, so lock files cannot clash with those of a running program.
// OtherProcess forks a child that tries a name and reports its last error, which lets a test see
// the name from outside and then kill the holder. CreateMutexA returns a handle even when the name
// is taken, so the tests read GetLastError straight after it, before another call can change it.
extern char** environ;

namespace {

// A fresh runtime folder per test.
class MutexTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_scratch.path().empty());
        m_folder = m_scratch.path();
        m_runtime = std::make_unique<test_support::ScopedEnv>("XDG_RUNTIME_DIR", m_folder.c_str());
    }

    // Members are destroyed in reverse order, so the environment variable is restored before the
    // folder it names is removed.
    test_support::TempFolder m_scratch{"fennimoor-mutex"};
    std::string m_folder;
    std::unique_ptr<test_support::ScopedEnv> m_runtime;
};

// A second process that creates the named mutex, reports its last error through a pipe and then
// keeps whatever it holds until the test kills it.
class OtherProcess {
public:
    // Returns only after the child has reported or ended, so the name has already been tried when
    // a test goes on. If the pipe cannot be made, the error keeps a value that no test expects.
    explicit OtherProcess(const char* name) {
        int report[2];
        if (pipe(report) != 0) {
            return;
        }
        m_pid = fork();
        // The child never leaves this block; otherwise it would carry on running the tests as a
        // second copy.
        if (m_pid == 0) {
            close(report[0]);
            CreateMutexA(nullptr, TRUE, name);
            const DWORD error = GetLastError();
            if (write(report[1], &error, sizeof(error)) != sizeof(error)) {
                // Ends without the exit handlers and buffered output that the child inherited from
                // the test program.
                _exit(2);
            }
            for (;;) {
                pause();
            }
        }
        // The parent's copy of the write end must be closed, or the read below would wait for ever
        // if the child died without reporting.
        close(report[1]);
        if (read(report[0], &m_error, sizeof(m_error)) != sizeof(m_error)) {
            m_error = 0xFFFFFFFFu;
        }
        close(report[0]);
    }
    ~OtherProcess() { kill(); }

    DWORD lastError() const { return m_error; }

    // Ends the process the hard way: no clean-up of its own runs.
    void kill() {
        // The check matters, as a process id of -1 would send the signal to every process that may
        // be signalled. It also makes the destructor harmless after an explicit kill.
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            // Waits until the child is really gone, and its locks with it, before the test tries
            // the name again.
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

private:
    pid_t m_pid = -1;
    DWORD m_error = 0xFFFFFFFFu;
};

TEST_F(MutexTest, SecondProcessFindsTheNameTakenUntilTheHolderDies) {
    HANDLE first = CreateMutexA(nullptr, TRUE, "Fennimoor");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    {
        // The block ends the second process before the first handle is released.
        OtherProcess second("Fennimoor");
        EXPECT_EQ(second.lastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    }
    EXPECT_TRUE(ReleaseMutex(first));
    EXPECT_TRUE(CloseHandle(first));

    // Now the other process holds it and is killed without closing anything.
    OtherProcess holder("Fennimoor");
    ASSERT_EQ(holder.lastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE refused = CreateMutexA(nullptr, TRUE, "Fennimoor");
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // The answer holds nothing: the program's release of it fails quietly.
    EXPECT_FALSE(ReleaseMutex(refused));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
    EXPECT_TRUE(CloseHandle(refused));
    holder.kill();
    HANDLE after = CreateMutexA(nullptr, TRUE, "Fennimoor");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_TRUE(CloseHandle(after));
}

TEST_F(MutexTest, NameIsTakenWithinTheProcessUntilItsHandleCloses) {
    // Created without ownership, which shows that the name is taken by the open handle and not by
    // who owns the mutex.
    HANDLE first = CreateMutexA(nullptr, FALSE, "Fennimoor");
    ASSERT_NE(first, nullptr);
    HANDLE second = CreateMutexA(nullptr, TRUE, "Fennimoor");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // A different name is free.
    HANDLE other = CreateMutexA(nullptr, TRUE, "Fennimoor other");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_TRUE(CloseHandle(other));
    // Both handles to the name have to close before the third attempt can find it free.
    EXPECT_TRUE(CloseHandle(second));
    EXPECT_TRUE(CloseHandle(first));
    HANDLE third = CreateMutexA(nullptr, TRUE, "Fennimoor");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_TRUE(CloseHandle(third));
}

TEST_F(MutexTest, LockFileLiesInTheRuntimeFolderOrTheUsersTemporaryFile) {
    struct Case {
        const char* label;
        bool runtimeSet;
        const char* name;
        std::string expectedFile;
    };
    const std::string uid = std::to_string(getuid());
    // Both kinds of slash become underscores, so "Global\a/b" stays one file in the folder.
    // Outside the runtime folder the user's id is added to the name.
    const Case cases[] = {
        {"runtime folder", true, "Fennimoor", "Fennimoor.lock"},
        {"separators stay in the file name", true, "Global\\a/b", "Global_a_b.lock"},
        {"no runtime folder", false, "Fennimoor", "Fennimoor-" + uid + ".lock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The temporary folder is the same as the runtime folder, so one path check serves all
        // cases.
        test_support::ScopedEnv temporary("TMPDIR", m_folder.c_str());
        // Declared outside the condition so that the override lasts until the mutex is closed. An
        // empty value counts as no runtime folder.
        std::unique_ptr<test_support::ScopedEnv> runtime;
        if (!c.runtimeSet) {
            runtime = std::make_unique<test_support::ScopedEnv>("XDG_RUNTIME_DIR", "");
        }
        HANDLE mutex = CreateMutexA(nullptr, TRUE, c.name);
        ASSERT_NE(mutex, nullptr);
        struct stat info;
        EXPECT_EQ(stat((m_folder + "/" + c.expectedFile).c_str(), &info), 0);
        EXPECT_TRUE(CloseHandle(mutex));
    }
}

TEST_F(MutexTest, UnwritableRuntimeFolderGivesNullAndAccessDenied) {
    test_support::ScopedEnv missing("XDG_RUNTIME_DIR", (m_folder + "/no/such/folder").c_str());
    EXPECT_EQ(CreateMutexA(nullptr, TRUE, "Fennimoor"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(MutexTest, ProgramsStartedLaterDoNotInheritTheLock) {
    // A program the game starts (the browser of the web link) must not keep the name taken.
    HANDLE mutex = CreateMutexA(nullptr, TRUE, "Fennimoor");
    ASSERT_NE(mutex, nullptr);
    pid_t child = -1;
    char sleepProgram[] = "sleep";
    char seconds[] = "5";
    char* arguments[] = {sleepProgram, seconds, nullptr};
    // Started while the mutex is held, so the child would receive the lock if it could be
    // inherited. Its five seconds of sleep keep it alive past the second attempt on the name.
    ASSERT_EQ(posix_spawnp(&child, "sleep", nullptr, nullptr, arguments, environ), 0);
    EXPECT_TRUE(CloseHandle(mutex));
    HANDLE again = CreateMutexA(nullptr, TRUE, "Fennimoor");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_TRUE(CloseHandle(again));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

TEST_F(MutexTest, OwnershipIsRecursiveAndPassesBetweenThreads) {
    // Nameless and owned from the start, so this thread has entered once; the wait below makes it
    // twice.
    HANDLE mutex = CreateMutexA(nullptr, TRUE, nullptr);
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0); // owner enters again
    std::atomic<DWORD> otherWait{0xFFFFFFFFu};
    std::atomic<BOOL> otherRelease{TRUE};
    // The thread is joined at once, so its results are complete before they are checked.
    std::thread([&] {
        otherRelease = ReleaseMutex(mutex);
        otherWait = WaitForSingleObject(mutex, 10);
    }).join();
    EXPECT_FALSE(otherRelease.load());
    EXPECT_EQ(otherWait.load(), WAIT_TIMEOUT);

    // Two entries need two releases, and only after both can another thread get in.
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex)); // no longer the owner
    std::thread([&] {
        otherWait = WaitForSingleObject(mutex, 1000);
        // The thread that took the mutex has to release it itself, before it ends.
        otherRelease = ReleaseMutex(mutex);
    }).join();
    EXPECT_EQ(otherWait.load(), WAIT_OBJECT_0);
    EXPECT_TRUE(otherRelease.load());
    EXPECT_TRUE(CloseHandle(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

} // namespace
