// The registry's store file, its shared connection and the table of open key handles, with the
// scoped redirection and failure that tests inject.
#include "platform/registry/Store.h"

#include "platform/registry/registry_testing.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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

struct StoreState {
    std::mutex mutex;
    std::vector<std::string> redirects; // innermost last
    int failures = 0;
    bool opened = false; // the shared connection was tried since the last change
    bool reported = false;
    std::shared_ptr<Connection> shared;
    std::map<uintptr_t, KeyRecord> handles;
    uintptr_t nextHandle = 0x1000;
};

StoreState& state() {
    // Never destroyed: exit functions may still close keys.
    static StoreState* instance = new StoreState();
    return *instance;
}

std::string currentPathLocked(StoreState& s) {
    return s.redirects.empty() || s.redirects.back().empty() ? defaultPath() : s.redirects.back();
}

std::shared_ptr<Connection> openLocked(StoreState& s) {
    const std::string path = currentPathLocked(s);
    std::string whyNot = "a test makes it fail";
    std::shared_ptr<Connection> connection;
    if (s.failures == 0) {
        prepareFolder(path);
        connection = Connection::open(path, whyNot);
    }
    if (connection == nullptr && !s.reported) {
        s.reported = true;
        OutputDebugStringA(("Registry: the store " + path + " will not open (" + whyNot +
                            "); settings keep their defaults and are not saved\n")
                               .c_str());
    }
    return connection;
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
    return dropped;
}

} // namespace

std::shared_ptr<Connection> sharedConnection() {
    StoreState& s = state();
    std::lock_guard<std::mutex> hold(s.mutex);
    if (!s.opened) {
        s.opened = true;
        s.shared = openLocked(s);
    }
    return s.shared;
}

std::shared_ptr<Connection> newConnection() {
    StoreState& s = state();
    std::lock_guard<std::mutex> hold(s.mutex);
    return openLocked(s);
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
