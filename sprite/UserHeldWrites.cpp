// The settings store's held writes: carried out on the registry, kept in order while the store
// refuses them, and tried again at later writes.
#include "sprite/UserHeldWrites.h"

#include "platform/registry/registry.h"

#include <chrono>
#include <mutex>

namespace sprite {

namespace {

// Applies changes to the registry and queues those it refuses, in one process-wide list guarded by
// a mutex. A new change goes straight to the store while the list is empty; otherwise it joins the
// end, so changes land in the order they were made. Later writes replay the list from the front
// once a pause has passed, and flush replays it without waiting. Until then find and keysBelow let
// readers see the settings as if the held changes were already through.
const int kPieceSize = 4096;
const DWORD kKeyNameRoom = 1024;
// Changes made within two seconds of the last attempt are just queued, so a burst of settings does
// not run into a refusing store once per value.
const auto kRetryPause = std::chrono::seconds(2);

// The writes are kept oldest first. The two flags limit the messages about held and lost changes
// to one each until forget resets them.
struct HeldState {
    std::recursive_mutex mutex;
    std::vector<StoreWrite> writes;
    std::chrono::steady_clock::time_point lastTry;
    bool reported = false;
    bool lostReported = false;
};

HeldState& held() {
    static HeldState* state = new HeldState(); // never destroyed: exit still writes credits
    return *state;
}

// Registry names compare with their case folded, as the store compares them.
std::string folded(const std::string& text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(reinterpret_cast<ULONG_PTR>(
            CharUpperA(reinterpret_cast<LPSTR>(ULONG_PTR(static_cast<unsigned char>(c))))));
    return out;
}

// Asking for a backslash right after the key keeps "A\Bobby" from counting as below "A\Bob". A key
// is not below itself.
bool startsWithKey(const std::string& path, const std::string& key) {
    return path.size() > key.size() && path[key.size()] == '\\' &&
           folded(path.substr(0, key.size())) == folded(key);
}

// "A\B\C" gives the key "A\B" and the name "C". Without a backslash the key is empty, which opens
// the base key itself.
void splitLast(const std::string& path, std::string& key, std::string& name) {
    const size_t slash = path.rfind('\\');
    key = slash == std::string::npos ? std::string() : path.substr(0, slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// RegDeleteKeyA refuses a key that still has sub-keys, so the children go first. A key that is
// already missing counts as deleted.
bool deleteTree(HKEY parent, const std::string& name) {
    HKEY sub = nullptr;
    LONG status = RegOpenKeyExA(parent, name.c_str(), 0, KEY_ALL_ACCESS, &sub);
    if (status == ERROR_FILE_NOT_FOUND)
        return true;
    if (status != ERROR_SUCCESS)
        return false;
    // The names are collected before the first deletion, because deleting during the enumeration
    // would shift the indexes and skip keys.
    std::vector<std::string> children;
    for (DWORD index = 0;; ++index) {
        char child[kKeyNameRoom];
        DWORD size = kKeyNameRoom;
        status = RegEnumKeyExA(sub, index, child, &size, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_MORE_DATA)
            continue;
        if (status != ERROR_SUCCESS)
            break;
        children.emplace_back(child);
    }
    bool ok = status == ERROR_NO_MORE_ITEMS;
    for (const std::string& child : children)
        ok = deleteTree(sub, child) && ok;
    RegCloseKey(sub);
    return RegDeleteKeyA(parent, name.c_str()) == ERROR_SUCCESS && ok;
}

// Both under one transaction: a key is gone whole or not at all, and a reader sees the old
// pieces or the new ones, never a mix.
bool inTransaction(HKEY base, const std::string& path, const StoreWrite& write) {
    HANDLE transaction = CreateTransaction(nullptr, nullptr, 0, 0, 0, 0, nullptr);
    if (transaction == INVALID_HANDLE_VALUE)
        return false;
    bool done = false;
    if (write.kind == StoreWrite::RemoveKey) {
        std::string parentPath, name;
        splitLast(path, parentPath, name);
        HKEY parent = nullptr;
        const LONG status = RegOpenKeyTransactedA(base, parentPath.c_str(), 0, KEY_ALL_ACCESS,
                                                  &parent, transaction, nullptr);
        // With the parent missing there is nothing to delete, so the removal counts as done.
        done = status == ERROR_FILE_NOT_FOUND;
        if (status == ERROR_SUCCESS) {
            done = deleteTree(parent, name);
            RegCloseKey(parent);
        }
    } else {
        HKEY pieces = nullptr;
        if (RegCreateKeyTransactedA(base, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                    KEY_ALL_ACCESS, nullptr, &pieces, nullptr, transaction,
                                    nullptr) == ERROR_SUCCESS) {
            const int length = static_cast<int>(write.data.size());
            // Rounds up: 10000 bytes give 14095 / 4096 = 3 pieces, the last of 1808 bytes, and
            // exactly 4096 bytes give 1. Empty data gives 0, so the loop below deletes from "0"
            // on.
            const int count = (length + kPieceSize - 1) / kPieceSize;
            done = true;
            for (int i = 0; i < count && done; ++i) {
                const int from = i * kPieceSize;
                const int size = length - from < kPieceSize ? length - from : kPieceSize;
                done = RegSetValueExA(pieces, std::to_string(i).c_str(), 0, REG_BINARY,
                                      reinterpret_cast<const BYTE*>(write.data.data()) + from,
                                      static_cast<DWORD>(size)) == ERROR_SUCCESS;
            }
            // Pieces of an older, longer value would otherwise be read back behind the new ones.
            for (int i = count; done; ++i) {
                // Stops at the first missing number, which is enough because pieces are numbered
                // without gaps.
                const LONG status = RegDeleteValueA(pieces, std::to_string(i).c_str());
                if (status == ERROR_FILE_NOT_FOUND)
                    break;
                done = status == ERROR_SUCCESS;
            }
            RegCloseKey(pieces);
        }
    }
    // Closing the handle of an uncommitted transaction rolls it back, so a failed step leaves the
    // previous pieces in place.
    done = done && CommitTransaction(transaction);
    CloseHandle(transaction);
    return done;
}

} // namespace

// Uses path relative to base and ignores write.path, so the same record can be tried from an open
// key or from HKEY_CURRENT_USER. True means the store is now as the write wants it, also when
// there was nothing to remove.
bool applyStoreWrite(HKEY base, const std::string& path, const StoreWrite& write) {
    if (write.kind == StoreWrite::RemoveKey || write.kind == StoreWrite::Pieces)
        return inTransaction(base, path, write);
    if (write.kind == StoreWrite::Remove) {
        StoreWrite value = write;
        value.kind = StoreWrite::RemoveValue;
        std::string keyPath, name;
        splitLast(path, keyPath, name);
        HKEY key = nullptr;
        LONG status = RegOpenKeyExA(base, keyPath.c_str(), 0, KEY_ALL_ACCESS, &key);
        if (status == ERROR_SUCCESS) {
            status = RegDeleteValueA(key, name.c_str());
            RegCloseKey(key);
        }
        if (status == ERROR_SUCCESS)
            return true;
        // The key of that name is tried when the value is known to be absent. After any other
        // error the value may still exist, so the whole removal is reported as refused.
        if (status != ERROR_FILE_NOT_FOUND)
            return false;
        value.kind = StoreWrite::RemoveKey;
        return inTransaction(base, path, value);
    }
    std::string keyPath, name;
    splitLast(path, keyPath, name);
    HKEY key = nullptr;
    // Storing a value makes the missing keys on its path. A removal merely opens them, and a
    // missing key means the value is gone already.
    LONG status = write.kind == StoreWrite::Value
                      ? RegCreateKeyExA(base, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                        KEY_ALL_ACCESS, nullptr, &key, nullptr)
                      : RegOpenKeyExA(base, keyPath.c_str(), 0, KEY_ALL_ACCESS, &key);
    if (status != ERROR_SUCCESS)
        return write.kind == StoreWrite::RemoveValue && status == ERROR_FILE_NOT_FOUND;
    if (write.kind == StoreWrite::Value) {
        status = RegSetValueExA(key, name.c_str(), 0, write.type,
                                reinterpret_cast<const BYTE*>(write.data.data()),
                                static_cast<DWORD>(write.data.size()));
    } else {
        status = RegDeleteValueA(key, name.c_str());
        if (status == ERROR_FILE_NOT_FOUND)
            status = ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

HeldWrites& HeldWrites::instance() {
    static HeldWrites* list = new HeldWrites();
    return *list;
}

// The caller holds the mutex. The replay stops at the first refusal, because a later write may
// build on an earlier one, such as a value set in a profile after that profile was removed. What
// got through is cut from the front, and the rest keeps its order.
bool HeldWrites::replayLocked() {
    HeldState& s = held();
    s.lastTry = std::chrono::steady_clock::now();
    size_t done = 0;
    while (done < s.writes.size() &&
           applyStoreWrite(HKEY_CURRENT_USER, s.writes[done].path, s.writes[done]))
        ++done;
    s.writes.erase(s.writes.begin(), s.writes.begin() + static_cast<long>(done));
    if (done > 0 && s.writes.empty())
        OutputDebugStringA("Settings: the changes held back are written to the store now\n");
    return s.writes.empty();
}

void HeldWrites::write(const StoreWrite& write, HKEY base, const std::string& relative) {
    HeldState& s = held();
    std::lock_guard<std::recursive_mutex> hold(s.mutex);
    if (!s.writes.empty() && std::chrono::steady_clock::now() - s.lastTry >= kRetryPause)
        replayLocked();
    // While anything is held, a new write is not tried on its own: an older held write to the same
    // name would be replayed after it and bring the old value back.
    if (s.writes.empty()) {
        // The path from the top as well: a key opened before the store changed under it (a
        // store set aside or reopened) no longer reaches it.
        if (applyStoreWrite(base, relative, write) ||
            (base != HKEY_CURRENT_USER && applyStoreWrite(HKEY_CURRENT_USER, write.path, write)))
            return;
        // The pause before the next attempt counts from this refusal.
        s.lastTry = std::chrono::steady_clock::now();
    }
    s.writes.push_back(write);
    if (!s.reported) {
        s.reported = true;
        OutputDebugStringA(("Settings: \"" + write.path +
                            "\" could not be written to the store; it is held, with every "
                            "later change, and written again at a later change (not repeated)\n")
                               .c_str());
    }
}

// Tries again regardless of the pause, whatever last says; last merely allows the message about
// what remains. Writes that fail again stay in the list.
void HeldWrites::flush(bool last) {
    HeldState& s = held();
    std::lock_guard<std::recursive_mutex> hold(s.mutex);
    if (s.writes.empty() || replayLocked() || !last || s.lostReported)
        return;
    s.lostReported = true;
    OutputDebugStringA(("Settings: " + std::to_string(s.writes.size()) +
                        " changes could not be written to the store, the first to \"" +
                        s.writes.front().path + "\"\n")
                           .c_str());
}

// Searches from the newest write back, so the latest one that touches the path decides. Unknown
// sends the reader on to the store, while Removed tells it not to look there.
HeldAnswer HeldWrites::find(const std::string& path, DWORD& type, std::string& data) {
    HeldState& s = held();
    std::lock_guard<std::recursive_mutex> hold(s.mutex);
    const std::string wanted = folded(path);
    for (auto it = s.writes.rbegin(); it != s.writes.rend(); ++it) {
        const StoreWrite& write = *it;
        switch (write.kind) {
        case StoreWrite::Value:
        case StoreWrite::RemoveValue:
            if (folded(write.path) != wanted)
                continue;
            if (write.kind == StoreWrite::RemoveValue)
                return HeldAnswer::Removed;
            type = write.type;
            data = write.data;
            return HeldAnswer::Held;
        case StoreWrite::RemoveKey:
        case StoreWrite::Remove:
            // A removal whose value may have been a key: both are gone as far as anyone reads.
            if (startsWithKey(path, write.path) ||
                (write.kind == StoreWrite::Remove && folded(write.path) == wanted))
                return HeldAnswer::Removed;
            continue;
        case StoreWrite::Pieces: {
            if (!startsWithKey(path, write.path))
                continue;
            const std::string piece = path.substr(write.path.size() + 1);
            // Piece names are plain numbers without leading zeros, as std::to_string makes them.
            // Six digits at most keep the offset within 32 bits: 999999 * 4096 is 4095995904.
            if (piece.empty() || piece.size() > 6 ||
                piece.find_first_not_of("0123456789") != std::string::npos ||
                (piece.size() > 1 && piece[0] == '0'))
                return HeldAnswer::Removed;
            const size_t from = std::stoul(piece) * kPieceSize;
            // With 10000 bytes held, piece 2 starts at 8192 and gives the last 1808 bytes. Piece 3
            // would start at 12288 and is reported as removed, which ends the reader's loop even
            // if the store still has an older piece of that number.
            if (from >= write.data.size())
                return HeldAnswer::Removed;
            type = REG_BINARY;
            data = write.data.substr(from, kPieceSize);
            return HeldAnswer::Held;
        }
        }
    }
    return HeldAnswer::Unknown;
}

// Lists the direct sub-keys that held writes affect, true for made and false for removed. The
// order is that of the writes and a name may occur more than once, so the caller has to apply them
// in turn.
std::vector<std::pair<std::string, bool>> HeldWrites::keysBelow(const std::string& key) {
    HeldState& s = held();
    std::lock_guard<std::recursive_mutex> hold(s.mutex);
    std::vector<std::pair<std::string, bool>> changes;
    for (const StoreWrite& write : s.writes) {
        if (!startsWithKey(write.path, key))
            continue;
        // Below the product's key, a value "Ann\WINS" reports "Ann" as made and the removal of
        // "Ann" reports it as removed. A plain value such as "CREDITS" belongs to the key itself
        // and reports nothing.
        const std::string below = write.path.substr(key.size() + 1);
        const size_t slash = below.find('\\');
        if ((write.kind == StoreWrite::RemoveKey || write.kind == StoreWrite::Remove) &&
            slash == std::string::npos)
            changes.emplace_back(below, false);
        else if (slash != std::string::npos || write.kind == StoreWrite::Pieces)
            changes.emplace_back(below.substr(0, slash), true);
    }
    return changes;
}

bool HeldWrites::empty() {
    HeldState& s = held();
    std::lock_guard<std::recursive_mutex> hold(s.mutex);
    return s.writes.empty();
}

// Drops the held changes without writing them, so reads see the store's own values again. Both
// messages may then appear once more.
void HeldWrites::forget() {
    HeldState& s = held();
    std::lock_guard<std::recursive_mutex> hold(s.mutex);
    s.writes.clear();
    s.reported = false;
    s.lostReported = false;
}

} // namespace sprite
