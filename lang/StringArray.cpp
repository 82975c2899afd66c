// lang::StringArray: class identity.
#include "lang/StringArray.h"

namespace lang {

// Answers class-name questions for the string array, passing names it does not match to
// ObjectArray.
bool StringArray::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "StringArray") == 0 || ObjectArray::isInstanceOf(className);
}

const char* StringArray::getClassName() const {
    return "StringArray";
}

} // namespace lang
