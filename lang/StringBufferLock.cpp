// The process-wide lock that String buffer reallocations hold: a plain object, built at its place
// in the start-up order (window units 2, lang/ClassLibraryGlobals.cpp) or on first use.
#include "lang/String.h"

namespace lang {

StartupGlobal<Object> stringBufferLock;

} // namespace lang
