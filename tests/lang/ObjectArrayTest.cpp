// The fixed arrays: resizing keeps what fits, takes no references, and copies under the monitor.
#include "lang/ByteArray.h"
#include "lang/IntArray.h"
#include "lang/Integer.h"
#include "lang/StringArray.h"
#include "lang/TArray.h"

#include <gtest/gtest.h>

namespace {

// These tests resize, assign and copy the fixed arrays and read the public data and length
// directly. Object arrays store bare pointers, so the test that creates an element also releases
// it; the number arrays fill new entries with zero. Assignment and copying give the target a block
// of its own.
TEST(ObjectArrayTest, ResizeKeepsThePrefixNullsTheTailAndTouchesNoReferences) {
    lang::Integer* a = new lang::Integer(1);
    lang::Integer* b = new lang::Integer(2);
    lang::TArray<lang::Integer> array(2);
    EXPECT_EQ(array.data[0], nullptr);
    array.set(0, a);
    array.set(1, b);

    // The address is kept to show that resizing to the current length does not reallocate.
    lang::Object** block = array.data;
    array.resize(2);
    EXPECT_EQ(array.data, block) << "same length keeps the block";

    array.resize(4);
    ASSERT_EQ(array.length, 4);
    EXPECT_EQ(array.get(0), a);
    EXPECT_EQ(array.get(1), b);
    EXPECT_EQ(array.data[2], nullptr);
    EXPECT_EQ(array.data[3], nullptr);

    array.resize(1);
    ASSERT_EQ(array.length, 1);
    EXPECT_EQ(array.get(0), a);
    // A count of 2 is the creator's reference plus this one; had the array dropped or added one,
    // the number would differ.
    EXPECT_EQ(b->addRef(), 2) << "the element cut off keeps its one reference";
    b->release();

    lang::ObjectArray copy;
    copy = array;
    ASSERT_EQ(copy.length, 1);
    EXPECT_EQ(copy.data[0], a);
    EXPECT_EQ(a->addRef(), 2) << "copying adds no reference";
    // One release undoes the addRef above and the next drops the creator's reference. Both arrays
    // still hold the pointer when they are destroyed, which works because they release no
    // elements.
    a->release();
    a->release();
    b->release();
}

TEST(ObjectArrayTest, StringArrayHoldsStrings) {
    lang::String* name = new lang::String("btn_undo");
    lang::StringArray strings(1);
    strings.data[0] = name;
    EXPECT_TRUE(strings.get(0)->equals("btn_undo"));
    name->release();
}

TEST(IntArrayTest, ResizeZeroesNewEntriesAndKeepsTheFirst) {
    struct Case {
        int from;
        int to;
    };
    // Growing 3 to 5 must give 10, 11, 12, 0, 0 and shrinking 5 to 2 must give 10, 11; the pairs
    // with 0 cover an empty start and an empty result.
    const Case cases[] = {{0, 3}, {3, 5}, {5, 2}, {2, 2}, {4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        lang::IntArray ints(c.from);
        for (int i = 0; i < c.from; ++i) {
            EXPECT_EQ(ints.data[i], 0);
            // Values from 10 up cannot be mistaken for the zeros of new entries.
            ints.data[i] = 10 + i;
        }
        ints.resize(c.to);
        ASSERT_EQ(ints.length, c.to);
        for (int i = 0; i < c.to; ++i) {
            EXPECT_EQ(ints.data[i], i < c.from ? 10 + i : 0) << i;
        }
    }
}

TEST(IntArrayTest, AssignmentAndCopyTakeLengthAndValues) {
    lang::IntArray source(3);
    source.data[0] = 7;
    source.data[2] = -1;
    // Starts longer than the source, so the assignment has to replace the length as well as the
    // values.
    lang::IntArray target(5);
    target = source;
    ASSERT_EQ(target.length, 3);
    EXPECT_EQ(target.data[0], 7);
    EXPECT_EQ(target.data[2], -1);
    EXPECT_NE(target.data, source.data);
    lang::IntArray copy(source);
    ASSERT_EQ(copy.length, 3);
    EXPECT_EQ(copy.data[2], -1);
    // Assigning an array to itself must not lose its block before the values are copied.
    target = target;
    EXPECT_EQ(target.data[0], 7);
}

TEST(ByteArrayTest, ResizeZeroesNewBytes) {
    lang::ByteArray bytes(2);
    bytes.data[0] = 0xAB;
    bytes.data[1] = 0xCD;
    bytes.resize(3);
    ASSERT_EQ(bytes.length, 3);
    EXPECT_EQ(bytes.data[0], 0xAB);
    EXPECT_EQ(bytes.data[1], 0xCD);
    EXPECT_EQ(bytes.data[2], 0);
    lang::ByteArray empty;
    EXPECT_EQ(empty.data, nullptr);
    EXPECT_EQ(empty.length, 0);
}

} // namespace
