// One SQLite connection to the registry's store file: the schema, the case-folding collation and
// the handful of statements the registry calls are made of. Names and data only ever travel as
// bound parameters. Key 0 is HKEY_CURRENT_USER, which has no row of its own.
#pragma once

#include "platform/registry/registry.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace registry_detail {

// Why a store would not open: what can be done about it differs.
enum class OpenFailure {
    None,
    NotOurs,    // not a store of ours, or damaged: it can only be kept aside and a new one made
    Busy,       // another connection keeps it locked past the busy wait
    Unwritable, // the file or its folder cannot be made or written (permissions, a full disk)
};

class Connection {
public:
    // Opens (creating when missing) the store at path, waiting up to a second for a lock another
    // connection holds. Null when it will not open, with the reason in whyNot and its kind in
    // failure; a file that is not a store of ours is left exactly as it was.
    static std::unique_ptr<Connection> open(const std::string& path, std::string& whyNot,
                                            OpenFailure& failure);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // True when the file could be opened for reading only: every write fails.
    bool readOnly();

    // Held around every call, so one connection serves any number of threads.
    std::recursive_mutex& mutex() { return m_mutex; }

    // ERROR_SUCCESS, ERROR_KEY_DELETED for a key that no longer exists, or a failure.
    LONG keyAlive(int64_t key);
    // ERROR_FILE_NOT_FOUND when there is no such child.
    LONG findChild(int64_t parent, const std::string& name, int64_t& child);
    LONG createChild(int64_t parent, const std::string& name, int64_t& child);
    // ERROR_NO_MORE_ITEMS past the last child.
    LONG childName(int64_t parent, DWORD index, std::string& name);
    LONG hasChildren(int64_t key, bool& any);
    // Deletes the key's values and the key itself (its children must be gone already).
    LONG deleteKey(int64_t key);

    // ERROR_FILE_NOT_FOUND when the value is missing.
    LONG readValue(int64_t key, const std::string& name, DWORD& type, std::string& data);
    LONG writeValue(int64_t key, const std::string& name, DWORD type, const BYTE* data, DWORD size);
    LONG deleteValue(int64_t key, const std::string& name);

    // Several statements as one write: BEGIN IMMEDIATE, or nothing when a transaction is open
    // already (a kernel transaction's connection). Both false on failure.
    bool beginWrite(bool& began);
    bool endWrite(bool began, bool keep);
    // Starts the long transaction of a kernel transaction; commits or drops it.
    bool beginTransaction();
    bool commitTransaction();
    void rollbackTransaction();
    // Moves every finished write from the write-ahead log into the store file and empties the
    // log, so that the file alone holds everything (a copy of it is whole, and a log left beside
    // it cannot be replayed onto another file put in its place). ERROR_BUSY when another
    // connection's reader keeps part of the log in use.
    LONG flushToStoreFile();

private:
    explicit Connection(sqlite3* database);
    bool prepareSchema(std::string& whyNot, OpenFailure& failure);
    // The layout's version and a quick check of every page of a store marked as ours.
    bool checkStore(std::string& whyNot, OpenFailure& failure);
    // The kind of the latest error of the connection.
    OpenFailure failureKind();
    bool execute(const char* sql);
    // A cached statement, reset and with its bindings cleared; null when it cannot be prepared.
    sqlite3_stmt* statement(int which);
    LONG failure(const char* what);

    sqlite3* m_database;
    std::recursive_mutex m_mutex;
    sqlite3_stmt* m_statements[12] = {};
    bool m_failureReported = false;
};

} // namespace registry_detail
