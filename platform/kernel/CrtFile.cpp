// The C runtime's file opening for paths written with Windows separators.
#include "platform/kernel/kernel.h"
#include "platform/modules/modules.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

// A library of the built-in module table named in the system folder, such as d3d9.dll there: it
// is found as an empty file, so probes that open a system library to see whether it is installed
// find the ones that stand in.
bool isBuiltinSystemLibrary(const char* path) {
    char folder[MAX_PATH];
    const UINT length = GetSystemDirectoryA(folder, sizeof folder);
    if (length == 0 || length >= sizeof folder || std::strlen(path) <= length + 1) {
        return false;
    }
    for (UINT i = 0; i < length; ++i) {
        if (std::tolower(static_cast<unsigned char>(path[i])) !=
            std::tolower(static_cast<unsigned char>(folder[i]))) {
            return false;
        }
    }
    const char* name = path + length + 1;
    if (path[length] != '\\' || std::strpbrk(name, "\\/") != nullptr) {
        return false;
    }
    HMODULE module = LoadLibraryA(name);
    if (module == nullptr) {
        return false;
    }
    FreeLibrary(module);
    return true;
}

} // namespace

FILE* crtFopen(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr) {
        return nullptr;
    }
    if (mode[0] == 'r' && std::strchr(mode, '+') == nullptr && isBuiltinSystemLibrary(path)) {
        return std::fopen("/dev/null", mode);
    }
    std::string converted(path);
    for (char& c : converted) {
        if (c == '\\') {
            c = '/';
        }
    }
    return std::fopen(converted.c_str(), mode);
}
