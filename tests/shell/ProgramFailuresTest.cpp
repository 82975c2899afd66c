// The program on a broken machine, run as a person starts it: no display at all; a settings store
// that is damaged, another program's, read-only, in a folder that cannot be written, or locked by
// another program; and a signal to end. It says what it must, keeps every byte of the player's,
// and ends as closing its window ends it.
#include "platform/registry/registry_testing.h"
#include "sprite/User.h"
#include "tests/shell/RunningProgram.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

namespace {

using test_support::RunningProgram;

const char kLoaded[] = "Hiding Frame, showing Canvas";
const int kNobody = 65534;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class ProgramFailures : public ::testing::Test {
protected:
    void SetUp() override {
        program = FENNIMOOR_BINARY_DIR "/bin/fennimoor";
        if (!std::filesystem::exists(program))
            GTEST_SKIP() << "the program is not built";
        ASSERT_FALSE(folder.path().empty());
        for (const char* sub : {"config/fennimoor", "runtime", "home"})
            std::filesystem::create_directories(folder.file(sub));
        chmod(folder.file("runtime").c_str(), 0700);
        store = folder.file("config/fennimoor/registry.sqlite");
    }
    // The program and its archive copied into the test's folder, which every user may enter: the
    // build's own folder may be closed to the user some rows run the game as.
    void runFromCopy() {
        const std::string bin = folder.file("bin");
        std::filesystem::create_directories(bin);
        for (const char* file : {"fennimoor", "Fennimoor.bin"})
            std::filesystem::copy_file(std::string(FENNIMOOR_BINARY_DIR "/bin/") + file,
                                       bin + "/" + file,
                                       std::filesystem::copy_options::overwrite_existing);
        chmod(folder.path().c_str(), 0755);
        chmod(bin.c_str(), 0755);
        program = bin + "/fennimoor";
    }
    // The environment the tests give the game, with its debug output on.
    std::vector<std::string> environment() const {
        return {"XDG_CONFIG_HOME=" + folder.file("config"),
                "XDG_RUNTIME_DIR=" + folder.file("runtime"),
                "HOME=" + folder.file("home"),
                "SDL_VIDEODRIVER=offscreen",
                "SDL_AUDIODRIVER=dummy",
                "LIBGL_ALWAYS_SOFTWARE=1",
                "FENNIMOOR_DEBUG=1",
                "-FENNIMOOR_REGISTRY",
                "LSAN_OPTIONS=detect_leaks=0"};
    }
    // The store's contents as the game leaves them: one setting and a few hundred more values.
    std::string playedStore() {
        RunningProgram game(program, {}, environment());
        EXPECT_TRUE(game.waitFor(kLoaded, 60)) << game.output();
        game.signal(SIGTERM);
        EXPECT_EQ(game.wait(30), 0) << game.output();
        // An orderly end leaves every write in the store file itself, none in its log.
        EXPECT_EQ(readFile(store + "-wal"), "");
        sqlite3* database = nullptr;
        sqlite3_open(store.c_str(), &database);
        sqlite3_exec(database, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        sqlite3_close(database);
        const std::string bytes = readFile(store);
        std::filesystem::remove(store);
        std::filesystem::remove(store + "-wal");
        std::filesystem::remove(store + "-shm");
        return bytes;
    }
    // NORMALEXIT as the store holds it, or -1.
    int normalExit() {
        sqlite3* database = nullptr;
        int value = -1;
        if (sqlite3_open_v2(store.c_str(), &database, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* query = nullptr;
            sqlite3_prepare_v2(database,
                               "SELECT data FROM vals WHERE name = 'NORMALEXIT' COLLATE NOCASE", -1,
                               &query, nullptr);
            if (query != nullptr && sqlite3_step(query) == SQLITE_ROW &&
                sqlite3_column_bytes(query, 0) == 4)
                std::memcpy(&value, sqlite3_column_blob(query, 0), 4);
            sqlite3_finalize(query);
        }
        sqlite3_close(database);
        return value;
    }

    test_support::TempFolder folder{"fennimoor-failures"};
    std::string program;
    std::string store;
};

TEST_F(ProgramFailures, NoDisplaySaysWhatWasTriedOnOneLineAndEndsWithCodeOne) {
    RunningProgram game(program, {},
                        {"-DISPLAY", "-WAYLAND_DISPLAY", "-SDL_VIDEODRIVER", "-FENNIMOOR_DEBUG",
                         "XDG_CONFIG_HOME=" + folder.file("config"),
                         "XDG_RUNTIME_DIR=" + folder.file("runtime")});
    ASSERT_TRUE(game.started());
    EXPECT_EQ(game.wait(10), 1) << game.output();
    EXPECT_LT(game.secondsSinceStart(), 3.0);
    EXPECT_EQ(game.output().rfind("No display: tried x11 (DISPLAY is not set)", 0), size_t(0))
        << game.output();
    EXPECT_EQ(game.output().find('\n'), game.output().size() - 1) << "one line: " << game.output();
    EXPECT_FALSE(std::filesystem::exists(store)) << "the settings were opened";
}

// Each row: the store as the program finds it, and what it must say. Every time it starts, ends
// on SIGTERM as its close box ends it, and leaves the store's bytes as they were.
TEST_F(ProgramFailures, AStoreThatCannotBeUsedKeepsItsBytesAndTheGameSaysWhatItMust) {
    runFromCopy();
    const std::string played = playedStore();
    ASSERT_GT(played.size(), size_t(4096));
    std::string anotherLayout = played;
    anotherLayout[63] = 9;
    enum Fault { NONE, READ_ONLY_FILE, READ_ONLY_FOLDER, LOCKED };
    const char* const unreadable =
        "Your earlier settings, statistics and saved games could not be read";
    const struct {
        const char* what;
        std::string bytes; // empty: no store file
        const char* says;  // in the box or on the debug output
        bool setAside;     // the old bytes are kept under another name
        Fault fault;
    } cases[] = {
        {"garbage", std::string(20000, 'G'), unreadable, true, NONE},
        {"truncated", played.substr(0, played.size() / 2), unreadable, true, NONE},
        {"another schema", anotherLayout, unreadable, true, NONE},
        {"read-only file", played, "opens for reading only", false, READ_ONLY_FILE},
        {"unwritable folder", "", "will not open", false, READ_ONLY_FOLDER},
        {"locked by another connection", played,
         "another program is using the file that holds them", false, LOCKED},
    };
    // As root nothing is read-only: the game runs as another user for those rows, owning every
    // folder it uses but the store's file or folder.
    const bool root = geteuid() == 0;
    const uid_t player = root ? kNobody : getuid();
    const gid_t group = root ? kNobody : getgid();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string storeFolder = folder.file("config/fennimoor");
        std::filesystem::remove_all(storeFolder);
        std::filesystem::create_directories(storeFolder);
        if (!c.bytes.empty())
            writeFile(store, c.bytes);
        const bool readOnly = c.fault == READ_ONLY_FILE || c.fault == READ_ONLY_FOLDER;
        if (readOnly) {
            for (const char* owned : {"runtime", "home", "config", "config/fennimoor"}) {
                EXPECT_EQ(chown(folder.file(owned).c_str(), player, group), 0);
            }
            if (c.fault == READ_ONLY_FILE) {
                EXPECT_EQ(chown(store.c_str(), getuid(), getgid()), 0);
            }
            chmod(store.c_str(), 0444);
            chmod(storeFolder.c_str(), c.fault == READ_ONLY_FOLDER ? 0555 : 0755);
            if (c.fault == READ_ONLY_FOLDER && root) {
                EXPECT_EQ(chown(storeFolder.c_str(), 0, 0), 0);
            }
        }
        sqlite3* holder = nullptr;
        if (c.fault == LOCKED) {
            ASSERT_EQ(sqlite3_open(store.c_str(), &holder), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
        }
        {
            RunningProgram game(program, {}, environment(), readOnly && root ? kNobody : -1);
            ASSERT_TRUE(game.waitFor(kLoaded, 60)) << game.output();
            // A box is told by the window's thread while the loader's works, and may take long
            // to be shown (or fail to show): it can come after the load has finished.
            EXPECT_TRUE(game.waitFor(c.says, 60)) << game.output();
            game.signal(SIGTERM);
            EXPECT_EQ(game.wait(30), 0) << game.output();
            if (c.setAside) {
                const size_t at = game.output().find("It is kept, unchanged, as\n    ");
                ASSERT_NE(at, std::string::npos) << game.output();
                const size_t from = at + std::strlen("It is kept, unchanged, as\n    ");
                const std::string aside =
                    game.output().substr(from, game.output().find('\n', from) - from);
                EXPECT_EQ(aside.rfind(store + ".unreadable-", 0), size_t(0)) << aside;
                EXPECT_TRUE(readFile(aside) == c.bytes) << "the old store was changed";
                EXPECT_EQ(normalExit(), 1) << "the new store has the orderly exit";
            } else if (!c.bytes.empty()) {
                EXPECT_TRUE(readFile(store) == c.bytes) << "the store was changed";
            }
            if (readOnly) {
                EXPECT_NE(game.output().find("could not be written to the store; it is held"),
                          std::string::npos)
                    << game.output();
            }
        }
        if (holder != nullptr) {
            sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(holder);
        }
        chmod(storeFolder.c_str(), 0755);
    }
}

// A signal to end that comes while the window is being made, before anything is loaded, ends the
// game as its close box would: code 0, the orderly exit written, the settings whole in their file.
TEST_F(ProgramFailures, ASignalWhileTheGameStartsEndsItInOrder) {
    RunningProgram game(program, {}, environment());
    // The first line comes from the window's making; the loader starts after it.
    ASSERT_TRUE(game.waitFor("WM_SIZE", 60)) << game.output();
    game.signal(SIGTERM);
    EXPECT_EQ(game.wait(30), 0) << game.output();
    EXPECT_EQ(normalExit(), 1);
    EXPECT_EQ(readFile(store + "-wal"), "");
}

// The position a Klondike demonstration shows, asked with "state" (its lines up to "end").
std::string askPosition(RunningProgram& game) {
    const size_t from = game.output().size();
    game.say("state");
    if (!game.waitFor("\nend\n", 10, from))
        return "<no answer>";
    // Debug lines and earlier answers may come before it.
    const size_t start = game.output().find("canvas ", from);
    return game.output().substr(start, game.output().find("\nend\n", start) - start);
}

// A game in progress when SIGTERM comes is saved as a close saves it, the orderly exit is
// written, and the next start puts back the very same position.
TEST_F(ProgramFailures, AGameEndedBySigtermResumesTheSamePositionOnTheNextStart) {
    const std::string demo = FENNIMOOR_BINARY_DIR "/bin/klondike_demo";
    if (!std::filesystem::exists(demo))
        GTEST_SKIP() << "the Klondike demonstration is not built";
    {
        // A player of their own: the default "Player" keeps no saved games.
        registry_testing::StoreRedirect redirect(store);
        sprite::User* settings = new sprite::User();
        settings->open(lang::String("Fennimoor"));
        settings->setString(lang::String("LASTPROFILE"), lang::String("Ann"));
        settings->release();
    }
    std::string before;
    {
        RunningProgram first(demo, {"30"}, environment());
        ASSERT_TRUE(first.waitFor("phase: dealt", 60)) << first.output();
        const std::string dealt = askPosition(first);
        // The stock turned once: a move of the player's, not the deal.
        size_t from = first.output().size();
        first.say("point 0 -1");
        ASSERT_TRUE(first.waitFor("point ", 10, from));
        int x = 0, y = 0;
        std::sscanf(first.output().c_str() + first.output().find("point ", from), "point %d %d", &x,
                    &y);
        first.say("click " + std::to_string(x) + " " + std::to_string(y));
        for (int tries = 0; tries < 100 && (before.empty() || before == dealt); ++tries) {
            usleep(50 * 1000);
            before = askPosition(first);
        }
        ASSERT_NE(before, dealt) << "the click turned no card";
        first.signal(SIGTERM);
        EXPECT_EQ(first.wait(30), 0) << first.output();
        EXPECT_LT(first.secondsSinceStart(), 60.0);
    }
    EXPECT_EQ(normalExit(), 1);
    RunningProgram second(demo, {"resume"}, environment());
    ASSERT_TRUE(second.waitFor("phase: resumed", 60)) << second.output();
    EXPECT_EQ(askPosition(second), before);
    second.signal(SIGTERM);
    EXPECT_EQ(second.wait(30), 0) << second.output();
}

} // namespace
