// Writes to the settings store that did not get through (a full disk, a read-only file or folder,
// a store another program keeps locked), held in memory in their order for the whole program and
// written again at a later write, so that nothing the player did is lost while the store is
// unwritable. Reads look here first, so the game sees its own writes meanwhile. The first write
// held in a session is reported on the debug output; later ones are not repeated.
#pragma once

#include "platform/kernel/wintypes.h"

#include <string>
#include <utility>
#include <vector>

namespace sprite {

// One write, by its full path under HKEY_CURRENT_USER ("Software\...\value").
struct StoreWrite {
    enum Kind {
        Value,       // the value at path := type and data
        RemoveValue, // the value at path is deleted
        RemoveKey,   // the key at path is deleted with everything below it
        Remove,      // the value at path is deleted; when there is none, the key at path
        Pieces,      // data as pieces of 4096 bytes, values "0", "1", ... of the key at path
    };
    StoreWrite(Kind kind, std::string path, DWORD type = 0, std::string data = std::string())
        : kind(kind), path(std::move(path)), type(type), data(std::move(data)) {}

    Kind kind;
    std::string path;
    DWORD type;
    std::string data;
};

// Carries out one write on the registry, with path taken below base (so a store key already open
// serves as well as HKEY_CURRENT_USER). False when the store refused it.
bool applyStoreWrite(HKEY base, const std::string& path, const StoreWrite& write);

// What the held writes say of a value: nothing (ask the store), its held data, or removed.
enum class HeldAnswer { Unknown, Held, Removed };

class HeldWrites {
public:
    // The one list of the program.
    static HeldWrites& instance();

    // Writes at once when nothing is held (apply, with base and the path below it), else after
    // the held writes; holds it when the store refuses. Held writes are tried again at most
    // every two seconds (each try may wait out another program's lock), or always when forced.
    void write(const StoreWrite& write, HKEY base, const std::string& relative);
    // Tries the held writes again now; a line on the debug output for any still held at the end.
    void flush(bool last);
    HeldAnswer find(const std::string& path, DWORD& type, std::string& data);
    // The names of the sub-keys directly below key that held writes make or remove, in order:
    // each name with true when made, false when removed.
    std::vector<std::pair<std::string, bool>> keysBelow(const std::string& key);
    bool empty();
    // Drops every held write unwritten: for tests, whose store goes when they end.
    void forget();

private:
    HeldWrites() = default;
    bool replayLocked();
};

} // namespace sprite
