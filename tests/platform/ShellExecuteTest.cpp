// ShellExecuteA: web addresses reach a fake opener first in PATH as one argument; files, programs,
// other schemes and shell text never do; the opener is reaped, and its handle tells how it ended.
#include "platform/kernel/kernel.h"
#include "platform/shell/shell.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Puts a scripted xdg-open in a scratch folder at the front of PATH, so that opening an address
// leaves a record file instead of starting a browser. SetUp writes the script and changes PATH;
// the tests then call ShellExecuteA or ShellExecuteExA and read the record through waitForRecord,
// or confirm with wasOpened that none appeared. The opener runs as a separate process, so its
// results are polled for rather than expected at once. The process id in the record lets isReaped
// check that no zombie stays behind.
class ShellExecuteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With an empty path the script and the record would land in the root folder, so the
        // set-up stops here.
        ASSERT_FALSE(m_scratch.path().empty());
        m_folder = m_scratch.path();
        m_record = m_folder + "/opened";
        // The fake opener writes its process id, argument count and arguments, then renames the
        // record into place so the test never reads half of it.
        const std::string opener = m_folder + "/xdg-open";
        std::ofstream script(opener);
        script << "#!/bin/sh\n"
               << "{ echo $$; echo $#; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '"
               << m_record << ".part'\n"
               << "mv '" << m_record << ".part' '" << m_record << "'\n";
        // The script must be complete and closed before it runs; Linux can refuse to start an
        // executable that is still open for writing.
        script.close();
        chmod(opener.c_str(), 0755);
        const char* path = std::getenv("PATH");
        // The scratch folder comes first so that the scripted opener wins over an installed one;
        // the rest of PATH stays because the script itself needs mv.
        m_path = std::make_unique<test_support::ScopedEnv>(
            "PATH", (m_folder + ":" + (path != nullptr ? path : "/usr/bin:/bin")).c_str());
    }
    // Destroys the PATH guard while the scratch folder it names still exists.
    void TearDown() override { m_path.reset(); }

    // The record of the opener's last run (pid, count, arguments), or empty after the time-out.
    std::vector<std::string> waitForRecord() {
        // 500 tries with 10 ms between them give a slow opener about five seconds.
        for (int i = 0; i < 500; ++i) {
            std::ifstream record(m_record);
            if (record) {
                std::vector<std::string> lines;
                std::string line;
                while (std::getline(record, line)) {
                    lines.push_back(line);
                }
                return lines;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return {};
    }

    bool wasOpened() const {
        struct stat info;
        // The unfinished .part file counts too, so an opener caught between writing and renaming
        // is still noticed.
        return stat(m_record.c_str(), &info) == 0 || stat((m_record + ".part").c_str(), &info) == 0;
    }

    test_support::TempFolder m_scratch{"fennimoor-shell"};
    std::string m_folder;
    std::string m_record;
    std::unique_ptr<test_support::ScopedEnv> m_path;
};

// The handle is really a number: values above 32 mean success, lower ones are error codes such as
// SE_ERR_FNF.
uintptr_t result(HINSTANCE instance) {
    return reinterpret_cast<uintptr_t>(instance);
}

// Whether the process is gone (reaped), rather than running or a zombie.
bool isReaped(const std::string& pid) {
    for (int i = 0; i < 500; ++i) {
        struct stat info;
        // A zombie keeps its /proc entry until its parent waits for it, so a failing stat means
        // the process has been collected.
        if (stat(("/proc/" + pid).c_str(), &info) != 0) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST_F(ShellExecuteTest, WebAddressesAreOpenedAsOneArgument) {
    struct Case {
        const char* operation;
        const char* file;
        const char* parameters;
        std::string expected;
    };
    const Case cases[] = {
        {nullptr, "iexplore.exe", "http://example.com/", "http://example.com/"},
        {nullptr, "https://example.com/scores?name=Ann", nullptr,
         "https://example.com/scores?name=Ann"},
        {"open", "HTTPS://EXAMPLE.COM", "", "HTTPS://EXAMPLE.COM"},
        {nullptr, "C:\\Program Files\\Internet Explorer\\IEXPLORE.EXE", "http://a.example",
         "http://a.example"},
        // Shell text without blanks is a legal address: it arrives verbatim and runs nothing.
        {nullptr, "http://example.com/;touch${IFS}pwned;$(id)`id`", nullptr,
         "http://example.com/;touch${IFS}pwned;$(id)`id`"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Without this, waitForRecord would at once return the record of the previous case.
        std::remove(m_record.c_str());
        EXPECT_EQ(result(ShellExecuteA(nullptr, c.operation, c.file, c.parameters, nullptr,
                                       SW_SHOWNORMAL)),
                  33u);
        const std::vector<std::string> record = waitForRecord();
        // Process id, count and one address make three lines; an address split into several
        // arguments would give more. The check is fatal because the lines below index into the
        // record.
        ASSERT_EQ(record.size(), 3u);
        EXPECT_EQ(record[1], "1");
        EXPECT_EQ(record[2], c.expected);
        EXPECT_TRUE(isReaped(record[0]));
    }
    struct stat info;
    // Had a shell run the touch in the last address, where ${IFS} expands to blanks, pwned would
    // have appeared in the current folder or the scratch folder.
    EXPECT_NE(stat("pwned", &info), 0);
    EXPECT_NE(stat((m_folder + "/pwned").c_str(), &info), 0);
}

TEST_F(ShellExecuteTest, EverythingButAWebAddressIsRefused) {
    struct Case {
        const char* operation;
        const char* file;
        const char* parameters;
    };
    // The rows cover other schemes, local files and programs, addresses containing a blank or a
    // line break, addresses without a host, a byte above 0x7F, and verbs other than open. The
    // browser's name is accepted only together with a web address as its parameter.
    const Case cases[] = {
        {nullptr, "file:///etc/passwd", nullptr},
        {nullptr, "iexplore.exe", "file:///etc/passwd"},
        {nullptr, "/etc/passwd", nullptr},
        {nullptr, "C:\\WINDOWS\\system32\\calc.exe", nullptr},
        {nullptr, "notepad.exe", "http://example.com"},
        {nullptr, "; rm -rf ~", nullptr},
        {nullptr, "iexplore.exe", "; rm -rf ~"},
        {nullptr, "http://example.com/; rm -rf ~", nullptr},
        {nullptr, "http://example.com/\nrm -rf ~", nullptr},
        {nullptr, "--help", nullptr},
        {nullptr, "javascript:alert(1)", nullptr},
        {nullptr, "mailto:someone@example.com", nullptr},
        {nullptr, "http://", nullptr},
        {nullptr, "https:///path", nullptr},
        {nullptr, "httpx://example.com", nullptr},
        {nullptr, "http://ex\xE4mple.com", nullptr},
        {nullptr, "iexplore.exe", nullptr},
        {nullptr, "", nullptr},
        {nullptr, nullptr, nullptr},
        {"print", "http://example.com", nullptr},
        {"runas", "iexplore.exe", "http://example.com"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file != nullptr ? c.file : "(null)");
        EXPECT_EQ(result(ShellExecuteA(nullptr, c.operation, c.file, c.parameters, nullptr,
                                       SW_SHOWNORMAL)),
                  static_cast<uintptr_t>(SE_ERR_FNF));
    }
    // A refused call leaves nothing to wait for, so this pause gives an opener started by mistake
    // time to write its record.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(wasOpened());
}

TEST_F(ShellExecuteTest, MissingOpenerGivesFileNotFound) {
    // PATH is replaced as a whole by a folder that is never created, so neither the scripted
    // opener nor an installed one can be found.
    test_support::ScopedEnv onlyEmptyFolder("PATH", (m_folder + "/nothing-here").c_str());
    EXPECT_EQ(result(ShellExecuteA(nullptr, nullptr, "iexplore.exe", "http://example.com", nullptr,
                                   SW_SHOWNORMAL)),
              static_cast<uintptr_t>(SE_ERR_FNF));
}

// The opener's handle tells how it ended: an opener that found no browser ends with a failure
// code, which is what the caller hears of; without the mask there is no handle to close.
TEST_F(ShellExecuteTest, TheOpenersHandleGivesItsExitCode) {
    struct Case {
        const char* script;
        DWORD code;
    };
    // The third script ends by signal 9 and so has no exit status of its own; the handle must then
    // report 1.
    const Case cases[] = {
        {"#!/bin/sh\nexit 0\n", 0},
        {"#!/bin/sh\necho 'no method available' >&2\nexit 3\n", 3},
        {"#!/bin/sh\nkill -9 $$\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // Overwrites the script from SetUp, so no record is written in this test.
        const std::string opener = m_folder + "/xdg-open";
        // The temporary stream closes at the end of this statement, so the script is complete
        // before it is run.
        std::ofstream(opener) << c.script;
        chmod(opener.c_str(), 0755);
        SHELLEXECUTEINFOA info = {};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.lpFile = "iexplore.exe";
        info.lpParameters = "https://example.com/";
        info.nShow = SW_SHOWNORMAL;
        ASSERT_TRUE(ShellExecuteExA(&info));
        EXPECT_EQ(result(info.hInstApp), 33u);
        ASSERT_NE(info.hProcess, nullptr);
        // The exit code is final only once the process has ended, so the wait has to come before
        // the query.
        ASSERT_EQ(WaitForSingleObject(info.hProcess, 5000), WAIT_OBJECT_0);
        // Preset to a value that no case expects, so a query that leaves it untouched cannot pass.
        DWORD code = STILL_ACTIVE;
        EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
        EXPECT_EQ(code, c.code);
        EXPECT_TRUE(CloseHandle(info.hProcess));
    }

    SHELLEXECUTEINFOA refused = {};
    refused.cbSize = sizeof refused;
    refused.fMask = SEE_MASK_NOCLOSEPROCESS;
    refused.lpFile = "file:///etc/passwd";
    // The mask is set here as well, to show that a refused call still yields no handle to close.
    EXPECT_FALSE(ShellExecuteExA(&refused));
    EXPECT_EQ(result(refused.hInstApp), static_cast<uintptr_t>(SE_ERR_FNF));
    EXPECT_EQ(refused.hProcess, nullptr);

    // This runs the last script written above, the one that kills itself; only the start and the
    // absent handle matter here.
    SHELLEXECUTEINFOA unwatched = {};
    unwatched.cbSize = sizeof unwatched;
    unwatched.lpFile = "https://example.com/";
    EXPECT_TRUE(ShellExecuteExA(&unwatched));
    EXPECT_EQ(unwatched.hProcess, nullptr);
}

} // namespace
