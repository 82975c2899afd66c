// lang::Thread on the kernel's thread start, wait and handle calls.
#include "lang/Thread.h"

#include "lang/Exception.h"

namespace lang {

Thread::Thread(Runnable* target) : m_target(target), m_running(0), m_thread(nullptr) {
    if (m_target != nullptr && m_target != static_cast<Runnable*>(this)) {
        m_target->addRef();
    }
}

Thread::~Thread() {
    if (m_target != nullptr && m_target != static_cast<Runnable*>(this)) {
        m_target->release();
    }
    if (m_thread != nullptr) {
        CloseHandle(m_thread);
    }
}

void Thread::start() {
    if (InterlockedCompareExchange(&m_running, 1, 0) != 0) {
        return;
    }
    if (m_thread != nullptr) {
        CloseHandle(m_thread);
        m_thread = nullptr;
    }
    // The new thread's reference, taken before it exists so no release by the owner can end
    // this Thread before the thread runs.
    addRef();
    unsigned id = 0;
    m_thread =
        reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &Thread::threadProc, this, 0, &id));
    if (m_thread == nullptr) {
        InterlockedExchange(&m_running, 0);
        release();
    }
}

unsigned WINAPI Thread::threadProc(void* parameter) {
    Thread* thread = static_cast<Thread*>(parameter);
    if (thread->m_target != nullptr) {
        try {
            thread->m_target->run();
        } catch (Exception* error) {
            // Nothing above this thread could catch it; ending the process is worse.
            OutputDebugStringA("Thread: run ended with an exception\n");
            error->release();
        }
    }
    InterlockedExchange(&thread->m_running, 0);
    thread->release();
    return 0;
}

void Thread::join(int ms) {
    if (m_thread != nullptr) {
        WaitForSingleObject(m_thread, ms == 0 ? INFINITE : static_cast<DWORD>(ms));
    }
}

bool Thread::isRunning() const {
    return InterlockedCompareExchange(const_cast<volatile LONG*>(&m_running), 0, 0) != 0;
}

void Thread::sleep(int ms) {
    Sleep(ms < 0 ? 0 : static_cast<DWORD>(ms));
}

bool Thread::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "Thread") == 0 || Object::isInstanceOf(className) ||
           Runnable::isInstanceOf(className);
}

} // namespace lang
