// util::Vector, an ordered list of object references that locks its own monitor around every
// operation. It holds one reference to each element that is not null.
#pragma once

#include "lang/Object.h"
#include "lang/ObjectArray.h"

namespace util {

class Vector : public lang::Object {
public:
    explicit Vector(int n = 10);
    ~Vector() override;
    Vector(const Vector&) = delete;
    Vector& operator=(const Vector&) = delete;

    void addElement(lang::Object* element);
    // Inserts before index; an index outside [0, count] throws "Index out of bounds".
    void insertElementAt(lang::Object* element, int index);
    // Replaces the element at index, extending the count when index is past it; a negative index
    // throws "Index out of range".
    void setElementAt(lang::Object* element, int index);
    // The element (no reference added); an index outside [0, count) throws "Index out of range".
    lang::Object* elementAt(int index);
    // The element without lock or check, for callers already holding the monitor.
    lang::Object* elementAtUnchecked(int index) const { return m_array[m_start + index]; }
    void removeElementAt(int index);
    bool removeElement(lang::Object* element);
    // First index whose element equals the argument, or -1.
    int indexOf(const lang::Object* element);
    void removeAllElements();
    // Cuts the count to n, or raises the capacity to n; the count never grows here.
    void setSize(int n);
    // Fills the array with the elements, each with a reference its owner must drop.
    void copyInto(lang::ObjectArray* array);

    int size();
    int capacity();

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override;

private:
    int m_count;
    int m_capacity;
    int m_start;
    lang::Object** m_array;
};

} // namespace util
