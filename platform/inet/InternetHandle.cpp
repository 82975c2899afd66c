// The table of live internet handles.
#include "platform/inet/InternetHandle.h"

#include <map>
#include <mutex>

namespace {

// Recursive, so a thread that already holds an InternetHandleLock may call openInternetHandle or
// closeInternetHandle, which take it again.
std::recursive_mutex& tableMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

std::map<HINTERNET, std::unique_ptr<InternetHandle>>& table() {
    static std::map<HINTERNET, std::unique_ptr<InternetHandle>> handles;
    return handles;
}

} // namespace

InternetHandleLock::InternetHandleLock() {
    tableMutex().lock();
}

InternetHandleLock::~InternetHandleLock() {
    tableMutex().unlock();
}

HINTERNET openInternetHandle(std::unique_ptr<InternetHandle> handle) {
    InternetHandleLock lock;
    // Counted values, never reused, so a stale handle can never name a newer one.
    static uintptr_t counter = 0x1000;
    HINTERNET value = reinterpret_cast<HINTERNET>(counter += 0x10);
    table()[value] = std::move(handle);
    return value;
}

// The caller must hold an InternetHandleLock for as long as it uses the result, because the table
// owns the object and a close destroys it. An empty kinds list accepts any kind.
InternetHandle* findInternetHandleLocked(HINTERNET value, std::initializer_list<int> kinds) {
    auto found = table().find(value);
    if (found == table().end()) {
        return nullptr;
    }
    if (kinds.size() == 0) {
        return found->second.get();
    }
    for (int kind : kinds) {
        if (found->second->kind == kind) {
            return found->second.get();
        }
    }
    return nullptr;
}

// Needs no lock when given a copy, since it reads just the atomic flags of the handle and its
// parents.
bool isInternetHandleClosed(const InternetHandle& handle) {
    if (handle.closed->load()) {
        return true;
    }
    for (const InternetHandle::ClosedFlag& parent : handle.parentsClosed) {
        if (parent->load()) {
            return true;
        }
    }
    return false;
}

bool closeInternetHandle(HINTERNET value) {
    InternetHandleLock lock;
    auto found = table().find(value);
    if (found == table().end()) {
        return false;
    }
    // Set before the entry is destroyed, so that a running transfer or an open child holding this
    // flag sees the close. Children keep their own table entries and must be closed separately.
    found->second->closed->store(true);
    table().erase(found);
    return true;
}
