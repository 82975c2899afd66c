// Where the registry lives and how it is reached: the store file (FENNIMOOR_REGISTRY, else
// $XDG_CONFIG_HOME/fennimoor/registry.sqlite with ~/.config standing in for an unset variable) in
// a folder only the user can read, the shared connection opened on first use, and the table of
// open key handles. A store that will not open says why once on the debug output; every call
// then fails, so readers get their defaults, and the file is never deleted or overwritten: one
// that cannot be read as ours is kept under another name.
#pragma once

#include "platform/registry/Connection.h"

#include <memory>
#include <string>

namespace registry_detail {

class TransactionState;

// What an open key handle stands for.
struct KeyRecord {
    int64_t key = 0;
    // Set for keys opened within a kernel transaction: their calls go through its connection.
    std::shared_ptr<TransactionState> transaction;
};

// The shared connection; null while the store will not open (or a test makes it fail). A store
// that was locked, read-only or could not be made is tried again for a write, at most every two
// seconds; one that is not a store of ours is kept aside at opening and a new one made.
std::shared_ptr<Connection> sharedConnection(bool forWrite = false);
// The shared connection if something opened it already; null otherwise (nothing is opened).
std::shared_ptr<Connection> sharedConnectionIfOpen();
// What opening found that the user should hear of, once (see takeRegistryStoreNotice).
DWORD takeNotice(std::string& path);
// A connection of its own, for a kernel transaction; null as above.
std::shared_ptr<Connection> newConnection();

HKEY openHandle(const KeyRecord& record);
// False for a handle that is not open (the predefined HKEY_CURRENT_USER is always open).
bool findHandle(HKEY handle, KeyRecord& record);
bool closeHandle(HKEY handle);

} // namespace registry_detail
