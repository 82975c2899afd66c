// The class library's start-up globals: window units 1 and 2, and the default font name, the
// last of the game units.
#include "lang/ProcessSettings.h"
#include "lang/Startup.h"
#include "lang/String.h"

namespace lang {

StartupGlobal<String> spaceNewline([](void* at) { new (at) String(" \n", true); });

void placeClassLibraryGlobals(StartupTable& table) {
    table.place(
        globalEntry<spaceNewline>(StartupRun::WindowUnits, startup::SpaceNewline, "\" \\n\" text"));
    table.place(globalEntry<stringBufferLock>(StartupRun::WindowUnits, startup::StringBufferLock,
                                              "stringBufferLock"));
    table.place(globalEntry<defaultFontName>(StartupRun::GameUnits, startup::DefaultFontName,
                                             "default font name \"Arial\""));
}

} // namespace lang
