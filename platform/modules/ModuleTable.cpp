// The built-in module table: run-time library loading resolves to the families' own stand-ins,
// registered by name, instead of to shared objects on disk.
#include "platform/modules/modules.h"

#include <algorithm>
#include <cctype>
#include <list>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Keeps a table of built-in modules under normalized names and hands out the address of a table
// node as the module handle. The look-ups by name run the start-up registration once and then take
// the table lock, in that order, because registration takes the same non-recursive lock. A handle
// passed in is compared with the node addresses before it is used, so an unknown one is refused
// without being dereferenced. Unloading only lowers a count: the node stays, and a later load
// gives the same handle.
struct Module {
    std::string fileName;
    // The entries are copied here, but their name pointers still point at the registrar's strings.
    std::vector<BuiltinExport> exports;
    // LoadLibraryA raises this and FreeLibrary lowers it; GetModuleHandleA finds the module only
    // while it is above zero.
    int loads = 0;
};

// The program's own module; its address is the handle.
char g_ownModule;

std::mutex& tableLock() {
    static std::mutex lock;
    return lock;
}

// A list, so module addresses (the handles) never move.
std::list<Module>& modules() {
    static std::list<Module> table;
    return table;
}

// Call this before taking tableLock(): the registrations it runs lock the table themselves.
// Threads that arrive during the first run wait until it has finished.
void startOnce() {
    static std::once_flag once;
    std::call_once(once, registerBuiltinModules);
}

// "C:\Windows\System32\D3D9" and "d3d9.dll" name the same module.
std::string moduleKey(const char* name) {
    std::string key = name;
    // The folder goes first, so that a dot in a folder name is not taken for an extension.
    // "C:\Windows\System32\D3D9" becomes "D3D9", then "d3d9", then "d3d9.dll".
    size_t slash = key.find_last_of("\\/");
    if (slash != std::string::npos) {
        key = key.substr(slash + 1);
    }
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (key.find('.') == std::string::npos) {
        key += ".dll";
    }
    return key;
}

// The caller must hold tableLock(). The program's own handle is not in the list, so it gives null
// here.
Module* findLocked(HMODULE handle) {
    for (Module& module : modules()) {
        if (reinterpret_cast<HMODULE>(&module) == handle) {
            return &module;
        }
    }
    return nullptr;
}

} // namespace

void registerBuiltinModule(const char* fileName, const BuiltinExport* exports, size_t count) {
    std::lock_guard<std::mutex> guard(tableLock());
    const std::string key = moduleKey(fileName);
    for (Module& module : modules()) {
        if (module.fileName == key) {
            // Only the exports are replaced; the node and its load count stay, so handles already
            // given out remain valid.
            module.exports.assign(exports, exports + count);
            return;
        }
    }
    modules().push_back(Module());
    modules().back().fileName = key;
    modules().back().exports.assign(exports, exports + count);
}

HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName) {
    if (lpLibFileName == nullptr || *lpLibFileName == '\0') {
        return nullptr;
    }
    startOnce();
    std::lock_guard<std::mutex> guard(tableLock());
    const std::string key = moduleKey(lpLibFileName);
    for (Module& module : modules()) {
        if (module.fileName == key) {
            ++module.loads;
            return reinterpret_cast<HMODULE>(&module);
        }
    }
    return nullptr;
}

BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
    std::lock_guard<std::mutex> guard(tableLock());
    Module* module = findLocked(hLibModule);
    // Each successful load allows one successful free; after two loads the third free answers
    // FALSE.
    if (module == nullptr || module->loads == 0) {
        return FALSE;
    }
    --module->loads;
    return TRUE;
}

FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
    // Exports are found by name only; an ordinal packed into the pointer must not be read as a
    // string.
    if (lpProcName == nullptr || IS_INTRESOURCE(lpProcName)) {
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(tableLock());
    Module* module = findLocked(hModule);
    if (module == nullptr) {
        return nullptr;
    }
    for (const BuiltinExport& entry : module->exports) {
        // Function names are compared exactly, case included, unlike module names.
        if (std::string(entry.name) == lpProcName) {
            return entry.proc;
        }
    }
    return nullptr;
}

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) {
    if (lpModuleName == nullptr) {
        return reinterpret_cast<HMODULE>(&g_ownModule);
    }
    startOnce();
    std::lock_guard<std::mutex> guard(tableLock());
    const std::string key = moduleKey(lpModuleName);
    for (Module& module : modules()) {
        if (module.fileName == key && module.loads > 0) {
            return reinterpret_cast<HMODULE>(&module);
        }
    }
    return nullptr;
}
