// The one object behind every kernel handle (events and threads): a signalled state that
// WaitForSingleObject waits for, shared by the handle table and whoever is still using it.
#pragma once

#include "platform/kernel/kernel.h"

#include <condition_variable>
#include <mutex>

namespace kernel_detail {

class KernelObject {
public:
    KernelObject() = default;
    virtual ~KernelObject() = default;
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;

    // Waits until signalled (INFINITE: no limit); true when signalled in time.
    bool wait(DWORD milliseconds);
    void addRef();
    void release();

    // The table of open handles: a closed or foreign handle is refused, not dereferenced.
    HANDLE open();
    // The object behind a handle, with a reference the caller must release; null when unknown.
    static KernelObject* fromHandle(HANDLE handle);
    // Removes the handle from the table and drops the table's reference; false when unknown.
    static bool close(HANDLE handle);

protected:
    // Under m_mutex: whether the object is signalled now; an auto-reset event consumes it here.
    virtual bool takeSignal() = 0;

    std::mutex m_mutex;
    std::condition_variable m_signal;

private:
    long m_references = 1;
};

// Runs an operation on the object of kind Kind behind a handle; FALSE for an unknown handle or an
// object of another kind.
template <typename Kind, typename Operation> BOOL withObject(HANDLE handle, Operation operation) {
    KernelObject* object = KernelObject::fromHandle(handle);
    if (object == nullptr) {
        return FALSE;
    }
    Kind* kind = dynamic_cast<Kind*>(object);
    if (kind != nullptr) {
        operation(*kind);
    }
    object->release();
    return kind != nullptr ? TRUE : FALSE;
}

} // namespace kernel_detail
