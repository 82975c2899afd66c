// util::Vector: the window algorithms with reference counting and index checks.
#include "util/Vector.h"

#include "lang/Exception.h"
#include "lang/ObjectLock.h"
#include "util/PointerWindow.h"

namespace util {

namespace {

// Wraps the PointerWindow algorithms, which move raw pointers without counting, in reference
// counting: storing a non-null element adds a reference, and removal, shrinking or destruction
// drops it. Operations hold the monitor and may call one another under it. Slots outside the
// window stay null. A bad index throws a pointer to a new lang::Exception, so handlers must catch
// the pointer.
typedef PointerWindow<lang::Object*> Window;

void take(lang::Object* element) {
    if (element != nullptr) {
        element->addRef();
    }
}

} // namespace

// A capacity of 0 works, since the first append grows it by one slot.
Vector::Vector(int n) : m_count(0), m_capacity(std::max(n, 0)), m_start(0) {
    m_array = new lang::Object*[m_capacity]();
}

Vector::~Vector() {
    for (int i = 0; i < m_count; ++i) {
        lang::safeRelease(m_array[m_start + i]);
    }
    delete[] m_array;
}

void Vector::addElement(lang::Object* element) {
    ObjectLock hold(this, true);
    Window::append(m_array, m_capacity, m_start, m_count, element);
    take(element);
}

void Vector::insertElementAt(lang::Object* element, int index) {
    ObjectLock hold(this, true);
    if (index < 0 || index > m_count) {
        throw new lang::Exception("Index out of bounds");
    }
    take(element);
    if (m_count == m_capacity) {
        Window::grow(m_array, m_capacity, m_start, m_count, 1);
    }
    // The front part moves only if it is shorter and a slot is free before it. With start 2, count
    // 5 and index 1, one element moves down instead of four moving up.
    bool towardsFront = index < m_count - index && m_start > 0;
    if (!towardsFront && m_start + m_count < m_capacity) {
        lang::Object** first = m_array + m_start;
        std::copy_backward(first + index, first + m_count, first + m_count + 1);
    } else {
        // Cannot fall below 0: this branch runs either with m_start above 0 or with the window at
        // the array's end, and as a slot is free by now, it must then lie in front.
        --m_start;
        lang::Object** first = m_array + m_start;
        std::copy(first + 1, first + 1 + index, first);
    }
    m_array[m_start + index] = element;
    ++m_count;
}

void Vector::setElementAt(lang::Object* element, int index) {
    ObjectLock hold(this, true);
    if (index < 0) {
        throw new lang::Exception("Index out of range");
    }
    // With capacity 10, index 12 asks for 3 more slots and gets 5.
    if (index >= m_capacity) {
        Window::grow(m_array, m_capacity, m_start, m_count, index - m_capacity + 1);
    }
    // The index fits the capacity but not behind the current start, so the window has to move to
    // the front.
    if (m_start + index >= m_capacity) {
        Window::moveToFront(m_array, m_start, m_count);
    }
    // Taken before the old element is released, so storing the same object again cannot destroy
    // it.
    take(element);
    lang::Object* old = m_array[m_start + index];
    m_array[m_start + index] = element;
    // Setting index 7 in a Vector of 3 makes the count 8 and leaves elements 3 to 6 null.
    if (index >= m_count) {
        m_count = index + 1;
    }
    lang::safeRelease(old);
}

// The pointer comes without a reference, so a caller that keeps it beyond the element's removal
// must add one.
lang::Object* Vector::elementAt(int index) {
    ObjectLock hold(this, true);
    if (index < 0 || index >= m_count) {
        throw new lang::Exception("Index out of range");
    }
    return m_array[m_start + index];
}

void Vector::removeElementAt(int index) {
    ObjectLock hold(this, true);
    if (index < 0 || index >= m_count) {
        throw new lang::Exception("Index out of range");
    }
    lang::Object* removed = m_array[m_start + index];
    Window::removeAt(m_array, m_start, m_count, index, true);
    // Released once the Vector is consistent again: a destructor may come back to it.
    lang::safeRelease(removed);
}

bool Vector::removeElement(lang::Object* element) {
    ObjectLock hold(this, true);
    int index = indexOf(element);
    if (index < 0) {
        return false;
    }
    removeElementAt(index);
    return true;
}

int Vector::indexOf(const lang::Object* element) {
    ObjectLock hold(this, true);
    for (int i = 0; i < m_count; ++i) {
        lang::Object* candidate = m_array[m_start + i];
        // The stored element's equals decides, so a match may be a different object, and
        // removeElement takes out the first such match.
        if (candidate != nullptr && candidate->equals(element)) {
            return i;
        }
    }
    return -1;
}

void Vector::removeAllElements() {
    ObjectLock hold(this, true);
    setSize(0);
    // Reset only after setSize, which finds the elements through m_start.
    m_start = 0;
}

// A larger n only reserves room: setSize(20) on 3 elements in 10 slots gives capacity 20 and still
// size 3.
void Vector::setSize(int n) {
    ObjectLock hold(this, true);
    n = std::max(n, 0);
    if (n < m_count) {
        int oldCount = m_count;
        // The count drops first and each slot is nulled before its release, so a destructor that
        // calls back sees none of the removed elements.
        m_count = n;
        for (int i = n; i < oldCount; ++i) {
            lang::Object* removed = m_array[m_start + i];
            m_array[m_start + i] = nullptr;
            lang::safeRelease(removed);
        }
    } else if (n > m_capacity) {
        Window::grow(m_array, m_capacity, m_start, m_count, n - m_capacity);
    }
}

void Vector::copyInto(lang::ObjectArray* array) {
    ObjectLock hold(this, true);
    array->resize(m_count);
    for (int i = 0; i < m_count; ++i) {
        array->data[i] = m_array[m_start + i];
        // The added reference keeps the copied element alive after its removal from this Vector.
        take(array->data[i]);
    }
}

int Vector::size() {
    ObjectLock hold(this, true);
    return m_count;
}

int Vector::capacity() {
    ObjectLock hold(this, true);
    return m_capacity;
}

bool Vector::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "Vector") == 0 || Object::isInstanceOf(className);
}

const char* Vector::getClassName() const {
    return "Vector";
}

} // namespace util
