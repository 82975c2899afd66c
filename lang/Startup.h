// The start-up table: each layer places its globals at their named positions (lang/StartupOrder.h)
// in one placing function of its own; the program calls those functions and then startGlobals()
// from one place before its entry function. Building follows the runs and positions, never the
// order of calls or of linking; at exit everything is destroyed in the reverse order of building.
#pragma once

#include "lang/StartupOrder.h"

#include <cstddef>
#include <vector>

namespace lang {

struct StartupEntry {
    StartupRun run;
    int position;
    const char* name; // for diagnostics and tests
    void (*build)();
    void (*destroy)(); // null when the entry leaves nothing to destroy
};

// An entry that builds and destroys a lang::StartupGlobal.
template <auto& Global> StartupEntry globalEntry(StartupRun run, int position, const char* name) {
    return {run, position, name, [] { Global.build(); }, [] { Global.destroy(); }};
}

class StartupTable {
public:
    // False, with a debug line, when the position is taken or the entry is incomplete.
    bool place(const StartupEntry& entry);
    // Builds every entry not built yet: run by run, each run in position order.
    void buildAll();
    // Destroys what buildAll built, last built first.
    void destroyAll();
    // Names of the entries in the order they were built (destroyAll keeps it).
    const std::vector<const char*>& buildOrder() const { return m_buildOrder; }

private:
    std::vector<StartupEntry> m_entries;
    std::vector<size_t> m_built; // indexes into m_entries, in the order built
    std::vector<const char*> m_buildOrder;
};

// The program's table.
StartupTable& startupTable();
// Builds the program's table and has it destroyed when the program exits.
void startGlobals();

// The class library's own entries: window units 1 (the " \n" String) and 2 (stringBufferLock).
void placeClassLibraryGlobals(StartupTable& table);

} // namespace lang
