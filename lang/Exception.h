// lang::Exception, the one exception type of the library: thrown as a pointer to a new object,
// caught as a pointer and released by the catcher.
#pragma once

#include "lang/Object.h"
#include "lang/String.h"

namespace lang {

class Exception : public Object {
public:
    explicit Exception(const char* message);
    explicit Exception(const String& message);

    String toString() const override;
    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override;

private:
    String m_message;
};

} // namespace lang
