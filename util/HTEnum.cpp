// util::Hashtable::HTEnum: a snapshot of references handed out in order. It answers to the class
// name "Runnable", which is how the rest of the system has always known it.
#include "util/Hashtable.h"

namespace util {

Hashtable::HTEnum::HTEnum(int size)
    : m_size(size), m_index(0), m_array(new lang::Object*[size > 0 ? size : 0]()) {}

Hashtable::HTEnum::~HTEnum() {
    for (int i = 0; i < m_size; ++i) {
        lang::safeRelease(m_array[i]);
    }
    delete[] m_array;
}

bool Hashtable::HTEnum::hasMoreElements() {
    return m_index < m_size;
}

lang::Object* Hashtable::HTEnum::nextElement() {
    return m_index < m_size ? m_array[m_index++] : nullptr;
}

bool Hashtable::HTEnum::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "Runnable") == 0 || Object::isInstanceOf(className);
}

const char* Hashtable::HTEnum::getClassName() const {
    return "Runnable";
}

} // namespace util
