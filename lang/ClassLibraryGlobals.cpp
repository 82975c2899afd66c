// The class library's start-up globals: window units 1 and 2.
#include "lang/Startup.h"
#include "lang/String.h"

namespace lang {

// Defines spaceNewline, a string holding a space and a newline, and enters it in the start-up
// table's WindowUnits run, followed by stringBufferLock, which is defined elsewhere.
StartupGlobal<String> spaceNewline([](void* at) { new (at) String(" \n", true); });

void placeClassLibraryGlobals(StartupTable& table) {
    table.place(
        globalEntry<spaceNewline>(StartupRun::WindowUnits, startup::SpaceNewline, "\" \\n\" text"));
    table.place(globalEntry<stringBufferLock>(StartupRun::WindowUnits, startup::StringBufferLock,
                                              "stringBufferLock"));
}

} // namespace lang
