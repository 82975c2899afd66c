// The start-up list of built-in modules: each family that stands in for a run-time loaded library
// adds the call of its registration function here (an explicit list, so no static library can
// drop a registration). Runs once, before the first module look-up.
#include "platform/modules/modules.h"

void registerD3d9Module();
void registerDsoundModule();

void registerBuiltinModules() {
    registerD3d9Module();
    registerDsoundModule();
}
