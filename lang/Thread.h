// lang::Thread runs a lang::Runnable's run on a new system thread; the loading frame loads all
// description files this way, off the window thread.
#pragma once

#include "lang/Object.h"
#include "lang/Runnable.h"

namespace lang {

class Thread : public Object, public Runnable {
public:
    // Keeps the target with a reference (none when the target is this thread's own Runnable part).
    explicit Thread(Runnable* target);
    ~Thread() override;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the target's run on a new thread; does nothing while running. The new thread holds a
    // reference to this Thread from here until run returns, so the owner may release it at once.
    // A thread that cannot be created leaves this Thread not running.
    void start();
    // Waits for the thread to end, at most ms milliseconds; 0 waits without limit.
    void join(int ms);
    // Whether a started run has not finished yet.
    bool isRunning() const;
    static void sleep(int ms);

    // The Thread's own Runnable part does nothing.
    void run() override {}

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "Thread"; }

private:
    static unsigned WINAPI threadProc(void* parameter);

    Runnable* m_target;
    volatile LONG m_running;
    HANDLE m_thread;
};

} // namespace lang
