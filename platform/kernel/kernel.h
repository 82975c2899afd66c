// The kernel and C runtime names the program calls (threads, locks, events, clocks, debug output,
// text comparison), on C++ threads and POSIX. Each area keeps a section of its own below.
#pragma once

#include "platform/kernel/wintypes.h"

// ---- Files, module paths, code pages and locale ----------------------------------------------
// Paths the program builds with "\" are accepted; paths handed out by GetModuleFileNameA use "\"
// (the program cuts them at the last backslash), those of SearchPathA the native "/".

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_UTF8 65001
#define MB_PRECOMPOSED 0x00000001
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_NO_BEST_FIT_CHARS 0x00000400

#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_SDECIMAL 0x0000000E
#define LOCALE_STHOUSAND 0x0000000F
typedef DWORD LCID;
typedef DWORD LCTYPE;

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)

// Code page conversions between UTF-8, the 8-bit code page (CP_ACP and CP_OEMCP are both
// Windows-1252 here) and UTF-16 units. A length of -1 means zero-terminated, terminator included;
// an output size of 0 asks for the size needed. Malformed UTF-8 becomes U+FFFD (or fails with
// MB_ERR_INVALID_CHARS). Characters the 8-bit code page lacks become the default character
// ("?" unless one is given); UTF-8 takes no default character. 0 means failure.
int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar);
int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                               LPBOOL lpUsedDefaultChar);

// The user's decimal and thousands separators (from the process environment's numeric locale), in
// the 8-bit code page. Returns the characters written, terminator included; 0 on failure.
int WINAPI GetLocaleInfoA(LCID Locale, LCTYPE LCType, LPSTR lpLCData, int cchData);

// Finds a file: in the given ";"-separated folders, or by default in the executable's folder, the
// working folder, the installed data folder, then PATH; the exact name first, then one differing
// only in case. Returns the path length, the size needed (terminator included) when the buffer is
// too small, or 0 when nothing is found.
DWORD WINAPI SearchPathA(LPCSTR lpPath, LPCSTR lpFileName, LPCSTR lpExtension, DWORD nBufferLength,
                         LPSTR lpBuffer, LPSTR* lpFilePart);

// The program's own path (for a null or the program's own module), with "\" separators.
// A path cut to fit the buffer is still terminated, and the buffer size is returned.
DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);

DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName);

// ---- C runtime files ----------------------------------------------------------------------------
// fopen for the paths the program builds: "\" separators become "/" before the file is opened.
#include <cstdio>
FILE* crtFopen(const char* path, const char* mode);
