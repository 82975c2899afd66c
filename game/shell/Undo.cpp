// The two forms of an undo record.
#include "game/shell/Undo.h"

#include <cstring>

// Fills the six ints of a move record: the first form stores its bool as 0 or 1 and zeroes the
// sixth, the second takes all six.
Undo::Undo(int from, int to, int count, int extra, bool flag)
    : m_from(from), m_to(to), m_count(count), m_extra(extra), m_flag(flag ? 1 : 0), m_sixth(0) {}

Undo::Undo(int from, int to, int count, int extra, int fifth, int sixth)
    : m_from(from), m_to(to), m_count(count), m_extra(extra), m_flag(fifth), m_sixth(sixth) {}

bool Undo::isInstanceOf(const char* className) const {
    return std::strcmp(className, "Undo") == 0 || Object::isInstanceOf(className);
}
