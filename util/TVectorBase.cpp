// util::TVectorBase: the window algorithms on plain pointers, under the monitor.
#include "util/TVectorBase.h"

#include "lang/ObjectLock.h"
#include "util/PointerWindow.h"

namespace util {

namespace {

// Applies the PointerWindow algorithms to the object's own fields, comparing pointers but never
// following them. removePointer holds the monitor across search and removal so that the index
// stays valid, and the methods it calls take the monitor again, so it must be reentrant.
typedef PointerWindow<void*> Window;

} // namespace

// The derived constructor must allocate exactly this many slots before the first add, because
// append writes by m_capacity alone.
TVectorBase::TVectorBase(int capacity)
    : m_count(0), m_capacity(capacity), m_start(0), m_array(nullptr) {}

TVectorBase::~TVectorBase() {
    // Frees only the slots; the elements belong to their owners.
    delete[] m_array;
}

void TVectorBase::addPointer(void* element) {
    ObjectLock hold(this, true);
    Window::append(m_array, m_capacity, m_start, m_count, element);
}

int TVectorBase::indexOfPointer(const void* element) {
    ObjectLock hold(this, true);
    for (int i = 0; i < m_count; ++i) {
        if (m_array[m_start + i] == element) {
            return i;
        }
    }
    return -1;
}

void TVectorBase::removePointerAt(int index) {
    ObjectLock hold(this, true);
    Window::removeAt(m_array, m_start, m_count, index, false);
}

bool TVectorBase::removePointer(const void* element) {
    ObjectLock hold(this, true);
    int index = indexOfPointer(element);
    if (index < 0) {
        return false;
    }
    removePointerAt(index);
    return true;
}

bool TVectorBase::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "TVectorBase") == 0 || Object::isInstanceOf(className);
}

const char* TVectorBase::getClassName() const {
    return "TVectorBase";
}

} // namespace util
