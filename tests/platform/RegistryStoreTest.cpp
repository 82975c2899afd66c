// The registry's store file: where it lives and who may read it, a store that cannot be read
// (kept aside whole, a new one made, the program told), a store another program keeps locked,
// kernel transactions, and calls from many threads at once.
#include "platform/kernel/kernel_testing.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_testing.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using registry_testing::StoreRedirect;
using test_support::ScopedEnv;
using test_support::TempFolder;

// Binary mode keeps every byte as it is. A file that cannot be opened gives an empty string, not
// an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary, so it is flushed and closed by the time the function returns, and a
// store opened next finds the whole content. Anything the file held before is replaced.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Gives the nine read, write and execute bits. A path that does not exist gives -1, which equals
// no mode, so a check on a missing file fails rather than passing by chance.
int permissions(const std::string& path) {
    struct stat info = {};
    return stat(path.c_str(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// The size counts the terminating zero, as REG_SZ data normally does: "old" is stored as 4 bytes.
LONG setText(HKEY key, const char* name, const std::string& text) {
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1));
}

// The buffer starts zeroed and the call is told of one byte less than it has, so the result is
// terminated even if the stored text is not. Any failure reads as "<missing>", including a value
// of more than 255 bytes.
std::string getText(HKEY key, const char* name) {
    char buffer[256] = {};
    DWORD size = sizeof buffer - 1;
    LONG status =
        RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
    return status == ERROR_SUCCESS ? std::string(buffer) : "<missing>";
}

// A refused call leaves the result null, and status, where given, tells why. The caller closes the
// key.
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
    // Set for the whole test so that a value from the surrounding environment cannot decide where
    // the store goes.
    ScopedEnv noOverride("FENNIMOOR_REGISTRY", "");
    struct Case {
        const char* configHome; // relative to the folder; null: unset-like (a relative value)
        std::string expected;
    };
    const Case cases[] = {
        {"config", folder.file("config/fennimoor/registry.sqlite")},
        {nullptr, folder.file("home/.config/fennimoor/registry.sqlite")},
    };
    // HOME is set in both rows. The first row therefore also shows that an absolute
    // XDG_CONFIG_HOME wins over it, while the second falls back to .config below HOME.
    ScopedEnv home("HOME", folder.file("home").c_str());
    for (const Case& c : cases) {
        // A relative XDG_CONFIG_HOME is ignored, as the XDG base-directory rules ask.
        ScopedEnv config("XDG_CONFIG_HOME",
                         c.configHome != nullptr ? folder.file(c.configHome).c_str() : "relative");
        // Declared after the environment guards and so destroyed before them: the store is let go
        // while this row's variables are still in force.
        StoreRedirect usual("");
        HKEY key = createKey(HKEY_CURRENT_USER, "Software\\Tallowick\\Game");
        ASSERT_NE(key, nullptr) << c.expected;
        ASSERT_EQ(setText(key, "LASTPROFILE", "Player"), ERROR_SUCCESS);
        RegCloseKey(key);
        EXPECT_EQ(permissions(c.expected), 0600) << c.expected;
        // Cutting the path at its last slash gives the folder that holds the store. The test
        // creates no such folder, so its mode comes from the registry code.
        EXPECT_EQ(permissions(c.expected.substr(0, c.expected.rfind('/'))), 0700);
    }

    // The override names the store file itself, not a folder to put it in. HOME is still set here,
    // so the override has to win over it.
    ScopedEnv override("FENNIMOOR_REGISTRY", folder.file("elsewhere/store.db").c_str());
    StoreRedirect usual("");
    HKEY key = createKey(HKEY_CURRENT_USER, "Game");
    ASSERT_NE(key, nullptr);
    RegCloseKey(key);
    EXPECT_EQ(permissions(folder.file("elsewhere/store.db")), 0600);
}

// A store of ours holding one value, its bytes checkpointed into the main file.
std::string goodStoreBytes(const std::string& path) {
    {
        // The redirect ends with this block, before SQLite opens the file directly below. A
        // database can only leave write-ahead logging when no other connection has it open.
        StoreRedirect store(path);
        HKEY key = createKey(HKEY_CURRENT_USER, "Software\\Tallowick\\Game");
        // 200 values of 100 letters come to some 20,000 bytes of text, enough to spread over
        // several pages. The caller needs that to be able to damage one page and leave the first
        // intact.
        for (int i = 0; i < 200; ++i) {
            setText(key, ("V" + std::to_string(i)).c_str(), std::string(100, char('a' + i % 26)));
        }
        RegCloseKey(key);
    }
    sqlite3* database = nullptr;
    sqlite3_open(path.c_str(), &database);
    // The checkpoint moves everything from the log into the main file, and the change of journal
    // mode does away with the log. Without this the bytes read below could lack the latest writes.
    sqlite3_exec(database, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE", nullptr,
                 nullptr, nullptr);
    sqlite3_close(database);
    std::string bytes = readFile(path);
    // The path is handed back free, so the caller can put its own content there.
    std::remove(path.c_str());
    return bytes;
}

// Each row: what the file holds before the program starts. None of it can be read as a store of
// ours: the file is kept whole under a name with the date and time, a new store takes its place,
// and the program is given the old file's new name to tell its user, once.
TEST(RegistryStoreTest, AStoreThatCannotBeReadIsKeptAsideAndANewOneMade) {
    TempFolder folder;
    const std::string path = folder.file("registry.sqlite");
    const std::string good = goodStoreBytes(path);
    // The edits below rely on this size: one writes at offset 63, another counts 4096 bytes back
    // from the end.
    ASSERT_GT(good.size(), size_t(8192));
    // The 15 letters and the zero are SQLite's 16-byte signature, and 80 bytes of filler follow.
    // That makes 96, short of the 100 bytes of a full header. The zero is pushed separately
    // because a plain literal would end at it.
    std::string truncated = "SQLite format 3";
    truncated.push_back('\0');
    truncated += std::string(80, '\x07');
    // The copy is otherwise sound, so only the version number can make the store turn it down.
    std::string anotherLayout = good;
    anotherLayout[63] = 9;          // user_version, big-endian at byte 60
    std::string damagedPage = good; // the last page's header overwritten
    // With pages of 4096 bytes this is where the last page begins. The file keeps its length and
    // its valid first page, so the damage does not show from the header alone.
    damagedPage.replace(good.size() - 4096, 12, std::string(12, '\xEE'));
    std::string foreign;
    {
        const std::string other = folder.file("foreign.db");
        sqlite3* database = nullptr;
        ASSERT_EQ(sqlite3_open(other.c_str(), &database), SQLITE_OK);
        // A perfectly valid SQLite file, but with a table of someone else's: being readable as a
        // database is not enough to be taken for the registry's store.
        sqlite3_exec(database, "CREATE TABLE notes(text); INSERT INTO notes VALUES('mine');",
                     nullptr, nullptr, nullptr);
        sqlite3_close(database);
        foreign = readFile(other);
    }
    const std::pair<const char*, std::string> contents[] = {
        {"text", std::string(4096, 'G')},
        {"a broken header", truncated},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"a damaged page", damagedPage},
        {"another program's database", foreign},
        {"another layout of ours", anotherLayout},
    };
    for (const auto& [what, bytes] : contents) {
        writeFile(path, bytes);
        // Declared outside the inner block so that the captured text can still be checked once the
        // store has been let go.
        kernel_testing::DebugCapture capture;
        std::string notice;
        DWORD kind = 0;
        {
            StoreRedirect store(path);
            HKEY key = createKey(HKEY_CURRENT_USER, "Software\\Tallowick\\Game");
            ASSERT_NE(key, nullptr) << what;
            // V1 is present in the good store, so finding it missing shows that nothing was
            // carried over from the damaged copies.
            EXPECT_EQ(getText(key, "V1"), "<missing>") << what;
            EXPECT_EQ(setText(key, "Fresh", "yes"), ERROR_SUCCESS) << what;
            EXPECT_EQ(getText(key, "Fresh"), "yes") << what;
            RegCloseKey(key);
            char buffer[1024] = "";
            kind = takeRegistryStoreNotice(buffer, sizeof buffer);
            notice = buffer;
            // Taking the notice also clears it; the second call has nothing left to tell and
            // returns 0.
            EXPECT_EQ(takeRegistryStoreNotice(buffer, sizeof buffer), DWORD(0)) << "told twice";
        }
        EXPECT_EQ(kind, DWORD(REGISTRY_STORE_SET_ASIDE)) << what << ": " << capture.text();
        // rfind with start 0 can match only at the very beginning, which makes this a test for a
        // prefix. The rest of the name, after the hyphen, is left open.
        EXPECT_EQ(notice.rfind(path + ".unreadable-", 0), size_t(0)) << notice;
        // Compared inside EXPECT_TRUE so that a failure does not print thousands of binary bytes.
        EXPECT_TRUE(readFile(notice) == bytes) << what << ": the old file was not kept whole";
        EXPECT_NE(capture.text().find("it is kept as " + notice), std::string::npos)
            << capture.text();
        // Both files go, so the next row starts without the new store or an earlier copy.
        std::remove(notice.c_str());
        std::remove(path.c_str());
    }
    // A name taken already is never overwritten.
    writeFile(path, "first");
    // The two rounds run back to back, so the date and time in their names may well be the same.
    // The names must differ even then, or the second file would replace the first.
    std::string first;
    {
        StoreRedirect store(path);
        // The key is of no interest; creating it makes the registry open the store and find it
        // unreadable.
        RegCloseKey(createKey(HKEY_CURRENT_USER, "Game"));
        char buffer[1024] = "";
        takeRegistryStoreNotice(buffer, sizeof buffer);
        first = buffer;
    }
    // The first round left a fresh, valid store here, which must make way for the second
    // unreadable file.
    std::remove(path.c_str());
    writeFile(path, "second");
    std::string second;
    {
        StoreRedirect store(path);
        RegCloseKey(createKey(HKEY_CURRENT_USER, "Game"));
        char buffer[1024] = "";
        takeRegistryStoreNotice(buffer, sizeof buffer);
        second = buffer;
    }
    EXPECT_NE(first, second);
    EXPECT_EQ(readFile(first), "first");
    EXPECT_EQ(readFile(second), "second");
}

// Another program keeps the store locked: the wait is a second, not one per call; nothing of
// the file changes; the program is told it is in use; a write after it comes free gets through.
TEST(RegistryStoreTest, AStoreLockedByAnotherProgramIsWaitedForBrieflyAndTriedAgainLater) {
    TempFolder folder;
    const std::string path = folder.file("registry.sqlite");
    {
        // Puts a valid store in place and lets go of it, so that the other connection below can
        // take the lock.
        StoreRedirect store(path);
        HKEY key = createKey(HKEY_CURRENT_USER, "Game");
        setText(key, "Kept", "old");
        RegCloseKey(key);
    }
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
    // In a database with a write-ahead log, BEGIN EXCLUSIVE alone still lets others read. The
    // exclusive locking mode shuts readers out too.
    ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    const std::string before = readFile(path);
    kernel_testing::DebugCapture capture;
    StoreRedirect store(path);
    const auto start = std::chrono::steady_clock::now();
    // 20 rounds of two calls make 40 calls. Waiting a second in each would take about 40 seconds,
    // so the limit of 3.5 below tells one shared wait from many while leaving room for a slow
    // machine.
    for (int i = 0; i < 20; ++i) {
        HKEY key = nullptr;
        EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, "Game", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
        EXPECT_NE(setText(HKEY_CURRENT_USER, "x", "1"), ERROR_SUCCESS);
    }
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(waited, 3.5) << "a wait for every call";
    char buffer[1024] = "";
    EXPECT_EQ(takeRegistryStoreNotice(buffer, sizeof buffer), DWORD(REGISTRY_STORE_IN_USE));
    EXPECT_EQ(std::string(buffer), path);
    EXPECT_NE(capture.text().find("will not open"), std::string::npos) << capture.text();
    // A locked store is not an unreadable one: it stays where it is, byte for byte, and is not set
    // aside.
    EXPECT_TRUE(readFile(path) == before);

    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    // In exclusive locking mode the lock outlives the transaction, so it takes this close, not the
    // COMMIT, to free the file.
    sqlite3_close(holder);
    // Tried again at a write, once the pause between tries has passed.
    LONG status = ERROR_ACCESS_DENIED;
    // The loop tries every 50 milliseconds and ends at the first write that succeeds; the six
    // seconds only bound a failing run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(6);
    while (status != ERROR_SUCCESS && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        status = setText(HKEY_CURRENT_USER, "x", "1");
    }
    EXPECT_EQ(status, ERROR_SUCCESS);
    HKEY key = createKey(HKEY_CURRENT_USER, "Game");
    // The value from before the lock is still there, so the registry came back to the same store
    // and did not start a new one.
    EXPECT_EQ(getText(key, "Kept"), "old");
    RegCloseKey(key);
}

TEST(RegistryStoreTest, AFlushLeavesEveryWriteInTheStoreFileAlone) {
    TempFolder folder;
    const std::string path = folder.file("registry.sqlite");
    const std::string copy = folder.file("backup.sqlite");
    {
        StoreRedirect store(path);
        HKEY key = createKey(HKEY_CURRENT_USER, "Game\\Profile");
        ASSERT_EQ(setText(key, "Saved", "a game in progress"), ERROR_SUCCESS);
        // Flushed while the key and the store are still open: the copy taken below must be
        // complete without waiting for the store to close.
        EXPECT_EQ(RegFlushKey(key), ERROR_SUCCESS);
        RegCloseKey(key);
        // What a player does to keep a backup: the store file alone, the game still running.
        writeFile(copy, readFile(path));
        // An emptied log: nothing in it could be replayed onto a file renamed into its place.
        EXPECT_EQ(readFile(path + "-wal"), "");
    }
    // The copy opens under another name and no log was copied with it. The value can therefore
    // only come from the main file.
    StoreRedirect restored(copy);
    HKEY key = createKey(HKEY_CURRENT_USER, "Game\\Profile");
    EXPECT_EQ(getText(key, "Saved"), "a game in progress");
    RegCloseKey(key);
    // A number that was never given out as a key is refused, even by a call that writes nothing.
    EXPECT_EQ(RegFlushKey(reinterpret_cast<HKEY>(uintptr_t(0x7))), ERROR_INVALID_HANDLE);
}

TEST(RegistryStoreTest, InjectedFailureLastsAsLongAsItsScope) {
    TempFolder folder;
    StoreRedirect store(folder.file("registry.sqlite"));
    HKEY key = createKey(HKEY_CURRENT_USER, "Game");
    // Written before the failure starts, so that the end of the test can show that it came through
    // unharmed.
    ASSERT_EQ(setText(key, "Debug", "XK"), ERROR_SUCCESS);
    {
        // The failure lasts until the closing brace. In between, opening must fail with a status
        // and a line of debug text, not with a crash.
        registry_testing::StoreFailure failure;
        kernel_testing::DebugCapture capture;
        // Starts as success, so a createKey that never set it would fail the check below.
        LONG status = ERROR_SUCCESS;
        EXPECT_EQ(createKey(HKEY_CURRENT_USER, "Game", &status), nullptr);
        EXPECT_NE(status, ERROR_SUCCESS);
        EXPECT_NE(capture.text().find("will not open"), std::string::npos);
    }
    // The same call that has just failed succeeds once the scope has ended, and it finds the
    // earlier value.
    key = createKey(HKEY_CURRENT_USER, "Game");
    EXPECT_EQ(getText(key, "Debug"), "XK");
    RegCloseKey(key);
}

// The folder is declared before the store because the store's path comes from it. Members are
// destroyed in reverse, so the store is let go before its folder.
class RegistryTransactionTest : public ::testing::Test {
protected:
    TempFolder m_folder;
    StoreRedirect m_store{m_folder.file("registry.sqlite")};

    // What a reader outside the transaction sees of "Game\Saves".
    std::string outside(const char* name) {
        // Opens the key anew on each call, so the answer reflects the store at that moment. "<no
        // key>" means that the key itself is absent, "<missing>" that only the value is.
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, "Game\\Saves", 0, KEY_ALL_ACCESS, &key) !=
            ERROR_SUCCESS) {
            return "<no key>";
        }
        std::string text = getText(key, name);
        RegCloseKey(key);
        return text;
    }

    // Opens "Game\Saves" as part of the transaction, or creates it if it is not there. A failure
    // is recorded but does not stop the test, and the key comes back null; the caller closes it.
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
    // CreateTransaction reports failure with INVALID_HANDLE_VALUE, so a test for null would miss
    // it.
    ASSERT_NE(transaction, INVALID_HANDLE_VALUE);
    HKEY key = openWithin(transaction);
    ASSERT_EQ(setText(key, "0", "first"), ERROR_SUCCESS);
    // Created with the ordinary call below a transacted key, and yet part of the same transaction:
    // its value is to appear with the other at the commit.
    HKEY below = createKey(key, "Deeper");
    ASSERT_EQ(setText(below, "1", "second"), ERROR_SUCCESS);
    EXPECT_EQ(getText(key, "0"), "first"); // the transaction sees its own writes
    // Not just the value but the key made inside the transaction is invisible outside until the
    // commit.
    EXPECT_EQ(outside("0"), "<no key>");

    EXPECT_TRUE(CommitTransaction(transaction));
    EXPECT_EQ(outside("0"), "first");
    HKEY deeper = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Game\\Saves\\Deeper", 0, KEY_ALL_ACCESS, &deeper),
              ERROR_SUCCESS);
    EXPECT_EQ(getText(deeper, "1"), "second");
    // Its keys are done with once it has ended.
    EXPECT_EQ(setText(key, "0", "late"), ERROR_TRANSACTION_NOT_ACTIVE);
    // A transaction can be committed once only. Its handle still has to be closed, and that
    // succeeds.
    EXPECT_FALSE(CommitTransaction(transaction));
    EXPECT_TRUE(CloseHandle(transaction));
    for (HKEY open : {key, below, deeper}) {
        RegCloseKey(open);
    }
}

TEST_F(RegistryTransactionTest, RollbackOrClosingWithoutCommitDropsEveryWrite) {
    HKEY key = createKey(HKEY_CURRENT_USER, "Game\\Saves");
    ASSERT_EQ(setText(key, "0", "old"), ERROR_SUCCESS);
    // The first round rolls back explicitly; the second merely closes the handle, which must have
    // the same effect.
    for (bool rollBack : {true, false}) {
        HANDLE transaction = CreateTransaction(nullptr, nullptr, 0, 0, 0, 0, nullptr);
        HKEY within = openWithin(transaction);
        // The three writes replace a value, delete it and add another. Undoing them has to bring
        // "0" back as "old" and make "1" vanish.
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
    // A null transaction is an error and does not turn the call into an ordinary open.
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
        // The number is copied into the thread, because the loop goes on changing t. The constant
        // writes can be used inside without being captured.
        workers.emplace_back([t] {
            HKEY key = createKey(HKEY_CURRENT_USER, ("Threads\\" + std::to_string(t)).c_str());
            for (int i = 0; i < writes; ++i) {
                // Each value tells who wrote it: thread 2 stores 2005 in its sixth write. With 60
                // writes per thread the ranges cannot overlap, so a mix-up between threads shows
                // in the number.
                DWORD value = DWORD(t * 1000 + i);
                RegSetValueExA(key, std::to_string(i).c_str(), 0, REG_DWORD,
                               reinterpret_cast<const BYTE*>(&value), 4);
                // All threads create the same parent key and overwrite one value in it, so that
                // they truly contend. Which thread writes last is a matter of chance, so that
                // value is not checked afterwards.
                HKEY shared = createKey(HKEY_CURRENT_USER, "Threads");
                setText(shared, "last", std::to_string(t));
                RegCloseKey(shared);
            }
            RegCloseKey(key);
        });
    }
    // Reading starts only when all threads are done; then all 6 * 60 = 360 values must be there.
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
