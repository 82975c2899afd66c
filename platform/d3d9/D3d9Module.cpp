// "d3d9.dll" in the built-in module table: its one export, Direct3DCreate9.
#include "platform/d3d9/d3d9.h"
#include "platform/modules/modules.h"

void registerD3d9Module() {
    static const BuiltinExport exports[] = {
        {"Direct3DCreate9",
         reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&Direct3DCreate9))},
    };
    registerBuiltinModule("d3d9.dll", exports, sizeof exports / sizeof exports[0]);
}
