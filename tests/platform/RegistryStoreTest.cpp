// The registry's store file: where it lives and who may read it, a store that will not open
// (defaults, one debug line, the file left alone), kernel transactions, and calls from many
// threads at once.
#include "platform/kernel/kernel_testing.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_testing.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using registry_testing::StoreRedirect;
using test_support::ScopedEnv;
using test_support::TempFolder;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

int permissions(const std::string& path) {
    struct stat info = {};
    return stat(path.c_str(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

LONG setText(HKEY key, const char* name, const std::string& text) {
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1));
}

std::string getText(HKEY key, const char* name) {
    char buffer[256] = {};
    DWORD size = sizeof buffer - 1;
    LONG status =
        RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
    return status == ERROR_SUCCESS ? std::string(buffer) : "<missing>";
}

HKEY createKey(HKEY parent, const char* path, LONG* status = nullptr) {
    HKEY key = nullptr;
    LONG result =
        RegCreateKeyExA(parent, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (status != nullptr) {
        *status = result;
    }
    return key;
}

TEST(RegistryStoreTest, TheStoreLivesInAPrivateFolderOfTheUsersConfiguration) {
    TempFolder folder;
    ScopedEnv noOverride("FENNIMOOR_REGISTRY", "");
    struct Case {
        const char* configHome; // relative to the folder; null: unset-like (a relative value)
        std::string expected;
    };
    const Case cases[] = {
        {"config", folder.file("config/fennimoor/registry.sqlite")},
        {nullptr, folder.file("home/.config/fennimoor/registry.sqlite")},
    };
    ScopedEnv home("HOME", folder.file("home").c_str());
    for (const Case& c : cases) {
        // A relative XDG_CONFIG_HOME is ignored, as the XDG base-directory rules ask.
        ScopedEnv config("XDG_CONFIG_HOME",
                         c.configHome != nullptr ? folder.file(c.configHome).c_str() : "relative");
        StoreRedirect usual("");
        HKEY key = createKey(HKEY_CURRENT_USER, "Software\\Tallowick\\Game");
        ASSERT_NE(key, nullptr) << c.expected;
        ASSERT_EQ(setText(key, "LASTPROFILE", "Player"), ERROR_SUCCESS);
        RegCloseKey(key);
        EXPECT_EQ(permissions(c.expected), 0600) << c.expected;
        EXPECT_EQ(permissions(c.expected.substr(0, c.expected.rfind('/'))), 0700);
    }

    ScopedEnv override("FENNIMOOR_REGISTRY", folder.file("elsewhere/store.db").c_str());
    StoreRedirect usual("");
    HKEY key = createKey(HKEY_CURRENT_USER, "Game");
    ASSERT_NE(key, nullptr);
    RegCloseKey(key);
    EXPECT_EQ(permissions(folder.file("elsewhere/store.db")), 0600);
}

// Each row: what the file holds before the program starts.
TEST(RegistryStoreTest, AStoreThatWillNotOpenGivesDefaultsAndIsLeftAlone) {
    TempFolder folder;
    const std::string garbage(4096, 'G');
    std::string truncated = "SQLite format 3";
    truncated.push_back('\0');
    truncated += std::string(80, '\x07');
    std::string foreign;
    {
        const std::string path = folder.file("foreign.db");
        sqlite3* database = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &database), SQLITE_OK);
        sqlite3_exec(database, "CREATE TABLE notes(text); INSERT INTO notes VALUES('mine');",
                     nullptr, nullptr, nullptr);
        sqlite3_close(database);
        foreign = readFile(path);
    }
    const std::pair<const char*, std::string> contents[] = {
        {"text", garbage}, {"a broken header", truncated}, {"another program's database", foreign}};
    for (const auto& [what, bytes] : contents) {
        const std::string path = folder.file("registry.sqlite");
        writeFile(path, bytes);
        kernel_testing::DebugCapture capture;
        {
            StoreRedirect store(path);
            LONG status = ERROR_SUCCESS;
            EXPECT_EQ(createKey(HKEY_CURRENT_USER, "Software\\Tallowick\\Game", &status), nullptr)
                << what;
            EXPECT_NE(status, ERROR_SUCCESS);
            HKEY key = nullptr;
            EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_ALL_ACCESS, &key),
                      ERROR_SUCCESS);
            EXPECT_NE(setText(HKEY_CURRENT_USER, "x", "1"), ERROR_SUCCESS);
        }
        // One line says why, however many calls fail.
        const std::string text = capture.text();
        EXPECT_NE(text.find("will not open"), std::string::npos) << what << ": " << text;
        EXPECT_EQ(text.find("will not open"), text.rfind("will not open")) << text;
        EXPECT_TRUE(readFile(path) == bytes) << what << ": the file was changed";
        std::remove(path.c_str());
    }
}

TEST(RegistryStoreTest, InjectedFailureLastsAsLongAsItsScope) {
    TempFolder folder;
    StoreRedirect store(folder.file("registry.sqlite"));
    HKEY key = createKey(HKEY_CURRENT_USER, "Game");
    ASSERT_EQ(setText(key, "Debug", "XK"), ERROR_SUCCESS);
    {
        registry_testing::StoreFailure failure;
        kernel_testing::DebugCapture capture;
        LONG status = ERROR_SUCCESS;
        EXPECT_EQ(createKey(HKEY_CURRENT_USER, "Game", &status), nullptr);
        EXPECT_NE(status, ERROR_SUCCESS);
        EXPECT_NE(capture.text().find("will not open"), std::string::npos);
    }
    key = createKey(HKEY_CURRENT_USER, "Game");
    EXPECT_EQ(getText(key, "Debug"), "XK");
    RegCloseKey(key);
}

class RegistryTransactionTest : public ::testing::Test {
protected:
    TempFolder m_folder;
    StoreRedirect m_store{m_folder.file("registry.sqlite")};

    // What a reader outside the transaction sees of "Game\Saves".
    std::string outside(const char* name) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, "Game\\Saves", 0, KEY_ALL_ACCESS, &key) !=
            ERROR_SUCCESS) {
            return "<no key>";
        }
        std::string text = getText(key, name);
        RegCloseKey(key);
        return text;
    }

    HKEY openWithin(HANDLE transaction) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyTransactedA(HKEY_CURRENT_USER, "Game\\Saves", 0, nullptr, 0,
                                          KEY_ALL_ACCESS, nullptr, &key, nullptr, transaction,
                                          nullptr),
                  ERROR_SUCCESS);
        return key;
    }
};

TEST_F(RegistryTransactionTest, WritesAppearTogetherAtCommit) {
    HANDLE transaction = CreateTransaction(nullptr, nullptr, 0, 0, 0, 0, nullptr);
    ASSERT_NE(transaction, INVALID_HANDLE_VALUE);
    HKEY key = openWithin(transaction);
    ASSERT_EQ(setText(key, "0", "first"), ERROR_SUCCESS);
    HKEY below = createKey(key, "Deeper");
    ASSERT_EQ(setText(below, "1", "second"), ERROR_SUCCESS);
    EXPECT_EQ(getText(key, "0"), "first"); // the transaction sees its own writes
    EXPECT_EQ(outside("0"), "<no key>");

    EXPECT_TRUE(CommitTransaction(transaction));
    EXPECT_EQ(outside("0"), "first");
    HKEY deeper = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Game\\Saves\\Deeper", 0, KEY_ALL_ACCESS, &deeper),
              ERROR_SUCCESS);
    EXPECT_EQ(getText(deeper, "1"), "second");
    // Its keys are done with once it has ended.
    EXPECT_EQ(setText(key, "0", "late"), ERROR_TRANSACTION_NOT_ACTIVE);
    EXPECT_FALSE(CommitTransaction(transaction));
    EXPECT_TRUE(CloseHandle(transaction));
    for (HKEY open : {key, below, deeper}) {
        RegCloseKey(open);
    }
}

TEST_F(RegistryTransactionTest, RollbackOrClosingWithoutCommitDropsEveryWrite) {
    HKEY key = createKey(HKEY_CURRENT_USER, "Game\\Saves");
    ASSERT_EQ(setText(key, "0", "old"), ERROR_SUCCESS);
    for (bool rollBack : {true, false}) {
        HANDLE transaction = CreateTransaction(nullptr, nullptr, 0, 0, 0, 0, nullptr);
        HKEY within = openWithin(transaction);
        ASSERT_EQ(setText(within, "0", "new"), ERROR_SUCCESS);
        ASSERT_EQ(RegDeleteValueA(within, "0"), ERROR_SUCCESS);
        ASSERT_EQ(setText(within, "1", "new"), ERROR_SUCCESS);
        if (rollBack) {
            EXPECT_TRUE(RollbackTransaction(transaction));
        }
        EXPECT_TRUE(CloseHandle(transaction));
        RegCloseKey(within);
        EXPECT_EQ(outside("0"), "old");
        EXPECT_EQ(outside("1"), "<missing>");
    }
    // And writing outside goes on as before.
    EXPECT_EQ(setText(key, "0", "after"), ERROR_SUCCESS);
    EXPECT_EQ(outside("0"), "after");
    RegCloseKey(key);
    HKEY unused = nullptr;
    EXPECT_EQ(RegOpenKeyTransactedA(HKEY_CURRENT_USER, "Game", 0, KEY_ALL_ACCESS, &unused, nullptr,
                                    nullptr),
              ERROR_INVALID_HANDLE);
}

TEST(RegistryStoreTest, CallsFromManyThreadsAllLand) {
    TempFolder folder;
    StoreRedirect store(folder.file("registry.sqlite"));
    const int threads = 6;
    const int writes = 60;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([t] {
            HKEY key = createKey(HKEY_CURRENT_USER, ("Threads\\" + std::to_string(t)).c_str());
            for (int i = 0; i < writes; ++i) {
                DWORD value = DWORD(t * 1000 + i);
                RegSetValueExA(key, std::to_string(i).c_str(), 0, REG_DWORD,
                               reinterpret_cast<const BYTE*>(&value), 4);
                HKEY shared = createKey(HKEY_CURRENT_USER, "Threads");
                setText(shared, "last", std::to_string(t));
                RegCloseKey(shared);
            }
            RegCloseKey(key);
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    for (int t = 0; t < threads; ++t) {
        HKEY key = createKey(HKEY_CURRENT_USER, ("Threads\\" + std::to_string(t)).c_str());
        for (int i = 0; i < writes; ++i) {
            DWORD value = 0;
            DWORD size = 4;
            ASSERT_EQ(RegQueryValueExA(key, std::to_string(i).c_str(), nullptr, nullptr,
                                       reinterpret_cast<BYTE*>(&value), &size),
                      ERROR_SUCCESS);
            EXPECT_EQ(value, DWORD(t * 1000 + i));
        }
        RegCloseKey(key);
    }
}

} // namespace
