// The start-up list of built-in modules: each family that stands in for a run-time loaded library
// adds the call of its registration function here (an explicit list, so no static library can
// drop a registration). Runs once, before the first module look-up.
#include "platform/modules/modules.h"

void registerBuiltinModules() {
    // No family registers a module yet; "d3d9.dll" and "dsound.dll" add their lines here.
}
