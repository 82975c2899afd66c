// lang::Exception: a message carried by value.
#include "lang/Exception.h"

namespace lang {

// Carries a message and an optional reason as strings of its own; the two constructors without a
// reason leave it empty.
Exception::Exception(const char* message) : m_message(message) {}

Exception::Exception(const String& message) : m_message(message) {}

Exception::Exception(const String& message, const String& reason)
    : m_message(message), m_reason(reason) {}

// Gives the message alone; a caller that wants the reason asks getReason.
String Exception::toString() const {
    return m_message;
}

bool Exception::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "Exception") == 0 || Object::isInstanceOf(className);
}

const char* Exception::getClassName() const {
    return "Exception";
}

} // namespace lang
