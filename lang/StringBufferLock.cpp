// The process-wide lock that String buffer reallocations hold; a plain object, never released.
#include "lang/String.h"

namespace lang {

Object stringBufferLock;

} // namespace lang
