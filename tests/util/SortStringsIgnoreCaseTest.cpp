// sortStringsIgnoreCase: orders by case-insensitive comparison, within the given bounds only.
// Results are compared folded to lower case: the order among equal names is not specified.
#include "util/sortStringsIgnoreCase.h"

#include "lang/String.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Lower case by Windows-1252, so that results are compared without the order among equal names.
std::string folded(std::string text) {
    for (char& c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) {
            c = static_cast<char>(u + 0x20);
        }
    }
    return text;
}

// Sorts texts (nullptr for a null element) between lo and hi and returns them in their new order.
std::vector<std::string> sorted(const std::vector<const char*>& texts, int lo, int hi) {
    lang::ObjectArray array(int(texts.size()));
    std::vector<lang::String*> strings;
    for (size_t i = 0; i < texts.size(); ++i) {
        lang::String* s = texts[i] != nullptr ? new lang::String(texts[i]) : nullptr;
        strings.push_back(s);
        array.data[i] = s;
    }
    sortStringsIgnoreCase(array, lo, hi);
    std::vector<std::string> result;
    for (int i = 0; i < array.length; ++i) {
        result.push_back(array.data[i] != nullptr
                             ? folded(static_cast<lang::String*>(array.data[i])->getBytes())
                             : "(null)");
    }
    for (lang::String* s : strings) {
        lang::safeRelease(s);
    }
    return result;
}

TEST(SortStringsIgnoreCase, OrdersWithinTheBounds) {
    struct Case {
        const char* name;
        std::vector<const char*> texts;
        int lo, hi;
        std::vector<std::string> expected;
    } cases[] = {
        {"mixed case",
         {"delta", "Alpha", "charlie", "BRAVO"},
         0,
         3,
         {"alpha", "bravo", "charlie", "delta"}},
        {"already sorted", {"a", "b", "c"}, 0, 2, {"a", "b", "c"}},
        {"reversed", {"e", "D", "c", "B", "a"}, 0, 4, {"a", "b", "c", "d", "e"}},
        {"duplicates", {"b", "A", "b", "a", "B"}, 0, 4, {"a", "a", "b", "b", "b"}},
        {"only the middle", {"z", "c", "b", "a", "y"}, 1, 3, {"z", "a", "b", "c", "y"}},
        {"a null element counts as empty", {"b", nullptr, "a"}, 0, 2, {"(null)", "a", "b"}},
        {"accented letters fold too",
         {"\xE9t\xE9", "zed", "\xC9T\xC9", "abc"},
         0,
         3,
         {"abc", "zed", "\xE9t\xE9", "\xE9t\xE9"}},
        {"one element", {"only"}, 0, 0, {"only"}},
        {"bounds past the array are cut", {"b", "a"}, -3, 9, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> got = sorted(c.texts, c.lo, c.hi);
        EXPECT_EQ(c.expected, got);
    }
}

} // namespace
