// Keeps every shared library loaded so far in the process until it ends. The GL driver is
// unloaded when its display closes, and what its globals still held then shows to the leak
// checker as lost, with no library to name; kept loaded, its globals still reach it at exit.
#pragma once

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

namespace test_support {

inline void keepLoadedLibraries() {
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
                static_cast<std::vector<std::string>*>(found)->push_back(info->dlpi_name);
            return 0;
        },
        &names);
    // Opened once more, never to be unloaded; nothing is loaded that was not.
    for (const std::string& name : names)
        dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

} // namespace test_support
