// ShellExecuteA and ShellExecuteExA for the web link: the address is a stored setting anyone can
// edit, so only a web address is ever handed on, as one argument of the opener, never through a
// shell.
#include "platform/shell/shell.h"

#include "platform/kernel/ProcessObject.h"
#include "platform/kernel/kernel.h"
#include "platform/user/SessionBus.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <string>
#include <strings.h>
#include <sys/wait.h>
#include <thread>

#ifndef FENNIMOOR_URL_OPENER
#define FENNIMOOR_URL_OPENER "xdg-open"
#endif

namespace {

const uintptr_t openerStarted = 33;

bool isEmpty(LPCSTR text) {
    return text == nullptr || text[0] == '\0';
}

// The browser program the caller names to open an address given as its parameters.
bool isBrowserProgram(LPCSTR file) {
    const char* name = file;
    for (const char* c = file; *c != '\0'; ++c) {
        if (*c == '\\' || *c == '/') {
            name = c + 1;
        }
    }
    return strcasecmp(name, "iexplore.exe") == 0;
}

// "http://" or "https://" (any case), then a host, and only printable ASCII without blanks: no
// file, program, option or other scheme gets through to the opener.
bool isWebAddress(const std::string& address) {
    size_t schemeLength = 0;
    if (strncasecmp(address.c_str(), "http://", 7) == 0) {
        schemeLength = 7;
    } else if (strncasecmp(address.c_str(), "https://", 8) == 0) {
        schemeLength = 8;
    } else {
        return false;
    }
    if (address.size() <= schemeLength || std::strchr("/?#", address[schemeLength]) != nullptr) {
        return false;
    }
    for (unsigned char c : address) {
        if (c <= 0x20 || c >= 0x7F) {
            return false;
        }
    }
    return true;
}

void refuse(const char* what) {
    const std::string line = std::string("shell: not opened: ") + what + "\n";
    OutputDebugStringA(line.c_str());
}

// Opens the call's address with the opener; when process is given, the opener's end and exit
// code are reported to it (the reaper holds a reference until then).
HINSTANCE openAddress(LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                      kernel_detail::ProcessObject* process) {
    const HINSTANCE fileNotFound = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(SE_ERR_FNF));
    if (!isEmpty(lpOperation) && strcasecmp(lpOperation, "open") != 0) {
        refuse(lpOperation);
        return fileNotFound;
    }
    if (isEmpty(lpFile)) {
        refuse("no file");
        return fileNotFound;
    }
    std::string address;
    if (isBrowserProgram(lpFile)) {
        address = isEmpty(lpParameters) ? "" : lpParameters;
    } else if (isEmpty(lpParameters)) {
        address = lpFile;
    } else {
        refuse(lpFile); // a program with arguments
        return fileNotFound;
    }
    if (!isWebAddress(address)) {
        refuse(address.c_str());
        return fileNotFound;
    }

    // The opener gets none of the game's open files (beyond the standard three).
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    std::string program = FENNIMOOR_URL_OPENER;
    char* arguments[] = {&program[0], &address[0], nullptr};
    pid_t opener = -1;
    const int failed = posix_spawnp(&opener, program.c_str(), &actions, nullptr, arguments,
                                    winuser::environmentForStartedPrograms().data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        const std::string line =
            "shell: cannot start " + program + ": " + std::strerror(failed) + "\n";
        OutputDebugStringA(line.c_str());
        return fileNotFound;
    }
    // Some openers stay until the browser closes: the game waits for none of them, yet none is
    // left behind as a zombie.
    if (process != nullptr) {
        process->addRef();
    }
    std::thread([opener, process] {
        int status = 0;
        while (waitpid(opener, &status, 0) < 0 && errno == EINTR) {
        }
        if (process != nullptr) {
            process->finish(WIFEXITED(status) ? DWORD(WEXITSTATUS(status)) : 1u);
            process->release();
        }
    }).detach();
    return reinterpret_cast<HINSTANCE>(openerStarted);
}

} // namespace

HINSTANCE WINAPI ShellExecuteA(HWND, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR,
                               INT) {
    return openAddress(lpOperation, lpFile, lpParameters, nullptr);
}

BOOL WINAPI ShellExecuteExA(SHELLEXECUTEINFOA* info) {
    if (info == nullptr || info->cbSize != sizeof(SHELLEXECUTEINFOA)) {
        return FALSE;
    }
    info->hProcess = nullptr;
    kernel_detail::ProcessObject* process = nullptr;
    if ((info->fMask & SEE_MASK_NOCLOSEPROCESS) != 0) {
        process = new kernel_detail::ProcessObject();
    }
    info->hInstApp = openAddress(info->lpVerb, info->lpFile, info->lpParameters, process);
    const bool opened = reinterpret_cast<uintptr_t>(info->hInstApp) > 32;
    if (process != nullptr) {
        if (opened) {
            info->hProcess = process->open();
        } else {
            process->release();
        }
    }
    return opened ? TRUE : FALSE;
}
