// lang::Integer: value identity for containers.
#include "lang/Integer.h"

namespace lang {

// Lets boxed numbers be found by value: the hash is the number itself, so two Integers that
// compare equal also hash alike.
int Integer::hashCode() const {
    return m_value;
}

bool Integer::equals(const Object* other) const {
    // The class test must come before the cast.
    return other != nullptr && other->isInstanceOf("Integer") &&
           static_cast<const Integer*>(other)->m_value == m_value;
}

bool Integer::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "Integer") == 0 || Object::isInstanceOf(className);
}

const char* Integer::getClassName() const {
    return "Integer";
}

} // namespace lang
