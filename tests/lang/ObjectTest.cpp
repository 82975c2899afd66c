// lang::Object: reference counts across threads, the lazily made monitor, wait/notify, and
// class identity; ObjectLock and the interface root.
#include "lang/ByteArray.h"
#include "lang/Exception.h"
#include "lang/IntArray.h"
#include "lang/Integer.h"
#include "lang/NumberUtil.h"
#include "lang/ObjectLock.h"
#include "lang/Runnable.h"
#include "lang/StringArray.h"
#include "lang/TArray.h"
#include "util/Hashtable.h"
#include "util/TVector.h"
#include "util/Vector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// An object that reports its destruction.
class Tracked : public lang::Object {
public:
    // The flag belongs to the test and is written by the destructor, so it has to outlive the
    // object.
    explicit Tracked(bool* destroyed) : m_destroyed(destroyed) {}
    ~Tracked() override { *m_destroyed = true; }

private:
    bool* m_destroyed;
};

// Work that is both an object and a Runnable, as a thread's target is.
class Job : public lang::Object, public lang::Runnable {
public:
    void run() override { ++runs; }
    bool isInstanceOf(const char* className) const override {
        // Job has two bases with their own identity chains, so it asks both after its own name;
        // without the second call it would deny being a Runnable.
        return lstrcmpA(className, "Job") == 0 || Object::isInstanceOf(className) ||
               Runnable::isInstanceOf(className);
    }
    const char* getClassName() const override { return "Job"; }
    int runs = 0;
};

// Runs body on several threads at once, passing each its index, and joins them all before
// returning. Because of the join, body may capture the caller's locals by reference.
void runAll(int threads, const std::function<void(int)>& body) {
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back(body, t);
    }
    for (std::thread& w : workers) {
        w.join();
    }
}

TEST(ObjectTest, ReferencesFromManyThreadsBalanceAndTheLastReleaseDestroys) {
    bool destroyed = false;
    Tracked* object = new Tracked(&destroyed);
    // Each thread adds 10000 references and drops 10000. The creator's reference is held
    // throughout, so the count cannot reach zero in any interleaving, while a lost update would
    // show in the exact counts checked afterwards.
    runAll(8, [object](int) {
        for (int i = 0; i < 5000; ++i) {
            object->addRef();
            object->addRef();
            object->release();
            object->release();
        }
    });
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(object->addRef(), 2);
    EXPECT_EQ(object->release(), 1);
    // Drops the creator's reference, the last one, and the destructor sets the flag.
    object->release();
    EXPECT_TRUE(destroyed);
    lang::safeRelease(nullptr); // nothing to drop, nothing happens
}

TEST(ObjectTest, FreshObjectLockedByManyThreadsAtOnceGetsOneMonitor) {
    // The race is only over the first lock of an object, so each round needs a fresh one, and many
    // rounds raise the chance of hitting it.
    for (int round = 0; round < 50; ++round) {
        lang::Object* fresh = new lang::Object();
        std::atomic<int> ready{0};
        std::atomic<int> inside{0};
        std::atomic<bool> overlapped{false};
        runAll(4, [&](int) {
            ++ready;
            // A starting gate: no thread goes on until all four are running, so that their first
            // lock calls fall close together.
            while (ready.load() < 4) {
                std::this_thread::yield();
            }
            fresh->lock();
            // Whoever is alone inside gets 1. If two threads had each made a monitor of their own,
            // both could be inside and the second would get 2.
            if (++inside != 1) {
                overlapped = true;
            }
            // Giving up the processor while inside leaves room for a wrongly admitted thread to
            // show itself.
            std::this_thread::yield();
            --inside;
            fresh->unlock();
        });
        ASSERT_FALSE(overlapped) << "round " << round;
        fresh->release();
    }
}

TEST(ObjectTest, TimedWaitFromDepthTwoReleasesTheMonitorAndRestoresTheDepth) {
    lang::Object object;
    object.lock();
    object.lock();
    object.wait(10); // nobody notifies: the time-out ends it
    // The wait gave up both levels and took both back; a depth of 1 would make the second unlock
    // at the end one too many.
    EXPECT_EQ(object.getLockDepth(), 2);

    // While waiting, the monitor is free for another thread, which can then wake us.
    std::atomic<bool> entered{false};
    // The helper is started while this thread holds the monitor at depth two, so its lock can
    // succeed only after the wait has given up both levels.
    std::thread helper([&] {
        object.lock();
        entered = true;
        object.notify();
        object.unlock();
    });
    // The limit bounds the wait. Had the wait kept even one level, the helper would still be
    // outside and entered would be false here.
    object.wait(60000);
    EXPECT_TRUE(entered.load());
    EXPECT_EQ(object.getLockDepth(), 2);
    // Joining with the monitor held does not block, because the wait got the monitor back only
    // after the helper had unlocked it.
    helper.join();
    object.unlock();
    object.unlock();
    EXPECT_EQ(object.getLockDepth(), 0);
}

TEST(ObjectTest, NotifyBeforeWaitIsLost) {
    lang::Object object;
    object.lock();
    object.wait(1); // makes the event, so the early notify has something to set
    // Nobody is waiting at this point, so this notify must leave nothing behind for the next wait.
    object.notify();
    std::atomic<bool> helperNotified{false};
    std::thread helper([&] {
        object.lock(); // only possible once the wait below has released the monitor
        helperNotified = true;
        object.notify();
        object.unlock();
    });
    // Had the early notify counted, this wait would return before the helper's notify.
    object.wait(60000);
    // A remembered early notify would have ended the wait with the flag still false.
    EXPECT_TRUE(helperNotified.load());
    object.unlock();
    helper.join();
}

TEST(ObjectTest, NotifyAllWakesEveryWaiter) {
    lang::Object object;
    // A plain int is enough, since it is read and written only under the object's monitor; woken
    // is atomic because it is also read without the monitor.
    int waiting = 0;
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) {
        waiters.emplace_back([&] {
            object.lock();
            ++waiting;
            // This wait has no time-out, so a waiter that missed the notifyAll would hang the test
            // at the join.
            object.wait();
            ++woken;
            object.unlock();
        });
    }
    // Polls under the monitor until all three have counted themselves, and yields between tries so
    // that the waiters can get in. Notifying sooner could miss a thread that is not waiting yet.
    for (bool sent = false; !sent; std::this_thread::yield()) {
        object.lock();
        if (waiting == 3) { // every waiter holds the monitor until its wait releases it
            object.notifyAll();
            sent = true;
        }
        object.unlock();
    }
    for (std::thread& w : waiters) {
        w.join();
    }
    EXPECT_EQ(woken.load(), 3);
}

TEST(ObjectTest, WaitWithoutHoldingTheMonitorReleasesNothing) {
    lang::Object object;
    std::atomic<bool> held{false};
    std::atomic<bool> done{false};
    std::thread owner([&] {
        object.lock();
        held = true;
        while (!done.load()) {
            std::this_thread::yield();
        }
        // The owner checks its own depth after the other thread's wait has returned; a stray
        // release would have taken it from 1 to 0.
        EXPECT_EQ(object.getLockDepth(), 1);
        object.unlock();
    });
    while (!held.load()) {
        std::this_thread::yield();
    }
    object.wait(1); // must not unlock the other thread's monitor
    // Set after the wait, so the owner holds the monitor for the whole of it.
    done = true;
    owner.join();
}

TEST(ObjectTest, ObjectLockHoldsMonitorAndReferenceUntilTheBlockLeaves) {
    lang::Object* object = new lang::Object();
    try {
        ObjectLock hold(object);
        EXPECT_EQ(object->getLockDepth(), 1);
        EXPECT_EQ(object->addRef(), 3); // the creator's, the guard's and this one
        object->release();
        // Leaving by exception shows that the guard cleans up during unwinding, not just at the
        // normal end of the block.
        throw new lang::Exception("leaving");
    } catch (lang::Exception* e) {
        // Exceptions are thrown as counted pointers, so the catcher drops the reference.
        e->release();
    }
    EXPECT_EQ(object->getLockDepth(), 0);
    // A second thread proves the monitor is really free: had the guard kept it, this lock would
    // block and the join would not return.
    std::thread([object] {
        object->lock();
        object->unlock();
    }).join();
    {
        // With true as second argument the guard locks but leaves the count alone, so addRef gives
        // 2 where the plain guard gave 3.
        ObjectLock borrowed(object, true);
        EXPECT_EQ(object->addRef(), 2); // no reference of its own
        object->release();
    }
    // Still 2 after the guard has gone, so it did not release a reference it had not taken.
    EXPECT_EQ(object->addRef(), 2);
    object->release();
    object->release();
}

TEST(ObjectTest, ClassIdentityFollowsEachChain) {
    lang::Object object;
    lang::String text("x");
    lang::Integer integer(1);
    lang::Exception exception("e");
    lang::ObjectArray objects;
    lang::TArray<lang::Integer> typed;
    lang::StringArray strings;
    lang::IntArray ints;
    lang::ByteArray bytes;
    util::Vector vector(1);
    util::Hashtable table;
    util::TVector<int*> pointers;
    // The enumeration is a counted object, so the deleter releases it instead of deleting it.
    // Declared after the table, it also goes before the table does.
    std::unique_ptr<util::Hashtable::HTEnum, void (*)(util::Hashtable::HTEnum*)> walk(
        table.keys(), [](util::Hashtable::HTEnum* e) { e->release(); });
    Job job;

    struct Case {
        const lang::ObjectI* object;
        const char* className;
        std::vector<const char*> answersTrue;
        std::vector<const char*> answersFalse;
    };
    // Each row gives an object's own name, the names it must accept and near misses it must deny.
    // Typed arrays and vectors answer with the name of their untyped base, and a null name is
    // simply false.
    const Case cases[] = {
        {&object, "Object", {"Object"}, {"lang.Object", "object", "", nullptr}},
        {&text, "String", {"String", "Object"}, {"Integer", "string"}},
        {&integer, "Integer", {"Integer", "Object"}, {"String"}},
        {&exception, "Exception", {"Exception", "Object"}, {"String"}},
        {&objects, "ObjectArray", {"ObjectArray", "Object"}, {"TArray"}},
        {&typed, "ObjectArray", {"ObjectArray", "Object"}, {"TArray", "Integer"}},
        {&strings, "StringArray", {"StringArray", "ObjectArray", "Object"}, {"String"}},
        {&ints, "IntArray", {"IntArray", "Object"}, {"ObjectArray"}},
        {&bytes, "ByteArray", {"ByteArray", "Object"}, {"IntArray"}},
        {&vector, "Vector", {"Vector", "Object"}, {"Hashtable"}},
        {&table, "Hashtable", {"Hashtable", "Object"}, {"Vector"}},
        {&pointers, "TVectorBase", {"TVectorBase", "Object"}, {"TVector", "Vector"}},
        {walk.get(), "Runnable", {"Runnable", "Object"}, {"HTEnum", "Enumeration"}},
        {static_cast<lang::Object*>(&job), "Job", {"Job", "Object", "Runnable"}, {"Thread"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        EXPECT_STREQ(c.object->getClassName(), c.className);
        for (const char* name : c.answersTrue) {
            EXPECT_TRUE(c.object->isInstanceOf(name)) << name;
        }
        for (const char* name : c.answersFalse) {
            EXPECT_FALSE(c.object->isInstanceOf(name)) << (name ? name : "(null)");
        }
    }
}

TEST(ObjectTest, RunnableTakesCountingAndLockingFromItsObjectPart) {
    Job* job = new Job();
    lang::Runnable* runnable = job;
    // Counting through the interface reaches the same count as the object: the creator's reference
    // and this one make 2.
    EXPECT_EQ(runnable->addRef(), 2);
    runnable->lock();
    EXPECT_EQ(job->getLockDepth(), 1);
    runnable->unlock();
    runnable->run();
    EXPECT_EQ(job->runs, 1);
    EXPECT_TRUE(runnable->isInstanceOf("Job"));
    // Both releases go through the interface; the second drops the last reference, so runs has to
    // be read before it.
    runnable->release();
    runnable->release();
}

TEST(ObjectTest, EqualityAndHashCodes) {
    lang::Object a;
    lang::Object b;
    lang::Integer five(5);
    lang::Integer alsoFive(5);
    lang::Integer six(6);
    lang::String fiveText("5");
    EXPECT_TRUE(a.equals(&a));
    EXPECT_FALSE(a.equals(&b));
    EXPECT_EQ(a.hashCode(), 0);
    EXPECT_TRUE(five.equals(&alsoFive));
    EXPECT_FALSE(five.equals(&six));
    // Equal text is not enough: an Integer 5 and a String "5" differ by class.
    EXPECT_FALSE(five.equals(&fiveText));
    EXPECT_FALSE(five.equals(nullptr));
    EXPECT_EQ(five.hashCode(), 5);
    EXPECT_EQ(five.intValue(), 5);
    EXPECT_TRUE(a.toString().equals("lang.Object"));
    EXPECT_TRUE(five.toString().equals("lang.Object")); // Integer keeps the root's text
}

TEST(ObjectTest, CopiesAreNewObjectsWithTheirOwnCountAndMonitor) {
    lang::Integer original(7);
    // The original gets a count of 2 and a lock depth of 1 first. A copy that took these over
    // would show depth 1 and answer 3 to addRef, instead of 0 and 2.
    original.addRef();
    original.lock();
    lang::Integer copy(original);
    EXPECT_EQ(copy.intValue(), 7);
    EXPECT_EQ(copy.getLockDepth(), 0);
    EXPECT_EQ(copy.addRef(), 2);
    original.unlock();
}

TEST(ExceptionTest, CarriesItsMessage) {
    lang::String message("Error Opening ");
    message.append("cards.png");
    const lang::Exception fromText("Index out of range");
    const lang::Exception fromString(message);
    // Changing the source string after construction shows that the exception keeps text of its
    // own.
    message.append("!");
    EXPECT_TRUE(fromText.toString().equals("Index out of range"));
    EXPECT_TRUE(fromString.toString().equals("Error Opening cards.png"));
}

TEST(NumberUtilTest, ParseIntAndTies) {
    struct Case {
        const char* text;
        int value;
    };
    // Parsing skips leading blanks and stops at the first character that is no digit, so "-17x"
    // gives -17; text without a number, empty text and null all give 0.
    const Case cases[] = {{"42", 42}, {"-17x", -17}, {"  8", 8}, {"abc", 0}, {"", 0}, {nullptr, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(lang::parseInt(c.text), c.value) << (c.text ? c.text : "(null)");
    }
    EXPECT_EQ(lang::minDouble(1.0, 2.0), 1.0);
    EXPECT_EQ(lang::maxDouble(1.0, 2.0), 2.0);
    // On a tie the second argument comes back: visible with signed zeros.
    EXPECT_TRUE(std::signbit(lang::minDouble(0.0, -0.0)));
    // The two zeros compare equal, so only the sign bit can tell which argument was returned.
    EXPECT_FALSE(std::signbit(lang::maxDouble(-0.0, 0.0)));
}

} // namespace
