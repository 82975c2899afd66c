// lang::Thread: joins with and without a time-out, one run per start while running, restarts, and
// the thread's own reference that lets the owner let go at once; a start that fails is not running.
#include "lang/Thread.h"

#include "platform/kernel/kernel_testing.h"

#include <atomic>
#include <gtest/gtest.h>

namespace {

// A run that counts itself and waits for its gate before it ends.
class Gate : public lang::Object, public lang::Runnable {
public:
    explicit Gate(HANDLE destroyed = nullptr)
        : m_open(CreateEventA(nullptr, TRUE, FALSE, nullptr)), m_destroyed(destroyed) {}
    ~Gate() override {
        CloseHandle(m_open);
        if (m_destroyed != nullptr) {
            SetEvent(m_destroyed);
        }
    }

    void open() { SetEvent(m_open); }
    void run() override {
        ++runs;
        WaitForSingleObject(m_open, INFINITE);
        finished = true;
    }
    bool isInstanceOf(const char* name) const override { return Object::isInstanceOf(name); }
    const char* getClassName() const override { return "Gate"; }

    std::atomic<int> runs{0};
    std::atomic<bool> finished{false};

private:
    HANDLE m_open;
    HANDLE m_destroyed;
};

// A Thread that signals when it is destroyed.
class WatchedThread : public lang::Thread {
public:
    WatchedThread(lang::Runnable* target, HANDLE destroyed)
        : Thread(target), m_destroyed(destroyed) {}
    ~WatchedThread() override { SetEvent(m_destroyed); }

private:
    HANDLE m_destroyed;
};

class ThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_gate = new Gate();
        m_destroyed = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    }
    void TearDown() override {
        m_gate->open();
        m_gate->release();
        CloseHandle(m_destroyed);
    }
    bool destroyed(DWORD ms) { return WaitForSingleObject(m_destroyed, ms) == WAIT_OBJECT_0; }

    Gate* m_gate;
    HANDLE m_destroyed;
};

TEST_F(ThreadTest, JoinWithoutLimitWaitsUntilRunReturns) {
    lang::Thread* thread = new lang::Thread(m_gate);
    m_gate->open();
    thread->start();
    thread->join(0);
    EXPECT_TRUE(m_gate->finished);
    EXPECT_FALSE(thread->isRunning());
    thread->release();
}

TEST_F(ThreadTest, JoinWithTimeOutReturnsWhileRunGoesOn) {
    lang::Thread* thread = new lang::Thread(m_gate);
    thread->start();
    thread->join(20);
    EXPECT_TRUE(thread->isRunning());
    EXPECT_FALSE(m_gate->finished);
    m_gate->open();
    thread->join(0);
    EXPECT_FALSE(thread->isRunning());
    EXPECT_TRUE(m_gate->finished);
    thread->release();
}

TEST_F(ThreadTest, StartWhileRunningRunsOnceAndStartAfterTheEndRunsAgain) {
    lang::Thread* thread = new lang::Thread(m_gate);
    thread->start();
    thread->start();
    m_gate->open();
    thread->join(0);
    EXPECT_EQ(m_gate->runs, 1);
    thread->start();
    thread->join(0);
    EXPECT_EQ(m_gate->runs, 2);
    thread->release();
}

TEST_F(ThreadTest, JoinBeforeAnyStartReturnsAtOnce) {
    lang::Thread* thread = new lang::Thread(m_gate);
    thread->join(0);
    EXPECT_FALSE(thread->isRunning());
    thread->release();
}

// The owner may drop the Thread and its target right after start: the running thread keeps the
// Thread alive, and the Thread its target, until run returns; then both go.
TEST_F(ThreadTest, OwnerMayReleaseTheThreadAtOnce) {
    HANDLE targetDestroyed = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    Gate* gate = new Gate(targetDestroyed);
    WatchedThread* thread = new WatchedThread(gate, m_destroyed);
    thread->start();
    thread->release();
    gate->open();
    gate->release();
    EXPECT_TRUE(WaitForSingleObject(targetDestroyed, 10000) == WAIT_OBJECT_0);
    EXPECT_TRUE(destroyed(0));
    CloseHandle(targetDestroyed);
}

// A thread that could not be created must not be marked running, or it could never start again,
// and must not keep a reference to itself.
TEST_F(ThreadTest, FailedStartIsNotRunningAndLeaksNothing) {
    WatchedThread* thread = new WatchedThread(m_gate, m_destroyed);
    {
        kernel_testing::DebugCapture quiet;
        kernel_testing::ThreadStartRefusal refusal;
        thread->start();
    }
    EXPECT_FALSE(thread->isRunning());
    EXPECT_EQ(m_gate->runs, 0);
    m_gate->open();
    thread->start();
    thread->join(0);
    EXPECT_EQ(m_gate->runs, 1);
    thread->release();
    EXPECT_TRUE(destroyed(0));
}

TEST_F(ThreadTest, ThreadWithoutTargetRunsNothing) {
    lang::Thread* thread = new lang::Thread(nullptr);
    thread->start();
    thread->join(0);
    EXPECT_FALSE(thread->isRunning());
    thread->release();
}

TEST_F(ThreadTest, AnswersItsClassNames) {
    lang::Thread* thread = new lang::Thread(nullptr);
    EXPECT_STREQ(thread->getClassName(), "Thread");
    for (const char* name : {"Thread", "Object", "Runnable"}) {
        EXPECT_TRUE(thread->isInstanceOf(name)) << name;
    }
    for (const char* name : {"Gate", "thread", "InputStream"}) {
        EXPECT_FALSE(thread->isInstanceOf(name)) << name;
    }
    thread->release();
}

} // namespace
