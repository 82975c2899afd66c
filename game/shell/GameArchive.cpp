// The entry function's first step: the archive as the root of the resource chain.
#include "game/shell/GameArchive.h"

#include "lang/Exception.h"
#include "lang/ResourceFile.h"
#include "platform/kernel/kernel.h"
#include "platform/user/user.h"

#include <string>
#include <vector>

namespace {

// The folders the archive was looked for in, one indented line each.
std::string searchedFolders() {
    std::vector<char> buffer(4096);
    DWORD length = searchPathFolders(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length >= buffer.size()) {
        buffer.resize(length);
        length = searchPathFolders(buffer.data(), static_cast<DWORD>(buffer.size()));
    }
    std::string lines;
    std::string folders(buffer.data(), length < buffer.size() ? length : 0);
    size_t start = 0;
    while (start < folders.size()) {
        size_t end = folders.find(';', start);
        if (end == std::string::npos)
            end = folders.size();
        lines += "\n    " + folders.substr(start, end - start);
        start = end + 1;
    }
    return lines;
}

// Where the search finds the archive, or empty.
std::string foundAt(const char* name) {
    char path[4096];
    DWORD length = SearchPathA(nullptr, name, nullptr, sizeof path, path, nullptr);
    return length > 0 && length < sizeof path ? std::string(path, length) : std::string();
}

} // namespace

bool openGameArchive(const char* name) {
    try {
        lang::ResourceFile::addResourceFile(name);
        return true;
    } catch (lang::Exception* error) {
        lang::String reason = error->toString();
        OutputDebugStringA(
            (std::string("Cannot open the archive: ") + reason.getBytes() + "\n").c_str());
        error->release();
    }
    const std::string path = foundAt(name);
    std::string text = path.empty()
                           ? std::string("The game's data file \"") + name + "\" was not found."
                           : std::string("The game's data file \"") + name + "\" at " + path +
                                 " could not be read: it is damaged or not a data file.";
    text += "\n\nFolders searched, in this order:" + searchedFolders();
    MessageBoxA(nullptr, text.c_str(), "Tallowick Error", MB_OK | MB_ICONERROR);
    return false;
}
