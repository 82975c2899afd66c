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
    std::string reason;
    try {
        lang::ResourceFile::addResourceFile(name);
        return true;
    } catch (lang::Exception* error) {
        OutputDebugStringA(
            (std::string("Cannot open the archive: ") + error->toString().getBytes() + "\n")
                .c_str());
        reason = error->getReason().getBytes();
        error->release();
    }
    if (reason.empty())
        reason = "it is damaged or not a data file";
    const std::string path = foundAt(name);
    // Where it was looked for helps only when it was not found; a damaged one names its place.
    const std::string text =
        path.empty()
            ? std::string("The game's data file \"") + name +
                  "\" was not found.\n\nFolders searched, in this order:" + searchedFolders()
            : std::string("The game's data file \"") + name + "\" at " + path +
                  " could not be read: " + reason +
                  ".\n\nInstalling the game again puts a whole copy in its place.";
    MessageBoxA(nullptr, text.c_str(), "Tallowick Error", MB_OK | MB_ICONERROR);
    return false;
}
