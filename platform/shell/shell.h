// The shell's calls the program makes: opening the web link of the main menu.
#pragma once

#include "platform/kernel/wintypes.h"
#include "platform/user/user.h"

// Results of ShellExecuteA: above 32 the call succeeded.
#define SE_ERR_FNF 2

// Opens a web address in the user's browser, through the desktop's opener (xdg-open), started
// with an argument vector and no shell; the opener is reaped when it ends. Only "http://" and
// "https://" addresses with a host are opened, given either as the file (no parameters) or as the
// parameters of the browser program "iexplore.exe"; every other file, program or verb (null and
// "open" are accepted) is refused. Returns 33 once the opener has started, SE_ERR_FNF when the
// address is refused or no opener could be started. The window, folder and show command are not
// used.
HINSTANCE WINAPI ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                               LPCSTR lpDirectory, INT nShowCmd);

#define SEE_MASK_NOCLOSEPROCESS 0x00000040

typedef struct _SHELLEXECUTEINFOA {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCSTR lpVerb;
    LPCSTR lpFile;
    LPCSTR lpParameters;
    LPCSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    LPVOID lpIDList;
    LPCSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess;
} SHELLEXECUTEINFOA;

// ShellExecuteA's opening, with the same checks, verb, file and parameters (the other fields
// but the mask are not used): TRUE once the opener has started, with hInstApp the answer
// ShellExecuteA would give. With SEE_MASK_NOCLOSEPROCESS, hProcess is the opener's handle (null
// when none started): the opener's exit code (GetExitCodeProcess) tells whether it found a
// program for the address; the caller closes it.
BOOL WINAPI ShellExecuteExA(SHELLEXECUTEINFOA* info);
