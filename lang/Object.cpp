// lang::Object: reference counting, the lazily created monitor and wait/notify.
#include "lang/Object.h"

#include "lang/String.h"

#include <mutex>

namespace lang {

namespace {

// Guards the lazy creation of every object's monitor; it lives as long as the process.
struct MonitorInitLock {
    CRITICAL_SECTION section;
    // Lets the section be initialised once, however many threads build their first objects
    // together.
    std::once_flag ready;
};

MonitorInitLock monitorInitLock;

// Each Object constructor comes through here, so the section is ready before a lock() can reach
// createMonitor.
void initMonitorInitLock() {
    std::call_once(monitorInitLock.ready,
                   [] { InitializeCriticalSection(&monitorInitLock.section); });
}

} // namespace

Object::Object()
    : m_refCount(1), m_waitEvent(nullptr), m_lockDepth(0), m_monitorCreated(false), m_owner(0) {
    // m_monitor stays raw memory until the first lock(); m_monitorCreated tells the two states
    // apart.
    initMonitorInitLock();
}

Object::Object(const Object&) : Object() {}

// Count, monitor and event belong to the object itself, not to its value, so assignment leaves
// them alone.
Object& Object::operator=(const Object&) {
    return *this;
}

Object::~Object() {
    if (m_monitorCreated.load(std::memory_order_acquire)) {
        DeleteCriticalSection(&m_monitor);
    }
    HANDLE event = m_waitEvent.load();
    if (event != nullptr) {
        CloseHandle(event);
    }
}

int Object::addRef() {
    return InterlockedIncrement(&m_refCount);
}

int Object::release() {
    // The count is kept in a local because the member is gone after delete: a count of 1 drops to
    // 0, the object is destroyed and 0 is returned.
    LONG count = InterlockedDecrement(&m_refCount);
    if (count < 1) {
        delete this;
    }
    return count;
}

void Object::createMonitor() {
    EnterCriticalSection(&monitorInitLock.section);
    // Checked again inside the section: of two threads that both saw false in lock(), the second
    // finds true here and must not initialise the monitor twice.
    if (!m_monitorCreated.load(std::memory_order_relaxed)) {
        InitializeCriticalSection(&m_monitor);
        // Stored last, with release order, so that a thread reading true in lock() also sees the
        // finished monitor.
        m_monitorCreated.store(true, std::memory_order_release);
    }
    LeaveCriticalSection(&monitorInitLock.section);
}

void Object::lock() {
    if (!m_monitorCreated.load(std::memory_order_acquire)) {
        createMonitor();
    }
    EnterCriticalSection(&m_monitor);
    m_owner.store(GetCurrentThreadId(), std::memory_order_relaxed);
    ++m_lockDepth;
}

void Object::unlock() {
    // Depth and owner change before the monitor is left; afterwards another thread may already be
    // writing them.
    if (--m_lockDepth == 0) {
        m_owner.store(0, std::memory_order_relaxed);
    }
    LeaveCriticalSection(&m_monitor);
}

int Object::hashCode() const {
    return 0;
}

bool Object::equals(const Object* other) const {
    return other == this;
}

String Object::toString() const {
    return String("lang.Object");
}

void Object::wait(int ms) {
    HANDLE event = m_waitEvent.load();
    if (event == nullptr) {
        // Two threads waiting without the monitor may both get here: one event wins.
        HANDLE created = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        if (m_waitEvent.compare_exchange_strong(event, created)) {
            event = created;
        } else {
            CloseHandle(created);
        }
    }
    // Reset while the monitor is still held: a notifier that has to take the monitor first can
    // then only signal after this, and its signal is not wiped out.
    ResetEvent(event);
    // A thread that locked twice has depth 2: it unlocks twice, waits, then locks twice again. A
    // thread that is not the owner gets 0 and unlocks nothing.
    int depth = m_owner.load(std::memory_order_relaxed) == GetCurrentThreadId() ? m_lockDepth : 0;
    for (int i = 0; i < depth; ++i) {
        unlock();
    }
    WaitForSingleObject(event, ms < 0 ? INFINITE : static_cast<DWORD>(ms));
    for (int i = 0; i < depth; ++i) {
        lock();
    }
}

void Object::wait() {
    wait(-1);
}

void Object::notify() {
    HANDLE event = m_waitEvent.load();
    // No event means that no thread has waited on this object yet.
    if (event != nullptr) {
        SetEvent(event);
    }
}

void Object::notifyAll() {
    notify();
}

bool Object::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "Object") == 0;
}

const char* Object::getClassName() const {
    return "Object";
}

} // namespace lang
