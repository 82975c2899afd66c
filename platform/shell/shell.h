// The shell's one call the program makes: opening the web link of the main menu.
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
