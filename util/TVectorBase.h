// util::TVectorBase, the untyped list of plain pointers under util::TVector. It holds no
// references: whoever adds an element stays its owner. Element i is m_array[m_start + i], and
// users may read the fields directly while they hold the monitor.
#pragma once

#include "lang/Object.h"

namespace util {

class TVectorBase : public lang::Object {
public:
    // Takes the capacity; the array stays unallocated until a derived class makes it.
    explicit TVectorBase(int capacity);
    ~TVectorBase() override;
    TVectorBase(const TVectorBase&) = delete;
    TVectorBase& operator=(const TVectorBase&) = delete;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override;

    int m_count;
    int m_capacity;
    int m_start;
    void** m_array;

protected:
    void addPointer(void* element);
    int indexOfPointer(const void* element);
    // The caller passes an index in [0, count); the vacated slot is left as it is.
    void removePointerAt(int index);
    bool removePointer(const void* element);
};

} // namespace util
