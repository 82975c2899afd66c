// Libraries of features seldom used (the online scores' HTTP client and reply reader) opened the
// first time the feature is used instead of at the start. Linked, each would be mapped and
// relocated with everything it needs before the program's first line runs (the HTTP client alone
// brings some thirty libraries), and their pages would stay resident all session.
#pragma once

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace modules {

// A name the library exports, and where its address goes.
struct LibraryEntry {
    const char* name;
    void* slot; // a function pointer of the caller's
};

template <typename Function> LibraryEntry libraryEntry(const char* name, Function** slot) {
    return LibraryEntry{name, static_cast<void*>(slot)};
}

// Opens the library by file name and puts the address of each entry's name into its slot. False,
// with the reason on the error output, when the library or one of the names is missing: the slots
// are then left as they were and the feature is to act as it does without a connection. The
// library stays open for the life of the process.
inline bool openLibraryOnFirstUse(const char* file, std::initializer_list<LibraryEntry> entries) {
    void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        std::fprintf(stderr, "%s could not be opened: %s\n", file, reason ? reason : "not found");
        return false;
    }
    // Every name is found before any slot is filled: a library missing one leaves them all.
    std::vector<void*> addresses;
    addresses.reserve(entries.size());
    for (const LibraryEntry& entry : entries) {
        addresses.push_back(dlsym(library, entry.name));
        if (addresses.back() == nullptr) {
            std::fprintf(stderr, "%s has no %s\n", file, entry.name);
            dlclose(library);
            return false;
        }
    }
    size_t next = 0;
    for (const LibraryEntry& entry : entries)
        std::memcpy(entry.slot, &addresses[next++], sizeof(void*));
    return true;
}

} // namespace modules
