// A recursive quicksort on the middle element, comparing names without regard to case.
#include "util/sortStringsIgnoreCase.h"

#include "lang/String.h"

#include <utility>

namespace {

const char* textOf(lang::Object* element) {
    return element != nullptr ? static_cast<lang::String*>(element)->getBytes() : "";
}

} // namespace

void sortStringsIgnoreCase(lang::ObjectArray& array, int lo, int hi) {
    if (lo < 0) {
        lo = 0;
    }
    if (hi >= array.length) {
        hi = array.length - 1;
    }
    lang::Object** items = array.data;
    while (hi > lo) {
        // A copy of the pivot's text pointer: the swaps below may move its element.
        const char* pivot = textOf(items[(lo + hi) / 2]);
        int i = lo;
        int j = hi;
        while (i <= j) {
            while (i < hi && lstrcmpiA(textOf(items[i]), pivot) < 0) {
                ++i;
            }
            while (j > lo && lstrcmpiA(textOf(items[j]), pivot) > 0) {
                --j;
            }
            if (i <= j) {
                std::swap(items[i], items[j]);
                ++i;
                --j;
            }
        }
        sortStringsIgnoreCase(array, lo, j);
        lo = i;
    }
}
