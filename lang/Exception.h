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
    // With what went wrong in words a person can act on, for a caller that shows it; the
    // message stays what callers match on.
    Exception(const String& message, const String& reason);

    String toString() const override;
    // The reason given at construction, or empty.
    const String& getReason() const { return m_reason; }
    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override;

private:
    String m_message;
    String m_reason;
};

} // namespace lang
