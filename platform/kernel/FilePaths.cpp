// File look-ups of the program: its own path, the search for a data file, and file attributes.
// The program writes paths with "\", which become "/" here.
#include "platform/kernel/kernel.h"
#include "platform/modules/modules.h"

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifndef FENNIMOOR_DATADIR
// Answers the program's file questions with POSIX calls, in the Windows style of lengths and
// caller-owned buffers. A search converts the name, takes the caller's folders or the default
// ones, tries them in order and passes the first hit to deliver. Attribute queries convert the
// path, stat it and map the result to flags. No results are kept between calls, so each call sees
// the file system as it is then.
#define FENNIMOOR_DATADIR "/usr/local/share/fennimoor"
#endif

namespace {

std::string nativePath(const char* path) {
    std::string native = path;
    for (char& c : native) {
        if (c == '\\') {
            c = '/';
        }
    }
    return native;
}

std::string executablePath() {
    std::vector<char> buffer(4096);
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) {
        return "";
    }
    // readlink writes no terminator, so the string is built from the returned length.
    return std::string(buffer.data(), static_cast<size_t>(length));
}

bool isRegularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The file at the path, or else one in the same folder whose name differs only in case.
std::string findFile(const std::string& path) {
    // An exact match wins over a differently cased one, and the folder is listed only when there
    // is none.
    if (isRegularFile(path)) {
        return path;
    }
    // The folder part keeps its slash: "data/Map.dat" splits into "data/" and "Map.dat". A bare
    // name is looked up in ".", but that prefix is left off the result.
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) {
        return "";
    }
    std::string found;
    while (dirent* entry = readdir(listing)) {
        if (strcasecmp(entry->d_name, name.c_str()) == 0) {
            const std::string candidate =
                (slash == std::string::npos ? "" : folder) + std::string(entry->d_name);
            if (isRegularFile(candidate)) {
                found = candidate;
                break;
            }
        }
    }
    closedir(listing);
    return found;
}

std::vector<std::string> split(const std::string& list, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    // Empty parts are dropped, so "a;;b" gives "a" and "b". After the last part, end equals
    // list.size(), which puts start one past it and ends the loop.
    while (start <= list.size()) {
        size_t end = list.find(separator, start);
        if (end == std::string::npos) {
            end = list.size();
        }
        if (end > start) {
            parts.push_back(list.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

// The order is the search priority: the program's own folder, the working folder, the data folder,
// then PATH. If one of the first two cannot be determined, it is left out.
std::vector<std::string> defaultFolders() {
    std::vector<std::string> folders;
    const std::string program = executablePath();
    if (!program.empty()) {
        folders.push_back(program.substr(0, program.rfind('/')));
    }
    std::vector<char> working(4096);
    if (getcwd(working.data(), working.size()) != nullptr) {
        folders.push_back(working.data());
    }
    folders.push_back(FENNIMOOR_DATADIR);
    if (const char* path = std::getenv("PATH")) {
        for (const std::string& folder : split(path, ':')) {
            folders.push_back(folder);
        }
    }
    return folders;
}

// Copies a result out: its length when it fits, else the size needed, terminator included.
DWORD deliver(const std::string& path, DWORD size, LPSTR buffer) {
    // The terminator must fit too. For "/a/b.txt", 8 characters long, a size of 9 copies 9 bytes
    // and returns 8, while a size of 8 leaves the buffer untouched and returns 9.
    if (buffer == nullptr || path.size() + 1 > size) {
        return static_cast<DWORD>(path.size() + 1);
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

} // namespace

DWORD WINAPI SearchPathA(LPCSTR lpPath, LPCSTR lpFileName, LPCSTR lpExtension, DWORD nBufferLength,
                         LPSTR lpBuffer, LPSTR* lpFilePart) {
    if (lpFileName == nullptr || *lpFileName == '\0') {
        return 0;
    }
    std::string name = nativePath(lpFileName);
    const size_t lastSlash = name.rfind('/');
    const std::string base = lastSlash == std::string::npos ? name : name.substr(lastSlash + 1);
    // Only the last path component is checked for a dot, so "v1.2\readme" with ".txt" becomes
    // "v1.2/readme.txt", while "readme.doc" stays as it is.
    if (lpExtension != nullptr && base.find('.') == std::string::npos) {
        name += lpExtension;
    }
    std::string found;
    if (name[0] == '/') {
        found = findFile(name);
    } else {
        const std::vector<std::string> folders =
            lpPath != nullptr ? split(nativePath(lpPath), ';') : defaultFolders();
        for (const std::string& folder : folders) {
            found = findFile(folder + "/" + name);
            if (!found.empty()) {
                break;
            }
        }
    }
    if (found.empty()) {
        return 0;
    }
    // A relative folder in lpPath yields a relative hit, which is anchored to the working folder
    // here.
    if (found[0] != '/') {
        std::vector<char> working(4096);
        if (getcwd(working.data(), working.size()) != nullptr) {
            found = std::string(working.data()) + "/" + found;
        }
    }
    DWORD result = deliver(found, nBufferLength, lpBuffer);
    // deliver returns found.size() only when it has copied the path. A short or null buffer gives
    // one more than that, and lpFilePart is then left unset.
    if (lpFilePart != nullptr && result == found.size()) {
        *lpFilePart = lpBuffer + found.rfind('/') + 1;
    }
    return result;
}

// Joins the folders that SearchPathA uses for a null lpPath, in the same order and with the
// separator it expects in that argument.
DWORD searchPathFolders(LPSTR lpBuffer, DWORD nBufferLength) {
    std::string list;
    for (const std::string& folder : defaultFolders()) {
        if (!list.empty()) {
            list += ';';
        }
        list += folder;
    }
    return deliver(list, nBufferLength, lpBuffer);
}

DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    if (hModule != nullptr && hModule != GetModuleHandleA(nullptr)) {
        return 0; // built-in modules have no file
    }
    std::string path = executablePath();
    if (path.empty() || lpFilename == nullptr || nSize == 0) {
        return 0;
    }
    for (char& c : path) {
        if (c == '/') {
            c = '\\';
        }
    }
    // Unlike deliver, this fills a short buffer with a cut-off path: for 10 characters and an
    // nSize of 8, it writes 7 bytes and a terminator and returns 8.
    if (path.size() + 1 > nSize) {
        std::memcpy(lpFilename, path.data(), nSize - 1);
        lpFilename[nSize - 1] = '\0';
        return nSize;
    }
    std::memcpy(lpFilename, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

namespace {

DWORD attributesOf(const std::string& path, const struct stat& info) {
    DWORD attributes = 0;
    if (S_ISDIR(info.st_mode)) {
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    }
    if (access(path.c_str(), W_OK) != 0) {
        attributes |= FILE_ATTRIBUTE_READONLY;
    }
    // The normal attribute is valid only on its own, so it is returned just when no other flag was
    // set.
    return attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
}

} // namespace

DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) {
    if (lpFileName == nullptr) {
        return INVALID_FILE_ATTRIBUTES;
    }
    const std::string path = nativePath(lpFileName);
    struct stat info;
    // The path is taken as written: there is no folder search and no match by differing case, as
    // SearchPathA would do.
    if (stat(path.c_str(), &info) != 0) {
        return INVALID_FILE_ATTRIBUTES;
    }
    return attributesOf(path, info);
}

BOOL WINAPI GetFileAttributesExA(LPCSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId,
                                 LPVOID lpFileInformation) {
    if (lpFileName == nullptr || lpFileInformation == nullptr ||
        fInfoLevelId != GetFileExInfoStandard) {
        return FALSE;
    }
    const std::string path = nativePath(lpFileName);
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        return FALSE;
    }
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    data.dwFileAttributes = attributesOf(path, info);
    // The size is split into two 32-bit halves: 5 GiB, 5368709120 bytes, gives high 1 and low
    // 1073741824. Anything but a regular file reports 0.
    const uint64_t size = S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_size) : 0;
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(size);
    *static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(lpFileInformation) = data;
    return TRUE;
}
