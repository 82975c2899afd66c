// A kernel transaction of the registry: a connection of its own whose one long SQLite transaction
// holds every write made through the keys opened with it, until it is committed or dropped.
#pragma once

#include "platform/registry/Connection.h"

#include <memory>
#include <mutex>

namespace registry_detail {

class TransactionState {
public:
    TransactionState() = default;
    ~TransactionState();
    TransactionState(const TransactionState&) = delete;
    TransactionState& operator=(const TransactionState&) = delete;

    // The connection to write through, its transaction begun on first use; null with the reason
    // in status once the transaction has ended or when the store will not open.
    std::shared_ptr<Connection> connection(LONG& status);
    bool commit();
    bool rollback();
    bool ended();

private:
    enum class Phase { Open, Committed, RolledBack };

    std::mutex m_mutex;
    Phase m_phase = Phase::Open;
    std::shared_ptr<Connection> m_connection; // set once its transaction has begun
};

// The transaction behind a handle of CreateTransaction; null for any other handle.
std::shared_ptr<TransactionState> transactionOf(HANDLE handle);

} // namespace registry_detail
