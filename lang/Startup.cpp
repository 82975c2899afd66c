// The start-up table: placing entries, building them in run and position order, destroying them
// in reverse.
#include "lang/Startup.h"

#include "platform/kernel/kernel.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace lang {

// The first entry to claim a position in a run keeps it; a later claim is refused, not swapped in.
// Positions count from 1 within each run, so position 1 of two different runs do not clash.
bool StartupTable::place(const StartupEntry& entry) {
    std::string name = entry.name != nullptr ? entry.name : "(unnamed)";
    if (entry.build == nullptr || entry.position < 1) {
        OutputDebugStringA(("Start-up entry " + name + " is incomplete\n").c_str());
        return false;
    }
    for (const StartupEntry& other : m_entries) {
        if (other.run == entry.run && other.position == entry.position) {
            OutputDebugStringA(
                ("Start-up entry " + name + " would take the place of " + other.name + "\n")
                    .c_str());
            return false;
        }
    }
    m_entries.push_back(entry);
    return true;
}

// A repeated call builds just the entries whose index is not in m_built, so entries placed late
// are built after the earlier ones, whatever their run.
void StartupTable::buildAll() {
    std::vector<size_t> order;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (std::find(m_built.begin(), m_built.end(), i) == m_built.end()) {
            order.push_back(i);
        }
    }
    std::sort(order.begin(), order.end(), [this](size_t a, size_t b) {
        const StartupEntry& x = m_entries[a];
        const StartupEntry& y = m_entries[b];
        return x.run != y.run ? x.run < y.run : x.position < y.position;
    });
    for (size_t i : order) {
        m_entries[i].build();
        // Recorded once build has returned, so destroyAll does not touch an entry whose build
        // threw.
        m_built.push_back(i);
        m_buildOrder.push_back(m_entries[i].name);
    }
}

void StartupTable::destroyAll() {
    while (!m_built.empty()) {
        const StartupEntry& entry = m_entries[m_built.back()];
        // Taken off the list before destroy runs, so a nested destroyAll cannot destroy the same
        // entry twice.
        m_built.pop_back();
        if (entry.destroy != nullptr) {
            entry.destroy();
        }
    }
}

StartupTable& startupTable() {
    // Never destroyed: exit functions of other libraries may still ask it.
    static StartupTable* table = new StartupTable();
    return *table;
}

void startGlobals() {
    startupTable().buildAll();
    static bool exitRegistered = false;
    if (!exitRegistered) {
        exitRegistered = true;
        // Exit functions run last registered first, so registering after the build makes
        // destroyAll run before the exit functions that the builds registered.
        std::atexit([] { startupTable().destroyAll(); });
    }
}

} // namespace lang
