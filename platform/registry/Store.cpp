// The registry's store file, its shared connection and the table of open key handles, with the
// scoped redirection and failure that tests inject.
#include "platform/registry/Store.h"

#include "platform/registry/registry_testing.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <vector>

namespace registry_detail {

namespace {

std::string defaultPath() {
    if (const char* path = std::getenv("FENNIMOOR_REGISTRY"); path != nullptr && *path != 0) {
        return path;
    }
    std::string base;
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base-directory rules ask.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || *home == 0) {
            const passwd* user = getpwuid(getuid());
            home = user != nullptr ? user->pw_dir : "";
        }
        base = std::string(home) + "/.config";
    }
    return base + "/fennimoor/registry.sqlite";
}

// Makes the folders above the file that are missing, readable by the user alone, and the file
// itself the same way when it does not exist (SQLite's journal files take its permissions).
void prepareFolder(const std::string& path) {
    if (path.empty() || path == ":memory:") {
        return;
    }
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        mkdir(path.substr(0, slash).c_str(), 0700);
    }
    int file = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (file >= 0) {
        close(file);
    }
}

// Moves from to to unless to exists already: nothing is ever overwritten.
bool moveWithoutReplacing(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // A file system without the flag: a second name, then the first one dropped.
    if (link(from.c_str(), to.c_str()) != 0) {
        return false;
    }
    unlink(from.c_str());
    return true;
}

// Keeps a file that is not a store of ours under a new name beside it, with the date and time
// (and a number when that name is taken), together with SQLite's companion files. The new name,
// or empty when it could not be moved.
std::string setAside(const std::string& path) {
    char stamp[32] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
    for (int attempt = 1; attempt < 100; ++attempt) {
        std::string aside = path + ".unreadable-" + stamp;
        if (attempt > 1) {
            aside += "-" + std::to_string(attempt);
        }
        if (moveWithoutReplacing(path, aside)) {
            for (const char* companion : {"-wal", "-shm", "-journal"}) {
                moveWithoutReplacing(path + companion, aside + companion);
            }
            return aside;
        }
        if (errno != EEXIST) {
            return std::string();
        }
    }
    return std::string();
}

struct StoreState {
    std::mutex mutex;
    std::vector<std::string> redirects; // innermost last
    int failures = 0;
    bool opened = false; // the shared connection was tried since the last change
    bool reported = false;
    // Why the shared connection is missing or read-only; a write tries again now and then.
    OpenFailure openFailure = OpenFailure::None;
    std::chrono::steady_clock::time_point lastTry;
    // What the user should hear of: set aside or in use, and the file concerned.
    DWORD noticeKind = 0;
    std::string noticePath;
    std::shared_ptr<Connection> shared;
    std::map<uintptr_t, KeyRecord> handles;
    uintptr_t nextHandle = 0x1000;
};

// A store that could not be written is tried again at a write, but not more often than this:
// each try may wait out another connection's lock.
const auto kRetryPause = std::chrono::seconds(2);

StoreState& state() {
    // Never destroyed: exit functions may still close keys.
    static StoreState* instance = new StoreState();
    return *instance;
}

std::string currentPathLocked(StoreState& s) {
    return s.redirects.empty() || s.redirects.back().empty() ? defaultPath() : s.redirects.back();
}

// Opens a connection to the store, keeping aside a file that is not ours. failure tells why the
// connection is missing, or Unwritable for one that can only read.
std::shared_ptr<Connection> openLocked(StoreState& s, OpenFailure& failure) {
    const std::string path = currentPathLocked(s);
    std::string whyNot = "a test makes it fail";
    failure = OpenFailure::Unwritable;
    std::shared_ptr<Connection> connection;
    s.lastTry = std::chrono::steady_clock::now();
    if (s.failures == 0) {
        prepareFolder(path);
        connection = Connection::open(path, whyNot, failure);
    }
    if (connection == nullptr && failure == OpenFailure::NotOurs) {
        // The player's settings may still be in there for someone who can read them: the file
        // is kept whole under another name, and the game goes on with a new store.
        const std::string aside = setAside(path);
        if (!aside.empty()) {
            OutputDebugStringA(("Registry: the store " + path + " could not be read (" + whyNot +
                                "); it is kept as " + aside + " and a new one is made\n")
                                   .c_str());
            s.noticeKind = REGISTRY_STORE_SET_ASIDE;
            s.noticePath = aside;
            prepareFolder(path);
            connection = Connection::open(path, whyNot, failure);
        } else {
            whyNot += "; it could not be moved aside: " + std::string(std::strerror(errno));
        }
    }
    if (connection == nullptr && failure == OpenFailure::Busy && s.noticeKind == 0) {
        s.noticeKind = REGISTRY_STORE_IN_USE;
        s.noticePath = path;
    }
    if (connection != nullptr && s.noticeKind == REGISTRY_STORE_IN_USE) {
        s.noticeKind = 0; // it came free before anyone had to be told
    }
    if (connection != nullptr && connection->readOnly()) {
        failure = OpenFailure::Unwritable;
        whyNot = "the file cannot be written";
    }
    if (failure != OpenFailure::None && !s.reported) {
        s.reported = true;
        OutputDebugStringA(
            ("Registry: the store " + path +
             (connection == nullptr ? " will not open (" : " opens for reading only (") + whyNot +
             "); what cannot be written now is tried again at a later write\n")
                .c_str());
    }
    return connection;
}

// Opens the shared connection, noting why it is missing or read-only.
void openSharedLocked(StoreState& s) {
    OpenFailure failure = OpenFailure::None;
    std::shared_ptr<Connection> connection = openLocked(s, failure);
    if (connection != nullptr || s.shared == nullptr) {
        s.shared = connection;
    }
    s.openFailure = connection != nullptr && failure == OpenFailure::None ? OpenFailure::None
                    : failure != OpenFailure::None                        ? failure
                                                                          : OpenFailure::Unwritable;
}

// What a reset takes away; destroyed once the store's lock is no longer held, since dropping the
// last key of a transaction rolls it back, which takes the transaction's own lock.
struct Dropped {
    std::shared_ptr<Connection> shared;
    std::map<uintptr_t, KeyRecord> handles;
};

// Drops the shared connection and every handle: the store changes under them.
Dropped resetLocked(StoreState& s) {
    Dropped dropped{std::move(s.shared), std::move(s.handles)};
    s.shared.reset();
    s.handles.clear();
    s.opened = false;
    s.reported = false;
    s.openFailure = OpenFailure::None;
    s.noticeKind = 0;
    return dropped;
}

} // namespace

std::shared_ptr<Connection> sharedConnection(bool forWrite) {
    StoreState& s = state();
    std::lock_guard<std::mutex> hold(s.mutex);
    if (!s.opened) {
        s.opened = true;
        openSharedLocked(s);
    } else if (forWrite && s.openFailure != OpenFailure::None &&
               std::chrono::steady_clock::now() - s.lastTry >= kRetryPause) {
        // Locked, read-only or not there when last tried: it may have come free since.
        openSharedLocked(s);
    }
    return s.shared;
}

std::shared_ptr<Connection> sharedConnectionIfOpen() {
    StoreState& s = state();
    std::lock_guard<std::mutex> hold(s.mutex);
    return s.shared;
}

DWORD takeNotice(std::string& path) {
    StoreState& s = state();
    std::lock_guard<std::mutex> hold(s.mutex);
    const DWORD kind = s.noticeKind;
    path = s.noticePath;
    s.noticeKind = 0;
    return kind;
}

std::shared_ptr<Connection> newConnection() {
    StoreState& s = state();
    std::lock_guard<std::mutex> hold(s.mutex);
    OpenFailure failure = OpenFailure::None;
    std::shared_ptr<Connection> connection = openLocked(s, failure);
    return failure == OpenFailure::None ? connection : nullptr;
}

HKEY openHandle(const KeyRecord& record) {
    StoreState& s = state();
    std::lock_guard<std::mutex> hold(s.mutex);
    uintptr_t handle = s.nextHandle;
    s.nextHandle += 0x10;
    s.handles[handle] = record;
    return reinterpret_cast<HKEY>(handle);
}

bool findHandle(HKEY handle, KeyRecord& record) {
    if (handle == HKEY_CURRENT_USER) {
        record = KeyRecord();
        return true;
    }
    StoreState& s = state();
    std::lock_guard<std::mutex> hold(s.mutex);
    auto found = s.handles.find(reinterpret_cast<uintptr_t>(handle));
    if (found == s.handles.end()) {
        return false;
    }
    record = found->second;
    return true;
}

bool closeHandle(HKEY handle) {
    if (handle == HKEY_CURRENT_USER) {
        return true;
    }
    KeyRecord closed; // destroyed after the lock is let go (see Dropped)
    StoreState& s = state();
    std::lock_guard<std::mutex> hold(s.mutex);
    auto found = s.handles.find(reinterpret_cast<uintptr_t>(handle));
    if (found == s.handles.end()) {
        return false;
    }
    closed = std::move(found->second);
    s.handles.erase(found);
    return true;
}

} // namespace registry_detail

namespace registry_testing {

using registry_detail::resetLocked;
using registry_detail::state;

StoreRedirect::StoreRedirect(const std::string& path) {
    registry_detail::Dropped dropped;
    std::lock_guard<std::mutex> hold(state().mutex);
    state().redirects.push_back(path);
    dropped = resetLocked(state());
}

StoreRedirect::~StoreRedirect() {
    registry_detail::Dropped dropped;
    std::lock_guard<std::mutex> hold(state().mutex);
    state().redirects.pop_back();
    dropped = resetLocked(state());
}

StoreFailure::StoreFailure() {
    registry_detail::Dropped dropped;
    std::lock_guard<std::mutex> hold(state().mutex);
    ++state().failures;
    dropped = resetLocked(state());
}

StoreFailure::~StoreFailure() {
    registry_detail::Dropped dropped;
    std::lock_guard<std::mutex> hold(state().mutex);
    --state().failures;
    dropped = resetLocked(state());
}

} // namespace registry_testing
