// The registry calls: handles resolved to keys of the store, sub-key paths walked name by name,
// values read and written whole, each write its own SQLite transaction (or part of a kernel
// transaction's).
#include "platform/registry/Store.h"
#include "platform/registry/Transaction.h"

#include <climits>
#include <cstring>
#include <vector>

namespace {

using registry_detail::Connection;
using registry_detail::KeyRecord;
using registry_detail::TransactionState;

// Counted in bytes for each name, without a terminator. The path as a whole has no limit here.
const size_t kMaximumKeyName = 255;

// The key behind a handle and the connection its call goes through, locked for the call.
class KeyAccess {
public:
    // With a transaction, the call goes through it whatever the handle's own.
    // A write may find a store that was locked or read-only come free (see sharedConnection).
    explicit KeyAccess(HKEY handle, std::shared_ptr<TransactionState> transaction = nullptr,
                       bool forWrite = false) {
        // The record is copied out, so the call keeps its key and transaction even if another
        // thread closes the handle meanwhile. HKEY_CURRENT_USER comes back as key 0 with no
        // transaction.
        if (!registry_detail::findHandle(handle, m_record)) {
            m_status = ERROR_INVALID_HANDLE;
            return;
        }
        // Without one given, the handle's own transaction stays in force.
        if (transaction != nullptr) {
            m_record.transaction = transaction;
        }
        if (m_record.transaction != nullptr) {
            // This sets the status itself: a transaction that has ended gives
            // ERROR_TRANSACTION_NOT_ACTIVE and no connection, so nothing falls through to the
            // shared one.
            m_connection = m_record.transaction->connection(m_status);
        } else {
            m_connection = registry_detail::sharedConnection(forWrite);
            m_status = m_connection != nullptr ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
        }
        if (m_connection != nullptr) {
            // Held until this object is destroyed, so the steps of one call are not mixed with
            // those of other threads on the same connection.
            m_hold = std::unique_lock<std::recursive_mutex>(m_connection->mutex());
            // Asked only under the lock: otherwise another thread could delete the key through
            // this connection between the check and its use.
            m_status = m_connection->keyAlive(m_record.key);
        }
    }

    LONG status() const { return m_status; }
    // Valid only after status() gave ERROR_SUCCESS; with some failures there is no connection to
    // refer to.
    Connection& db() { return *m_connection; }
    const KeyRecord& record() const { return m_record; }

private:
    KeyRecord m_record;
    LONG m_status = ERROR_SUCCESS;
    // A reference of the call's own: a store reset or the end of the transaction may drop theirs
    // while the call still runs.
    std::shared_ptr<Connection> m_connection;
    std::unique_lock<std::recursive_mutex> m_hold; // released before the connection
};

// Splits a sub-key path at its backslashes. A path that starts with one, has an empty name in
// the middle or a name longer than Windows allows is refused; one trailing backslash is allowed.
LONG splitPath(LPCSTR path, std::vector<std::string>& names) {
    names.clear();
    // No names means the starting key itself: walk then returns it unchanged, while RegDeleteKeyA
    // refuses it.
    if (path == nullptr || *path == 0) {
        return ERROR_SUCCESS;
    }
    if (*path == '\\') {
        return ERROR_BAD_PATHNAME;
    }
    const char* start = path;
    for (;;) {
        const char* end = std::strchr(start, '\\');
        size_t length = end != nullptr ? static_cast<size_t>(end - start) : std::strlen(start);
        // An empty name is fine only at the very end. "A\B\" gives A and B, then stops at the
        // terminator with no backslash left; "A\\B" finds a backslash right after A's own and is
        // refused. Names gathered before a refusal stay in the list, so callers must look at the
        // status first.
        if (length == 0) {
            return end == nullptr ? ERROR_SUCCESS : ERROR_BAD_PATHNAME;
        }
        if (length > kMaximumKeyName) {
            return ERROR_INVALID_PARAMETER;
        }
        names.emplace_back(start, length);
        if (end == nullptr) {
            return ERROR_SUCCESS;
        }
        start = end + 1;
    }
}

// Follows the names down from key; with create, makes the ones missing (created tells whether
// any was).
LONG walk(Connection& db, int64_t key, const std::vector<std::string>& names, bool create,
          int64_t& found, bool& created) {
    created = false;
    for (const std::string& name : names) {
        int64_t child = 0;
        LONG status = db.findChild(key, name, child);
        if (status == ERROR_FILE_NOT_FOUND && create) {
            status = db.createChild(key, name, child);
            // Names that exist leave this alone, and below a new key the rest are missing too.
            // With A present and B and C missing, "A\B\C" sets it at B and again at C.
            created = status == ERROR_SUCCESS;
        }
        if (status != ERROR_SUCCESS) {
            return status;
        }
        key = child;
    }
    // Set only on success; after a failure the caller's variable keeps its old value.
    found = key;
    return ERROR_SUCCESS;
}

// Serves the four open and create calls. The path is checked before the store is touched, and a
// handle is made only once everything else has succeeded, so after a failure the result is null.
LONG openKey(HKEY key, LPCSTR subKey, bool create, HANDLE transaction, PHKEY result,
             LPDWORD disposition) {
    if (result == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    *result = nullptr;
    std::shared_ptr<TransactionState> state;
    if (transaction != nullptr) {
        state = registry_detail::transactionOf(transaction);
        if (state == nullptr) {
            return ERROR_INVALID_HANDLE;
        }
    }
    std::vector<std::string> names;
    LONG status = splitPath(subKey, names);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    KeyAccess access(key, state, create);
    if (access.status() != ERROR_SUCCESS) {
        return access.status();
    }
    int64_t found = 0;
    bool created = false;
    // Looks without writing first, so a create call for a key that exists begins no write.
    status = walk(access.db(), access.record().key, names, false, found, created);
    if (status == ERROR_FILE_NOT_FOUND && create) {
        // Made in one write, so a crash never leaves half a path behind.
        bool began = false;
        if (!access.db().beginWrite(began)) {
            return ERROR_ACCESS_DENIED;
        }
        // Starts again from the top, now inside the write: another program may have made some of
        // the names since the first walk. If it made them all, created stays false and the key is
        // reported as an existing one.
        status = walk(access.db(), access.record().key, names, true, found, created);
        // Reached after a failed walk too, so that the write is ended either way. Its own failure
        // is reported only when the walk succeeded, which keeps the first error.
        if (!access.db().endWrite(began, status == ERROR_SUCCESS) && status == ERROR_SUCCESS) {
            status = ERROR_ACCESS_DENIED;
        }
    }
    if (status != ERROR_SUCCESS) {
        return status;
    }
    KeyRecord record;
    record.key = found;
    // Keys opened below this one inherit the transaction from here, without being given its handle
    // again.
    record.transaction = access.record().transaction;
    *result = registry_detail::openHandle(record);
    if (disposition != nullptr) {
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    }
    return ERROR_SUCCESS;
}

} // namespace

LONG WINAPI RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result) {
    return openKey(key, subKey, false, nullptr, result, nullptr);
}

LONG WINAPI RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM,
                            LPSECURITY_ATTRIBUTES, PHKEY result, LPDWORD disposition) {
    return openKey(key, subKey, true, nullptr, result, disposition);
}

LONG WINAPI RegOpenKeyTransactedA(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result,
                                  HANDLE transaction, PVOID) {
    // openKey takes a null transaction to mean none, and would go to the shared store instead of
    // failing.
    if (transaction == nullptr) {
        return ERROR_INVALID_HANDLE;
    }
    return openKey(key, subKey, false, transaction, result, nullptr);
}

LONG WINAPI RegCreateKeyTransactedA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM,
                                    LPSECURITY_ATTRIBUTES, PHKEY result, LPDWORD disposition,
                                    HANDLE transaction, PVOID) {
    if (transaction == nullptr) {
        return ERROR_INVALID_HANDLE;
    }
    return openKey(key, subKey, true, transaction, result, disposition);
}

LONG WINAPI RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data,
                             LPDWORD dataSize) {
    if (data != nullptr && dataSize == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    KeyAccess access(key);
    if (access.status() != ERROR_SUCCESS) {
        return access.status();
    }
    DWORD storedType = REG_NONE;
    std::string stored;
    // A null name stands for the value with the empty name, as it does when setting and deleting.
    LONG status = access.db().readValue(access.record().key, valueName != nullptr ? valueName : "",
                                        storedType, stored);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    if (type != nullptr) {
        *type = storedType;
    }
    if (dataSize == nullptr) {
        return ERROR_SUCCESS;
    }
    const DWORD size = static_cast<DWORD>(stored.size());
    // Read before the next line overwrites it with the size needed. For a value of 10 bytes and a
    // buffer of 4, the caller gets 10 and ERROR_MORE_DATA, and the buffer is left untouched.
    const DWORD room = *dataSize;
    *dataSize = size;
    if (data == nullptr) {
        return ERROR_SUCCESS;
    }
    if (room < size) {
        return ERROR_MORE_DATA;
    }
    // The bytes go out exactly as stored: no terminator is added to a string that was written
    // without one.
    std::memcpy(data, stored.data(), size);
    return ERROR_SUCCESS;
}

LONG WINAPI RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data,
                           DWORD dataSize) {
    // Null data with size 0 is let through as an empty value.
    if (data == nullptr && dataSize > 0) {
        return ERROR_NOACCESS;
    }
    if (dataSize > INT_MAX) {
        return ERROR_INVALID_PARAMETER;
    }
    KeyAccess access(key, nullptr, true);
    if (access.status() != ERROR_SUCCESS) {
        return access.status();
    }
    return access.db().writeValue(access.record().key, valueName != nullptr ? valueName : "", type,
                                  data, dataSize);
}

LONG WINAPI RegDeleteValueA(HKEY key, LPCSTR valueName) {
    KeyAccess access(key, nullptr, true);
    if (access.status() != ERROR_SUCCESS) {
        return access.status();
    }
    return access.db().deleteValue(access.record().key, valueName != nullptr ? valueName : "");
}

LONG WINAPI RegDeleteKeyA(HKEY key, LPCSTR subKey) {
    std::vector<std::string> names;
    LONG status = splitPath(subKey, names);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    // Otherwise an empty path would delete the key behind the handle itself.
    if (names.empty()) {
        return ERROR_INVALID_PARAMETER;
    }
    KeyAccess access(key, nullptr, true);
    if (access.status() != ERROR_SUCCESS) {
        return access.status();
    }
    Connection& db = access.db();
    bool began = false;
    // The search, the check for sub-keys and the deletion share one write, so no other program can
    // add a sub-key between the check and the deletion.
    if (!db.beginWrite(began)) {
        return ERROR_ACCESS_DENIED;
    }
    int64_t found = 0;
    bool created = false;
    bool hasChildren = false;
    status = walk(db, access.record().key, names, false, found, created);
    if (status == ERROR_SUCCESS) {
        status = db.hasChildren(found, hasChildren);
    }
    if (status == ERROR_SUCCESS && hasChildren) {
        // Turning this into an error skips the deletion and makes endWrite below end the write as
        // failed.
        status = ERROR_ACCESS_DENIED;
    }
    if (status == ERROR_SUCCESS) {
        status = db.deleteKey(found);
    }
    if (!db.endWrite(began, status == ERROR_SUCCESS) && status == ERROR_SUCCESS) {
        status = ERROR_ACCESS_DENIED;
    }
    return status;
}

LONG WINAPI RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD,
                          LPSTR keyClass, LPDWORD keyClassSize, PFILETIME lastWriteTime) {
    if (name == nullptr || nameSize == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    KeyAccess access(key);
    if (access.status() != ERROR_SUCCESS) {
        return access.status();
    }
    std::string found;
    // The index is counted afresh at each call. After the sub-key at 0 is deleted, the one that
    // was at 1 is found at 0, so a loop that deletes while counting up would skip names.
    LONG status = access.db().childName(access.record().key, index, found);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    // "Audio" needs a size of at least 6 and returns 5. When the buffer is too small, the size is
    // left as it was and does not tell how much is needed.
    if (found.size() + 1 > *nameSize) {
        return ERROR_MORE_DATA;
    }
    std::memcpy(name, found.c_str(), found.size() + 1);
    *nameSize = static_cast<DWORD>(found.size());
    // Keys carry no class and no write time here.
    if (keyClass != nullptr && keyClassSize != nullptr && *keyClassSize > 0) {
        keyClass[0] = 0;
    }
    if (keyClassSize != nullptr) {
        *keyClassSize = 0;
    }
    if (lastWriteTime != nullptr) {
        *lastWriteTime = FILETIME();
    }
    return ERROR_SUCCESS;
}

LONG WINAPI RegCloseKey(HKEY key) {
    // Closing HKEY_CURRENT_USER succeeds and changes nothing; closing another handle twice fails
    // the second time.
    return registry_detail::closeHandle(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG WINAPI RegFlushKey(HKEY key) {
    // A session that never reached the store has nothing to write, and must not make the file.
    if (key == HKEY_CURRENT_USER && registry_detail::sharedConnectionIfOpen() == nullptr) {
        return ERROR_SUCCESS;
    }
    KeyAccess access(key);
    if (access.status() != ERROR_SUCCESS) {
        return access.status();
    }
    return access.db().flushToStoreFile();
}

DWORD takeRegistryStoreNotice(LPSTR path, DWORD size) {
    std::string file;
    // Taken even when path is null, so such a call uses the notice up. The file name means
    // something only when the kind is not 0.
    const DWORD kind = registry_detail::takeNotice(file);
    if (path != nullptr && size > 0) {
        // With size 10, a path of 20 bytes is cut to 9 and the terminator goes to index 9. The
        // test for size above 0 keeps size - 1 from wrapping round.
        const size_t length = file.size() < size - 1 ? file.size() : size - 1;
        std::memcpy(path, file.data(), length);
        path[length] = 0;
    }
    return kind;
}
