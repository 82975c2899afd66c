// The growable window of pointers shared by util::Vector and util::TVectorBase: the elements
// occupy [start, start + count) of an array of capacity slots, so removal at the front and
// insertion near it move only the shorter side.
#pragma once

#include <algorithm>

namespace util {

template <typename T> struct PointerWindow {
    // Grows by at least k slots: capacity x 3 / 2, or capacity + k when that adds fewer. The
    // elements move to the front of the new array; the other slots are null.
    static void grow(T*& array, int& capacity, int& start, int count, int k) {
        int grown = capacity * 3 / 2;
        if (grown - capacity < k) {
            grown = capacity + k;
        }
        T* bigger = new T[grown]();
        std::copy(array + start, array + start + count, bigger);
        delete[] array;
        array = bigger;
        capacity = grown;
        start = 0;
    }

    // Moves the elements to the front of the array; the slots they leave become null.
    static void moveToFront(T* array, int& start, int count) {
        if (start == 0) {
            return;
        }
        std::copy(array + start, array + start + count, array);
        std::fill(array + std::max(count, start), array + start + count, nullptr);
        start = 0;
    }

    // Closes the gap at index after its element was taken out, moving the shorter side; the slot
    // left free is nulled when nullVacated.
    static void removeAt(T* array, int& start, int& count, int index, bool nullVacated) {
        --count;
        T* first = array + start;
        if (index == 0) {
            if (nullVacated) {
                first[0] = nullptr;
            }
            ++start;
        } else if (count - index <= index) {
            std::copy(first + index + 1, first + count + 1, first + index);
            if (nullVacated) {
                first[count] = nullptr;
            }
        } else {
            std::copy_backward(first, first + index, first + index + 1);
            if (nullVacated) {
                first[0] = nullptr;
            }
            ++start;
        }
    }

    // Appends at the end of the window, growing or moving it first when needed.
    static void append(T*& array, int& capacity, int& start, int& count, T element) {
        if (count + 1 > capacity) {
            grow(array, capacity, start, count, 1);
        }
        if (start + count + 1 > capacity) {
            moveToFront(array, start, count);
        }
        array[start + count] = element;
        ++count;
    }
};

} // namespace util
