// Waiting, reference counting and the handle table shared by events and threads.
#include "platform/kernel/KernelObject.h"

#include <chrono>
#include <unordered_set>

namespace kernel_detail {

namespace {

// Keeps kernel objects alive while a handle or a running call needs them. A handle is the object's
// address, but it is dereferenced only after being found in the table, which tableMutex guards.
// Calls borrow a reference through fromHandle and release it when done; closing gives up the
// table's own.
std::mutex& tableMutex() {
    static std::mutex mutex;
    return mutex;
}

std::unordered_set<KernelObject*>& table() {
    // The set is never destroyed, so handles can still be looked up while static objects are being
    // torn down at exit.
    static std::unordered_set<KernelObject*>* handles = new std::unordered_set<KernelObject*>();
    return *handles;
}

} // namespace

bool KernelObject::wait(DWORD milliseconds) {
    std::unique_lock<std::mutex> hold(m_mutex);
    if (milliseconds == INFINITE) {
        // takeSignal is tested before blocking and again after each wake-up, so an earlier signal
        // is not missed and a spurious wake-up does not end the wait.
        m_signal.wait(hold, [this] { return takeSignal(); });
        return true;
    }
    return m_signal.wait_for(hold, std::chrono::milliseconds(milliseconds),
                             [this] { return takeSignal(); });
}

void KernelObject::addRef() {
    __atomic_add_fetch(&m_references, 1, __ATOMIC_RELAXED);
}

void KernelObject::release() {
    if (__atomic_sub_fetch(&m_references, 1, __ATOMIC_ACQ_REL) == 0) {
        delete this;
    }
}

HANDLE KernelObject::open() {
    std::lock_guard<std::mutex> hold(tableMutex());
    // The table takes over the reference the object was created with, so no addRef is needed.
    table().insert(this);
    return static_cast<HANDLE>(this);
}

KernelObject* KernelObject::fromHandle(HANDLE handle) {
    std::lock_guard<std::mutex> hold(tableMutex());
    auto found = table().find(static_cast<KernelObject*>(handle));
    if (found == table().end()) {
        return nullptr;
    }
    (*found)->addRef();
    return *found;
}

bool KernelObject::close(HANDLE handle) {
    KernelObject* object = nullptr;
    {
        std::lock_guard<std::mutex> hold(tableMutex());
        auto found = table().find(static_cast<KernelObject*>(handle));
        if (found == table().end()) {
            return false;
        }
        object = *found;
        table().erase(found);
    }
    // Released after the table is unlocked, so a destructor never runs under tableMutex.
    object->release();
    return true;
}

} // namespace kernel_detail

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    kernel_detail::KernelObject* object = kernel_detail::KernelObject::fromHandle(handle);
    if (object == nullptr) {
        return WAIT_FAILED;
    }
    // The borrowed reference keeps the object alive even if another thread closes the handle
    // during the wait.
    bool signalled = object->wait(milliseconds);
    object->release();
    return signalled ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

BOOL CloseHandle(HANDLE handle) {
    return kernel_detail::KernelObject::close(handle) ? TRUE : FALSE;
}
