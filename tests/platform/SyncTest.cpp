// Critical sections and interlocked operations.
#include "platform/kernel/kernel.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Exercises the lock and the interlocked calls from one thread and from several. The first test
// shows nested entry by the owner and refusal for another thread; the two counter tests check that
// no update is lost among four threads. Each thread is joined before its result is read, so the
// locals it captures by reference outlive it.
TEST(CriticalSectionTest, IsRecursiveForItsOwnerAndExclusiveForOthers) {
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    EXPECT_TRUE(TryEnterCriticalSection(&section));
    BOOL otherGot = TRUE;
    std::thread([&] {
        // A blocking enter would hang here: this thread would wait for the section while its owner
        // waits in join.
        otherGot = TryEnterCriticalSection(&section);
        if (otherGot) {
            LeaveCriticalSection(&section);
        }
    }).join();
    EXPECT_FALSE(otherGot);
    // Two entries need two leaves; after the first one the section would still be owned.
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);
    std::thread([&] {
        otherGot = TryEnterCriticalSection(&section);
        if (otherGot) {
            LeaveCriticalSection(&section);
        }
    }).join();
    EXPECT_TRUE(otherGot);
    DeleteCriticalSection(&section);
}

TEST(CriticalSectionTest, GuardsAPlainCounterAcrossThreads) {
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    long counter = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                EnterCriticalSection(&section);
                // The increment reads, adds and writes, so without the section two threads could
                // both read 7 and both store 8.
                ++counter;
                LeaveCriticalSection(&section);
            }
        });
    }
    for (std::thread& w : workers) {
        w.join();
    }
    EXPECT_EQ(counter, 40000);
    DeleteCriticalSection(&section);
}

TEST(InterlockedTest, ReturnValuesAreTheDocumentedOnes) {
    LONG value = 5;
    // Increment and decrement return the new value, the exchanges the old one.
    EXPECT_EQ(InterlockedIncrement(&value), 6);
    EXPECT_EQ(InterlockedDecrement(&value), 5);
    EXPECT_EQ(InterlockedExchange(&value, 9), 5);
    EXPECT_EQ(value, 9);
    EXPECT_EQ(InterlockedCompareExchange(&value, 1, 8), 9); // no match: unchanged
    EXPECT_EQ(value, 9);
    EXPECT_EQ(InterlockedCompareExchange(&value, 1, 9), 9); // match: replaced
    EXPECT_EQ(value, 1);
}

TEST(InterlockedTest, ConcurrentIncrementsAndDecrementsBalance) {
    LONG value = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&value, t] {
            for (int i = 0; i < 20000; ++i) {
                // Threads 0 and 2 add 20000 each, threads 1 and 3 subtract as much, so the sum is
                // 0.
                if (t % 2 == 0) {
                    InterlockedIncrement(&value);
                } else {
                    InterlockedDecrement(&value);
                }
            }
        });
    }
    for (std::thread& w : workers) {
        w.join();
    }
    EXPECT_EQ(value, 0);
}

} // namespace
