// The registry's SQLite connection: opening and checking the store, the collation that compares
// names as Windows does (case folded by Windows-1252, where SQLite's NOCASE folds ASCII only), and
// the statements of the registry calls.
#include "platform/registry/Connection.h"

#include <sqlite3.h>

#include <cstring>

namespace registry_detail {

namespace {

// Marks a store file as ours ("Fnmr"); the schema's version sits in user_version.
const int kApplicationId = 0x466E6D72;
// Written into a new store and compared for equality by checkStore, so raising it alone makes
// existing stores count as NotOurs.
const int kSchemaVersion = 1;
// The name is stored in the schema of each store created, so files made under one name need a
// collation registered under that same name.
const char kCollation[] = "WIN1252_NOCASE";

// Names compare as their bytes upper-cased by the code page, the way CharUpperA folds them.
int compareFolded(void*, int lengthA, const void* a, int lengthB, const void* b) {
    // Built once, on the first comparison. CharUpperA given a single character in place of a
    // pointer returns its upper-case form, so 0x61 ("a") maps to 0x41 ("A"). The UNIQUE indexes
    // are sorted by this order; a changed folding would no longer match the indexes in existing
    // files.
    static const struct Fold {
        unsigned char upper[256];
        Fold() {
            for (int c = 0; c < 256; ++c) {
                upper[c] = static_cast<unsigned char>(
                    reinterpret_cast<ULONG_PTR>(CharUpperA(reinterpret_cast<LPSTR>(ULONG_PTR(c)))));
            }
        }
    } fold;
    const unsigned char* x = static_cast<const unsigned char*>(a);
    const unsigned char* y = static_cast<const unsigned char*>(b);
    const int common = lengthA < lengthB ? lengthA : lengthB;
    for (int i = 0; i < common; ++i) {
        if (fold.upper[x[i]] != fold.upper[y[i]]) {
            return fold.upper[x[i]] < fold.upper[y[i]] ? -1 : 1;
        }
    }
    // With equal common bytes the shorter name sorts first: "Sound" comes before "SoundVolume".
    // Lengths are used throughout, so a zero byte does not end a name.
    return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
}

// Each value indexes both kStatements and m_statements, so the order here must match the SQL
// below, and StatementCount must not exceed the size of m_statements.
enum Statement {
    KeyAlive,
    FindChild,
    CreateChild,
    ChildName,
    HasChildren,
    DeleteKeyValues,
    DeleteKeyRow,
    ReadValue,
    WriteValue,
    DeleteValue,
    StatementCount
};

// The name columns carry the folding collation, so "name = ?2", the sort order and the conflict on
// (key, name) all ignore case. Writing "volume" over "Volume" updates that one row.
const char* const kStatements[StatementCount] = {
    "SELECT 1 FROM keys WHERE id = ?1",
    "SELECT id FROM keys WHERE parent = ?1 AND name = ?2",
    "INSERT INTO keys(parent, name) VALUES(?1, ?2)",
    "SELECT name FROM keys WHERE parent = ?1 ORDER BY name LIMIT 1 OFFSET ?2",
    "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1",
    "DELETE FROM vals WHERE key = ?1",
    "DELETE FROM keys WHERE id = ?1",
    "SELECT type, data FROM vals WHERE key = ?1 AND name = ?2",
    // Replacing a value keeps the spelling of its name as first written.
    "INSERT INTO vals VALUES(?1, ?2, ?3, ?4) ON CONFLICT(key, name) DO UPDATE SET type=?3, data=?4",
    "DELETE FROM vals WHERE key = ?1 AND name = ?2",
};

// SQLite takes its own copy of the bytes, so the string need not outlive the call.
void bindName(sqlite3_stmt* statement, int index, const std::string& name) {
    sqlite3_bind_text(statement, index, name.data(), static_cast<int>(name.size()),
                      SQLITE_TRANSIENT);
}

// Runs a statement that answers one integer in its first row.
bool queryInt(sqlite3* database, const char* sql, int& value) {
    // False means either an error or no row at all; value is then left as the caller set it.
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(database, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return false;
    }
    bool ok = sqlite3_step(statement) == SQLITE_ROW;
    if (ok) {
        value = sqlite3_column_int(statement, 0);
    }
    sqlite3_finalize(statement);
    return ok;
}

} // namespace

// Opens the file, wraps the handle in a Connection, whose constructor registers the collation and
// the busy wait, and then lets prepareSchema check or create the store. Only a connection that
// passed all of this is returned.
std::unique_ptr<Connection> Connection::open(const std::string& path, std::string& whyNot,
                                             OpenFailure& failure) {
    sqlite3* database = nullptr;
    failure = OpenFailure::None;
    // NOMUTEX turns off SQLite's own locking of the connection, so callers must hold mutex()
    // around their calls.
    int result =
        sqlite3_open_v2(path.c_str(), &database,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (result != SQLITE_OK) {
        // A failed open can still give a handle, which holds the message; it is copied before the
        // handle is closed.
        whyNot = database != nullptr ? sqlite3_errmsg(database) : sqlite3_errstr(result);
        failure = result == SQLITE_NOTADB || result == SQLITE_CORRUPT ? OpenFailure::NotOurs
                  : result == SQLITE_BUSY || result == SQLITE_LOCKED  ? OpenFailure::Busy
                                                                      : OpenFailure::Unwritable;
        sqlite3_close(database);
        return nullptr;
    }
    std::unique_ptr<Connection> connection(new Connection(database));
    // On refusal the unique_ptr destroys the connection, which also closes the database.
    if (!connection->prepareSchema(whyNot, failure)) {
        return nullptr;
    }
    return connection;
}

// Reads the error left by the most recent SQLite call, so it must run before another statement,
// such as a ROLLBACK, replaces that error.
OpenFailure Connection::failureKind() {
    switch (sqlite3_errcode(m_database)) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
        return OpenFailure::NotOurs;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return OpenFailure::Busy;
    default:
        return OpenFailure::Unwritable;
    }
}

bool Connection::readOnly() {
    // SQLite answers 1 for read-only, 0 for writable and -1 for an unknown database name, hence
    // the exact comparison.
    return sqlite3_db_readonly(m_database, "main") == 1;
}

Connection::Connection(sqlite3* database) : m_database(database) {
    // Registered before any statement is prepared, since SQL that compares or sorts names fails
    // without it.
    sqlite3_create_collation_v2(m_database, kCollation, SQLITE_UTF8, nullptr, compareFolded,
                                nullptr);
    // Another process writing at the same moment is waited for, not reported; one that holds
    // the store for longer is not waited out (the caller keeps what it could not write).
    sqlite3_busy_timeout(m_database, 1000);
}

Connection::~Connection() {
    // Statements go first because sqlite3_close refuses to close while one is still open. Slots
    // never used are null, which finalize accepts.
    for (sqlite3_stmt* statement : m_statements) {
        sqlite3_finalize(statement);
    }
    // Dropping the connection drops a transaction left open.
    sqlite3_close(m_database);
}

LONG Connection::flushToStoreFile() {
    const int result =
        sqlite3_wal_checkpoint_v2(m_database, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    // A busy log is reported as such and bypasses failure(), so it does not use up the single
    // failure message.
    return result == SQLITE_OK     ? ERROR_SUCCESS
           : result == SQLITE_BUSY ? ERROR_BUSY
                                   : failure("flush");
}

bool Connection::execute(const char* sql) {
    // Runs several statements separated by semicolons and stops at the first error; the schema
    // text below relies on this.
    return sqlite3_exec(m_database, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool Connection::prepareSchema(std::string& whyNot, OpenFailure& failure) {
    // Preset so that the refusals below that set only whyNot, and the version mismatch in
    // checkStore, are reported as NotOurs.
    failure = OpenFailure::NotOurs;
    int applicationId = 0;
    // SQLite opens files lazily, so this first read is where a file that is no database at all
    // shows itself.
    if (!queryInt(m_database, "PRAGMA application_id", applicationId)) {
        whyNot = sqlite3_errmsg(m_database);
        failure = failureKind();
        return false;
    }
    // Zero is what a file has when no program has marked it; it goes on to the check for
    // emptiness.
    if (applicationId != 0 && applicationId != kApplicationId) {
        whyNot = "the file belongs to another program";
        return false;
    }
    if (applicationId == 0) {
        // A new, empty file gets the schema; any other content is not ours to change, so this
        // is looked at before anything is written.
        int tables = -1;
        if (!queryInt(m_database, "SELECT count(*) FROM sqlite_master", tables)) {
            whyNot = sqlite3_errmsg(m_database);
            failure = failureKind();
            return false;
        }
        if (tables != 0) {
            whyNot = "the file holds a database of something else";
            return false;
        }
    }
    // A store of ours is looked at whole before anything of it changes, the journal mode
    // included: one that cannot be read is kept aside exactly as it was found.
    if (applicationId == kApplicationId && !checkStore(whyNot, failure)) {
        return false;
    }
    // WAL: a write that a killed process left unfinished is simply not there; a reader never
    // sees half of one. NORMAL syncing keeps every finished write across a process crash.
    execute("PRAGMA journal_mode=WAL");
    execute("PRAGMA synchronous=NORMAL");
    if (applicationId == 0) {
        // IMMEDIATE takes the write lock now. Another process may have filled the file since the
        // look above, so the table count and the mark are read again under the lock.
        bool ok = execute("BEGIN IMMEDIATE");
        int tables = -1;
        int claimed = 0;
        ok = ok && queryInt(m_database, "SELECT count(*) FROM sqlite_master", tables) &&
             queryInt(m_database, "PRAGMA application_id", claimed);
        if (ok && tables == 0) {
            // Tables, mark and version are committed together, so no other connection sees a
            // marked file without its tables. AUTOINCREMENT starts at 1, which leaves 0 for the
            // root, and never reuses an id: a handle to a deleted key cannot come to mean a newer
            // one.
            std::string schema =
                std::string("CREATE TABLE keys(id INTEGER PRIMARY KEY AUTOINCREMENT, "
                            "parent INTEGER NOT NULL, name TEXT NOT NULL COLLATE ") +
                kCollation +
                ", UNIQUE(parent, name));"
                "CREATE TABLE vals(key INTEGER NOT NULL, name TEXT NOT NULL COLLATE " +
                kCollation +
                ", type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key, name));"
                "PRAGMA application_id = " +
                std::to_string(kApplicationId) +
                ";"
                "PRAGMA user_version = " +
                std::to_string(kSchemaVersion) + ";";
            ok = execute(schema.c_str()) && execute("COMMIT");
        } else if (ok && claimed == kApplicationId) {
            ok = execute("COMMIT"); // another process made the schema meanwhile
        } else if (ok) {
            whyNot = "the file holds a database of something else";
            execute("ROLLBACK");
            return false;
        }
        if (!ok) {
            // The message and its kind are taken before the ROLLBACK, which would overwrite them.
            whyNot = sqlite3_errmsg(m_database);
            failure = failureKind();
            execute("ROLLBACK");
            return false;
        }
    }
    failure = OpenFailure::None;
    return true;
}

// Only reads, and leaves failure alone on a version mismatch, counting on the NotOurs that
// prepareSchema has set.
bool Connection::checkStore(std::string& whyNot, OpenFailure& failure) {
    int version = 0;
    if (!queryInt(m_database, "PRAGMA user_version", version)) {
        whyNot = sqlite3_errmsg(m_database);
        failure = failureKind();
        return false;
    }
    if (version != kSchemaVersion) {
        whyNot = "the store has a layout this program does not know";
        return false;
    }
    // A store cut short or damaged shows it only where a read reaches the damage: looked at
    // whole now (a store of settings is small), so that it is kept aside before anything of it
    // is read as if it were the player's.
    sqlite3_stmt* check = nullptr;
    // Stays an error when the check cannot even be prepared, so that no verdict is read.
    int stepped = SQLITE_ERROR;
    if (sqlite3_prepare_v2(m_database, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK) {
        stepped = sqlite3_step(check);
    }
    // Three outcomes: the text "ok" for a whole store, another text describing damage, or null
    // when the check itself failed, for instance on a lock. The last takes its kind from
    // failureKind(), so a busy store is not called damaged.
    const unsigned char* verdict = stepped == SQLITE_ROW ? sqlite3_column_text(check, 0) : nullptr;
    const bool whole =
        verdict != nullptr && std::strcmp(reinterpret_cast<const char*>(verdict), "ok") == 0;
    if (!whole) {
        // The text belongs to the statement, so it is copied before the finalize below.
        whyNot = verdict != nullptr ? reinterpret_cast<const char*>(verdict)
                                    : sqlite3_errmsg(m_database);
        failure = verdict != nullptr ? OpenFailure::NotOurs : failureKind();
    }
    sqlite3_finalize(check);
    if (!whole) {
        return false;
    }
    return true;
}

// Prepares each statement on first use and keeps it until the destructor; callers must not
// finalize it. One slot serves all calls for the same SQL, so two uses of it must not overlap.
sqlite3_stmt* Connection::statement(int which) {
    sqlite3_stmt*& cached = m_statements[which];
    if (cached == nullptr) {
        if (sqlite3_prepare_v3(m_database, kStatements[which], -1, SQLITE_PREPARE_PERSISTENT,
                               &cached, nullptr) != SQLITE_OK) {
            sqlite3_finalize(cached);
            cached = nullptr;
            return nullptr;
        }
    }
    // A statement must be reset before new values can be bound, and clearing keeps an earlier
    // call's values from being used again.
    sqlite3_reset(cached);
    sqlite3_clear_bindings(cached);
    return cached;
}

// Turns any SQLite error into ERROR_ACCESS_DENIED. The message text is the connection's latest
// error, so call this before running anything else.
LONG Connection::failure(const char* what) {
    // Once: a full disk or a lock fails every call after the first in the same way.
    if (!m_failureReported) {
        m_failureReported = true;
        OutputDebugStringA((std::string("Registry: ") + what + " failed: " +
                            sqlite3_errmsg(m_database) + " (later failures are not repeated)\n")
                               .c_str());
    }
    return ERROR_ACCESS_DENIED;
}

LONG Connection::keyAlive(int64_t key) {
    // The root has no row to look for, so it counts as existing without a query.
    if (key == 0) {
        return ERROR_SUCCESS;
    }
    sqlite3_stmt* query = statement(KeyAlive);
    if (query == nullptr) {
        return failure("reading a key");
    }
    sqlite3_bind_int64(query, 1, key);
    int result = sqlite3_step(query);
    // Resetting at once ends the read, so an idle cached statement does not hold a lock or an old
    // view of the store.
    sqlite3_reset(query);
    if (result == SQLITE_ROW) {
        return ERROR_SUCCESS;
    }
    return result == SQLITE_DONE ? ERROR_KEY_DELETED : failure("reading a key");
}

LONG Connection::findChild(int64_t parent, const std::string& name, int64_t& child) {
    sqlite3_stmt* query = statement(FindChild);
    if (query == nullptr) {
        return failure("finding a key");
    }
    sqlite3_bind_int64(query, 1, parent);
    bindName(query, 2, name);
    int result = sqlite3_step(query);
    if (result == SQLITE_ROW) {
        // Copied before the reset, after which the row is gone. When nothing is found, child keeps
        // its former value.
        child = sqlite3_column_int64(query, 0);
    }
    sqlite3_reset(query);
    if (result == SQLITE_ROW) {
        return ERROR_SUCCESS;
    }
    return result == SQLITE_DONE ? ERROR_FILE_NOT_FOUND : failure("finding a key");
}

LONG Connection::createChild(int64_t parent, const std::string& name, int64_t& child) {
    sqlite3_stmt* insert = statement(CreateChild);
    if (insert == nullptr) {
        return failure("creating a key");
    }
    sqlite3_bind_int64(insert, 1, parent);
    bindName(insert, 2, name);
    int result = sqlite3_step(insert);
    sqlite3_reset(insert);
    // A sibling whose name differs only in case breaks UNIQUE(parent, name) and ends here as a
    // failure, not as a match; findChild is the way to ask first.
    if (result != SQLITE_DONE) {
        return failure("creating a key");
    }
    // The last row id belongs to the connection, so the mutex must stay held from the insert to
    // this line.
    child = sqlite3_last_insert_rowid(m_database);
    return ERROR_SUCCESS;
}

LONG Connection::childName(int64_t parent, DWORD index, std::string& name) {
    sqlite3_stmt* query = statement(ChildName);
    if (query == nullptr) {
        return failure("listing keys");
    }
    sqlite3_bind_int64(query, 1, parent);
    // The index is a position in folded name order, counted afresh on each call. With children
    // "Audio" and "video", 0 and 1 give names and 2 gives ERROR_NO_MORE_ITEMS. Deleting child 0
    // moves the next one to 0, so a loop that deletes as it lists should keep asking for 0.
    sqlite3_bind_int64(query, 2, index);
    int result = sqlite3_step(query);
    if (result == SQLITE_ROW) {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
        // The length is asked for after the text, so it counts the bytes of the form just fetched.
        name.assign(text != nullptr ? text : "",
                    static_cast<size_t>(sqlite3_column_bytes(query, 0)));
    }
    sqlite3_reset(query);
    if (result == SQLITE_ROW) {
        return ERROR_SUCCESS;
    }
    return result == SQLITE_DONE ? ERROR_NO_MORE_ITEMS : failure("listing keys");
}

LONG Connection::hasChildren(int64_t key, bool& any) {
    sqlite3_stmt* query = statement(HasChildren);
    if (query == nullptr) {
        return failure("listing keys");
    }
    sqlite3_bind_int64(query, 1, key);
    int result = sqlite3_step(query);
    sqlite3_reset(query);
    // Having no row is a proper answer here; on a real error any is left untouched.
    if (result != SQLITE_ROW && result != SQLITE_DONE) {
        return failure("listing keys");
    }
    any = result == SQLITE_ROW;
    return ERROR_SUCCESS;
}

LONG Connection::deleteKey(int64_t key) {
    // These are two separate statements, so a caller that needs both or neither puts beginWrite
    // and endWrite around the call. Deleting an id that does not exist also succeeds, as a DELETE
    // that matches no row still ends in SQLITE_DONE.
    for (int which : {DeleteKeyValues, DeleteKeyRow}) {
        sqlite3_stmt* remove = statement(which);
        if (remove == nullptr) {
            return failure("deleting a key");
        }
        sqlite3_bind_int64(remove, 1, key);
        int result = sqlite3_step(remove);
        sqlite3_reset(remove);
        if (result != SQLITE_DONE) {
            return failure("deleting a key");
        }
    }
    return ERROR_SUCCESS;
}

LONG Connection::readValue(int64_t key, const std::string& name, DWORD& type, std::string& data) {
    sqlite3_stmt* query = statement(ReadValue);
    if (query == nullptr) {
        return failure("reading a value");
    }
    sqlite3_bind_int64(query, 1, key);
    bindName(query, 2, name);
    int result = sqlite3_step(query);
    if (result == SQLITE_ROW) {
        // Read as 64 bits because a DWORD can exceed a signed int: type 0x80000000 is stored as
        // 2147483648 and comes back unchanged.
        type = static_cast<DWORD>(sqlite3_column_int64(query, 0));
        const void* bytes = sqlite3_column_blob(query, 1);
        int size = sqlite3_column_bytes(query, 1);
        // SQLite gives a null pointer for an empty blob; the value then exists with empty data,
        // which differs from ERROR_FILE_NOT_FOUND.
        data.assign(bytes != nullptr ? static_cast<const char*>(bytes) : "",
                    bytes != nullptr ? static_cast<size_t>(size) : 0);
    }
    sqlite3_reset(query);
    if (result == SQLITE_ROW) {
        return ERROR_SUCCESS;
    }
    return result == SQLITE_DONE ? ERROR_FILE_NOT_FOUND : failure("reading a value");
}

LONG Connection::writeValue(int64_t key, const std::string& name, DWORD type, const BYTE* data,
                            DWORD size) {
    sqlite3_stmt* upsert = statement(WriteValue);
    if (upsert == nullptr) {
        return failure("writing a value");
    }
    sqlite3_bind_int64(upsert, 1, key);
    bindName(upsert, 2, name);
    sqlite3_bind_int64(upsert, 3, type);
    // Binding a null data pointer as a blob would store NULL, which the NOT NULL column refuses; a
    // zero-length zeroblob stores an empty value whatever data points to.
    if (size == 0) {
        sqlite3_bind_zeroblob(upsert, 4, 0);
    } else {
        sqlite3_bind_blob(upsert, 4, data, static_cast<int>(size), SQLITE_TRANSIENT);
    }
    int result = sqlite3_step(upsert);
    sqlite3_reset(upsert);
    return result == SQLITE_DONE ? ERROR_SUCCESS : failure("writing a value");
}

LONG Connection::deleteValue(int64_t key, const std::string& name) {
    sqlite3_stmt* remove = statement(DeleteValue);
    if (remove == nullptr) {
        return failure("deleting a value");
    }
    sqlite3_bind_int64(remove, 1, key);
    bindName(remove, 2, name);
    int result = sqlite3_step(remove);
    sqlite3_reset(remove);
    if (result != SQLITE_DONE) {
        return failure("deleting a value");
    }
    // A delete that matches nothing still finishes normally, so the row count tells a removed
    // value from a missing one.
    return sqlite3_changes(m_database) > 0 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

bool Connection::beginWrite(bool& began) {
    // Autocommit is off exactly while a transaction is open. The answer goes to the caller in
    // began and must be handed to endWrite, so that only the call that opened the transaction
    // closes it.
    began = sqlite3_get_autocommit(m_database) != 0;
    return !began || execute("BEGIN IMMEDIATE");
}

bool Connection::endWrite(bool began, bool keep) {
    // Inside an outer transaction nothing is committed or undone here. With keep false the
    // statements already run stay in that transaction, and its owner decides whether to roll back.
    if (!began) {
        return keep;
    }
    if (keep && execute("COMMIT")) {
        return true;
    }
    // Reached when the caller gives the write up or the COMMIT fails; either way the connection
    // leaves the transaction and the answer is false.
    execute("ROLLBACK");
    return false;
}

// Holds the write lock until commit or rollback, so other connections' writes meet the busy wait
// meanwhile. Calls to beginWrite on this connection then join this transaction.
bool Connection::beginTransaction() {
    return execute("BEGIN IMMEDIATE");
}

bool Connection::commitTransaction() {
    if (execute("COMMIT")) {
        return true;
    }
    // A COMMIT refused as busy leaves the transaction open; rolling back frees the connection for
    // the next one, and the changes are lost.
    execute("ROLLBACK");
    return false;
}

void Connection::rollbackTransaction() {
    // The result is ignored because some errors, a full disk among them, can make SQLite roll back
    // by itself, and ROLLBACK then fails with nothing left to undo.
    execute("ROLLBACK");
}

} // namespace registry_detail
