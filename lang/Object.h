// lang::Object, the root of every library class: a reference count, a recursive monitor made on
// first use, wait/notify on one event, and class identity by name.
#pragma once

#include "lang/ObjectI.h"
#include "platform/kernel/kernel.h"

#include <atomic>

namespace lang {

// The interface root is a virtual base, so a class that is both an Object and an interface
// (lang::Runnable) answers the interface's counting and locking from its Object part.
class Object : public virtual ObjectI {
public:
    Object();
    // A copy is a new object: count 1, no monitor, no event; only the derived fields are copied.
    Object(const Object& other);
    Object& operator=(const Object& other);
    virtual ~Object();

    int addRef() override;
    int release() override;
    void lock() override;
    void unlock() override;
    int hashCode() const override;
    bool equals(const Object* other) const override;
    String toString() const override;
    void wait(int ms) override;
    void wait() override;
    void notify() override;
    void notifyAll() override;
    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override;

    // How often the owning thread holds the monitor now (only meaningful to that thread).
    int getLockDepth() const { return m_lockDepth; }

private:
    void createMonitor();

    LONG m_refCount;
    CRITICAL_SECTION m_monitor;
    std::atomic<HANDLE> m_waitEvent;
    int m_lockDepth;
    std::atomic<bool> m_monitorCreated;
    // The thread holding the monitor (0: none), so wait never releases a monitor it does not hold.
    std::atomic<DWORD> m_owner;
};

// Drops a reference when there is an object to drop; release itself needs an object to call.
inline void safeRelease(ObjectI* object) {
    if (object != nullptr) {
        object->release();
    }
}

// Points a held reference at another object: the new one is referenced before the old one is
// dropped, so holding the same object again is safe.
template <typename T> void holdReference(T*& held, T* object) {
    if (object != nullptr) {
        object->addRef();
    }
    safeRelease(held);
    held = object;
}

} // namespace lang
