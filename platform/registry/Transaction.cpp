// Kernel transactions for the registry: the handle object, its commit and rollback, and the
// connection that holds their writes meanwhile.
#include "platform/registry/Transaction.h"

#include "platform/kernel/KernelObject.h"
#include "platform/registry/Store.h"

namespace registry_detail {

namespace {

// The object behind a transaction handle. Closing the last handle of one still open rolls it
// back, as the system does.
class TransactionObject : public kernel_detail::KernelObject {
public:
    // Starts open but without a connection: the store is not touched until a key is used with the
    // transaction.
    TransactionObject() : state(std::make_shared<TransactionState>()) {}
    // Does nothing after a commit. Key handles may still share the state, and from then on their
    // calls get ERROR_TRANSACTION_NOT_ACTIVE.
    ~TransactionObject() override { state->rollback(); }

    std::shared_ptr<TransactionState> state;

protected:
    bool takeSignal() override { return state->ended(); }
};

} // namespace

TransactionState::~TransactionState() {
    rollback();
}

std::shared_ptr<Connection> TransactionState::connection(LONG& status) {
    std::lock_guard<std::mutex> hold(m_mutex);
    // No phase leads back to Open, so an ended transaction can't take up a new connection.
    if (m_phase != Phase::Open) {
        status = ERROR_TRANSACTION_NOT_ACTIVE;
        return nullptr;
    }
    if (m_connection == nullptr) {
        // Kept in a local until its transaction has begun: a failed try leaves the member null,
        // and the next call tries again. A store that can only be read gives null here too.
        std::shared_ptr<Connection> connection = newConnection();
        if (connection == nullptr || !connection->beginTransaction()) {
            status = ERROR_ACCESS_DENIED;
            return nullptr;
        }
        m_connection = connection;
    }
    status = ERROR_SUCCESS;
    return m_connection;
}

bool TransactionState::commit() {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_phase != Phase::Open) {
        return false;
    }
    bool committed = true;
    if (m_connection != nullptr) {
        // Waits for a registry call running on this connection to finish. The state's lock is
        // taken first, then the connection's, here and in rollback; keep that order, or the two
        // could deadlock.
        std::lock_guard<std::recursive_mutex> holdConnection(m_connection->mutex());
        committed = m_connection->commitTransaction();
    }
    // A failed commit ends the transaction as well: it can't be tried again, and a later rollback
    // returns false.
    m_phase = committed ? Phase::Committed : Phase::RolledBack;
    m_connection.reset();
    return committed;
}

bool TransactionState::rollback() {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_phase != Phase::Open) {
        return false;
    }
    if (m_connection != nullptr) {
        std::lock_guard<std::recursive_mutex> holdConnection(m_connection->mutex());
        m_connection->rollbackTransaction();
    }
    m_phase = Phase::RolledBack;
    // Dropped only after the block above has released the connection's mutex, which may be
    // destroyed with it.
    m_connection.reset();
    return true;
}

bool TransactionState::ended() {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_phase != Phase::Open;
}

std::shared_ptr<TransactionState> transactionOf(HANDLE handle) {
    std::shared_ptr<TransactionState> found;
    kernel_detail::withObject<TransactionObject>(
        handle, [&found](TransactionObject& object) { found = object.state; });
    return found;
}

} // namespace registry_detail

HANDLE WINAPI CreateTransaction(LPSECURITY_ATTRIBUTES, LPGUID, DWORD, DWORD, DWORD, DWORD, LPWSTR) {
    return (new registry_detail::TransactionObject())->open();
}

BOOL WINAPI CommitTransaction(HANDLE transaction) {
    std::shared_ptr<registry_detail::TransactionState> state =
        registry_detail::transactionOf(transaction);
    // FALSE for a handle that is no transaction, and for one already committed or rolled back.
    return state != nullptr && state->commit() ? TRUE : FALSE;
}

BOOL WINAPI RollbackTransaction(HANDLE transaction) {
    std::shared_ptr<registry_detail::TransactionState> state =
        registry_detail::transactionOf(transaction);
    return state != nullptr && state->rollback() ? TRUE : FALSE;
}
