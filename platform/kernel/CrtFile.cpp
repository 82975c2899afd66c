// The C runtime's file opening for paths written with Windows separators.
#include "platform/kernel/kernel.h"

#include <string>

FILE* crtFopen(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr) {
        return nullptr;
    }
    std::string converted(path);
    for (char& c : converted) {
        if (c == '\\') {
            c = '/';
        }
    }
    return std::fopen(converted.c_str(), mode);
}
