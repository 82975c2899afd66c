// lang::Integer, a boxed 32-bit integer; piles of cards are vectors of them.
#pragma once

#include "lang/Object.h"

namespace lang {

class Integer : public Object {
public:
    explicit Integer(int value) : m_value(value) {}

    int intValue() const { return m_value; }

    int hashCode() const override;
    // Equal to another Integer (asked by class name) holding the same value.
    bool equals(const Object* other) const override;
    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override;

private:
    int m_value;
};

} // namespace lang
