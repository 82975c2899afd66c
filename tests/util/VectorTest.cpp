// util::Vector: element order through the window moves, references held and dropped, bounds
// errors that leave the Vector intact, growth steps, and sharing between threads.
#include "util/Vector.h"
#include "lang/Exception.h"
#include "lang/Integer.h"
#include "lang/ObjectArray.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The values of a Vector of Integers, as text ("1 2 3"; "-" for a null slot).
std::string values(util::Vector& v) {
    // elementAt lends its pointer without adding a reference, so nothing is released here.
    std::string out;
    for (int i = 0; i < v.size(); ++i) {
        lang::Object* o = v.elementAt(i);
        out += (i ? " " : "") +
               (o ? std::to_string(static_cast<lang::Integer*>(o)->intValue()) : std::string("-"));
    }
    return out;
}

// The reference count of an object, read without changing it.
int references(lang::Object* o) {
    // addRef returns the raised count, so subtracting 1 gives the count before the call, and
    // release then restores it. The result is only meaningful while no other thread changes the
    // count.
    int count = o->addRef() - 1;
    o->release();
    return count;
}

// Both ends are included, so fill(v, 4, 12) appends nine elements. A new Integer starts with one
// reference held by its creator. addElement takes another, and the release leaves the Vector as
// the only owner, so removing the element also frees it.
void fill(util::Vector& v, int from, int to) {
    for (int i = from; i <= to; ++i) {
        lang::Integer* n = new lang::Integer(i);
        v.addElement(n);
        n->release();
    }
}

// As in fill, the local reference is dropped once the Vector holds its own.
void insertInt(util::Vector& v, int value, int index) {
    lang::Integer* n = new lang::Integer(value);
    v.insertElementAt(n, index);
    n->release();
}

void setInt(util::Vector& v, int value, int index) {
    lang::Integer* n = new lang::Integer(value);
    v.setElementAt(n, index);
    n->release();
}

// Exceptions are thrown as pointers to counted objects, so whoever catches one must release it.
// The text is copied into a std::string first, because it must outlive the exception. An operation
// that throws nothing gives an empty string, which fails a comparison with an expected message.
std::string thrownMessage(const std::function<void()>& operation) {
    try {
        operation();
    } catch (lang::Exception* e) {
        std::string message = e->toString().getBytes();
        e->release();
        return message;
    }
    return "";
}

// A full Vector grows by half its capacity, rounded down, but by at least one slot: 2 becomes 3, 4
// becomes 6, 6 becomes 9 and 9 becomes 13.
TEST(VectorTest, GrowsOneByOneFromCapacityZero) {
    util::Vector v(0);
    std::vector<int> seen;
    for (int i = 1; i <= 13; ++i) {
        // Adding one element at a time lets the check after it see each new capacity.
        fill(v, i, i);
        if (seen.empty() || seen.back() != v.capacity()) {
            seen.push_back(v.capacity());
        }
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 6, 9, 13}));
    EXPECT_EQ(values(v), "1 2 3 4 5 6 7 8 9 10 11 12 13");
}

TEST(VectorTest, OperationsKeepOrderWhicheverSideMoves) {
    struct Step {
        const char* name;
        void (*apply)(util::Vector&);
        const char* after;
    };
    const Step steps[] = {
        {"remove first (start advances)", [](util::Vector& v) { v.removeElementAt(0); },
         "2 3 4 5 6"},
        {"insert near front uses the free slot", [](util::Vector& v) { insertInt(v, 9, 1); },
         "2 9 3 4 5 6"},
        {"remove near back", [](util::Vector& v) { v.removeElementAt(4); }, "2 9 3 4 6"},
        {"remove near front", [](util::Vector& v) { v.removeElementAt(1); }, "2 3 4 6"},
        {"insert at count appends", [](util::Vector& v) { insertInt(v, 7, 4); }, "2 3 4 6 7"},
        {"insert near back", [](util::Vector& v) { insertInt(v, 5, 3); }, "2 3 4 5 6 7"},
        {"insert at front", [](util::Vector& v) { insertInt(v, 1, 0); }, "1 2 3 4 5 6 7"},
        {"set past the count leaves null between", [](util::Vector& v) { setInt(v, 10, 9); },
         "1 2 3 4 5 6 7 - - 10"},
        {"set replaces", [](util::Vector& v) { setInt(v, 8, 7); }, "1 2 3 4 5 6 7 8 - 10"},
        {"remove by equality",
         [](util::Vector& v) {
             // This Integer is a different object from the stored one, so the match must come from
             // equality, not from the pointer. The second attempt finds no other 4 and has to pass
             // over the null slot on its way to the end.
             lang::Integer four(4);
             EXPECT_TRUE(v.removeElement(&four));
             EXPECT_FALSE(v.removeElement(&four));
         },
         "1 2 3 5 6 7 8 - 10"},
        {"setSize cuts", [](util::Vector& v) { v.setSize(3); }, "1 2 3"},
        {"append after cuts", [](util::Vector& v) { fill(v, 4, 12); },
         "1 2 3 4 5 6 7 8 9 10 11 12"},
        {"remove all", [](util::Vector& v) { v.removeAllElements(); }, ""},
        {"append after emptying", [](util::Vector& v) { fill(v, 1, 2); }, "1 2"},
    };
    // The Vector starts exactly full, so the free slot used by the second step can only come from
    // the removal in the first. All steps run on this one object, each continuing from the text
    // before it.
    util::Vector v(6);
    fill(v, 1, 6);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.apply(v);
        EXPECT_EQ(values(v), step.after);
    }
}

// Each combination of capacity, size and index gets a new Vector and a std::vector as its model.
// For size 3 and index 2, the list 2 3 4 becomes 2 3 99 4 after the insertion and 2 99 4 after the
// removal.
TEST(VectorTest, AllInsertAndRemovePositionsAgreeWithAPlainList) {
    for (int capacity : {0, 3, 8}) {
        for (int size = 0; size <= 6; ++size) {
            for (int index = 0; index <= size; ++index) {
                SCOPED_TRACE(testing::Message() << capacity << "/" << size << "/" << index);
                util::Vector v(capacity);
                // One element more than needed is added because the next line removes the first,
                // which leaves the values 2 to size + 1.
                fill(v, 1, size + 1);
                v.removeElementAt(0); // leaves a free slot at the front
                std::vector<int> model;
                for (int i = 2; i <= size + 1; ++i) {
                    model.push_back(i);
                }
                insertInt(v, 99, index);
                model.insert(model.begin() + index, 99);
                // The left neighbour of the inserted element goes, or the last element if the
                // insertion was at the front. This line must run before the model is shortened,
                // since it takes the last index from the model's size. With size 0, the 99 itself
                // is removed and both lists end up empty.
                v.removeElementAt(index == 0 ? model.size() - 1 : index - 1);
                model.erase(model.begin() + (index == 0 ? model.size() - 1 : index - 1));
                std::string expected;
                for (size_t i = 0; i < model.size(); ++i) {
                    expected += (i ? " " : "") + std::to_string(model[i]);
                }
                ASSERT_EQ(values(v), expected);
            }
        }
    }
}

TEST(VectorTest, BoundsErrorsThrowAndLeaveTheVectorAndReferencesIntact) {
    util::Vector v(2);
    fill(v, 1, 3);
    // The test holds the only reference to this object, so a count above 1 later would mean that a
    // refused call had kept one.
    lang::Integer* extra = new lang::Integer(9);
    // This pointer is borrowed: it stays valid only because the failing operations below leave the
    // element in place.
    lang::Object* first = v.elementAt(0);
    struct Case {
        const char* name;
        std::function<void()> operation;
        const char* message;
    };
    const Case cases[] = {
        {"elementAt -1", [&] { v.elementAt(-1); }, "Index out of range"},
        {"elementAt count", [&] { v.elementAt(3); }, "Index out of range"},
        {"removeElementAt -1", [&] { v.removeElementAt(-1); }, "Index out of range"},
        {"removeElementAt count", [&] { v.removeElementAt(3); }, "Index out of range"},
        {"setElementAt -1", [&] { v.setElementAt(extra, -1); }, "Index out of range"},
        {"insertElementAt count + 1", [&] { v.insertElementAt(extra, 4); }, "Index out of bounds"},
        {"insertElementAt -1", [&] { v.insertElementAt(extra, -1); }, "Index out of bounds"},
    };
    // With three elements, inserting at 3 would be a valid append, so 4 is the first index that
    // insertElementAt refuses. For the other calls, 3 is already out of range.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(thrownMessage(c.operation), c.message);
        EXPECT_EQ(values(v), "1 2 3");
        EXPECT_EQ(references(extra), 1);
        EXPECT_EQ(references(first), 1); // the Vector's own
    }
    // The monitor was released as each exception left: another thread can take it.
    std::thread([&v] { EXPECT_EQ(v.size(), 3); }).join();
    extra->release();
}

// The same object may be stored more than once, and each slot counts separately. After the four
// insertions the order is b, a, a, null, so a has two references from the Vector plus the test's
// own, and b has one plus the test's own.
TEST(VectorTest, HoldsOneReferencePerElementAndDropsItOnEveryExit) {
    lang::Integer* a = new lang::Integer(1);
    lang::Integer* b = new lang::Integer(2);
    {
        util::Vector v(1);
        v.addElement(a);
        v.addElement(a);
        v.insertElementAt(b, 0);
        v.addElement(nullptr);
        EXPECT_EQ(references(a), 3);
        EXPECT_EQ(references(b), 2);
        v.setElementAt(b, 1); // replaces one a
        EXPECT_EQ(references(a), 2);
        EXPECT_EQ(references(b), 3);
        // Storing an element over itself must leave the count as it was, whatever the order of
        // taking and dropping references inside.
        v.setElementAt(b, 1); // the same element again
        EXPECT_EQ(references(b), 3);

        lang::ObjectArray copy;
        // copyInto resizes the empty array to the element count and adds a reference for each
        // copied element. The two slots with b raise its count from 3 to 5.
        v.copyInto(&copy);
        ASSERT_EQ(copy.length, 4);
        EXPECT_EQ(copy.data[2], a);
        EXPECT_EQ(copy.data[3], nullptr);
        EXPECT_EQ(references(b), 5);
        for (int i = 0; i < copy.length; ++i) {
            // The references added by copyInto belong to the caller, who has to drop them.
            // safeRelease is used because the last slot is null.
            lang::safeRelease(copy.data[i]);
        }
        v.removeElementAt(0);
        EXPECT_EQ(references(b), 2);
        EXPECT_EQ(v.indexOf(a), 1);
        // A null slot is present at index 2 by now, yet a search for null reports that nothing was
        // found.
        EXPECT_EQ(v.indexOf(nullptr), -1);
    }
    // Leaving the block destroyed the Vector, which dropped its remaining references, so only the
    // test's own are left.
    EXPECT_EQ(references(a), 1);
    EXPECT_EQ(references(b), 1);
    a->release();
    b->release();
}

// Asking for 3 with two elements and four slots changes nothing, as setSize adds no null elements.
// Asking for 20 reserves exactly 20 slots instead of growing by halves, and a negative size
// empties the Vector like 0.
TEST(VectorTest, SetSizeRaisesCapacityButNotCount) {
    util::Vector v(4);
    fill(v, 1, 2);
    v.setSize(3);
    EXPECT_EQ(v.size(), 2);
    EXPECT_EQ(v.capacity(), 4);
    v.setSize(20);
    EXPECT_EQ(v.size(), 2);
    EXPECT_EQ(v.capacity(), 20);
    v.setSize(-3);
    EXPECT_EQ(v.size(), 0);
}

TEST(VectorTest, SharedBetweenThreads) {
    // Capacity 0 forces the array to grow repeatedly while the threads compete for it.
    util::Vector v(0);
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&v] {
            for (int i = 0; i < 500; ++i) {
                lang::Integer* n = new lang::Integer(i);
                v.addElement(n);
                n->release();
                if (i % 2 == 0) {
                    // Each thread adds before it removes, so the Vector cannot be empty here and
                    // index 0 is valid. The element removed may be one that another thread added.
                    v.removeElementAt(0);
                }
            }
        });
    }
    for (std::thread& w : workers) {
        // The threads use v by reference, so they must have ended before its size is read and
        // before it is destroyed.
        w.join();
    }
    // Four threads add 500 elements each and remove one for each even i, which leaves 2000 - 4 *
    // 250 = 1000. A lost update would change this number.
    EXPECT_EQ(v.size(), 1000);
}

} // namespace
