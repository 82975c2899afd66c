// util::TVector: plain pointers in order, no reference counting, the shared growth rule.
#include "util/TVector.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The stored pointers are dereferenced here, so the ints they point to must outlive the vector's
// use.
std::string contents(util::TVector<int*>& v) {
    std::string out;
    for (int i = 0; i < v.size(); ++i) {
        out += (i ? " " : "") + std::to_string(*v.elementAt(i));
    }
    return out;
}

TEST(TVectorTest, AddFindAndRemoveByPointer) {
    // Each value equals its own index, so base + 6 in the steps below is the address of the
    // element that prints as 6.
    int values[14];
    for (int i = 0; i < 14; ++i) {
        values[i] = i;
    }
    util::TVector<int*> v;
    EXPECT_EQ(v.m_capacity, 10);
    // The eleventh add is the first that does not fit into 10 slots, and the capacity becomes 10 +
    // 10 / 2 = 15.
    for (int i = 0; i < 11; ++i) {
        v.add(&values[i]);
    }
    EXPECT_EQ(v.m_capacity, 15) << "10 grows by half";
    EXPECT_EQ(v.indexOf(&values[4]), 4);
    int twin = 4;
    EXPECT_EQ(v.indexOf(&twin), -1) << "identity, not value";

    // The lambdas capture nothing so that they convert to plain function pointers. That is why the
    // values array is handed in as a parameter.
    struct Step {
        const char* name;
        void (*apply)(util::TVector<int*>&, int*);
        const char* after;
    };
    const Step steps[] = {
        {"remove first", [](util::TVector<int*>& t, int*) { t.removeElementAt(0); },
         "1 2 3 4 5 6 7 8 9 10"},
        {"remove near front", [](util::TVector<int*>& t, int*) { t.removeElementAt(2); },
         "1 2 4 5 6 7 8 9 10"},
        {"remove near back", [](util::TVector<int*>& t, int*) { t.removeElementAt(7); },
         "1 2 4 5 6 7 8 10"},
        {"remove by pointer",
         [](util::TVector<int*>& t, int* base) { EXPECT_TRUE(t.removeElement(base + 6)); },
         "1 2 4 5 7 8 10"},
        {"remove absent",
         [](util::TVector<int*>& t, int* base) { EXPECT_FALSE(t.removeElement(base + 6)); },
         "1 2 4 5 7 8 10"},
        {"append after removals",
         [](util::TVector<int*>& t, int* base) {
             for (int i = 11; i < 14; ++i) {
                 t.add(base + i);
             }
         },
         "1 2 4 5 7 8 10 11 12 13"},
    };
    // The steps share one vector, and each expected text builds on the step before it, so their
    // order matters.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.apply(v, values);
        EXPECT_EQ(contents(v), step.after);
    }
    // m_start is the position of the first live element in m_array. The element with value 1 is at
    // the front since the first step removed 0.
    EXPECT_EQ(v.m_array[v.m_start], &values[1]) << "the fields read as the elements do";
}

} // namespace
