// The kernel and C runtime names the program calls (threads, locks, events, clocks, debug output,
// text comparison), on C++ threads and POSIX. Each area keeps a section of its own below.
#pragma once

#include "platform/kernel/wintypes.h"

// ---- Critical sections --------------------------------------------------------------------------
// A recursive lock: the owning thread may enter again and must leave as often as it entered.
// The storage is opaque here so that no POSIX header leaks into the code above platform/.
typedef struct _CRITICAL_SECTION {
    alignas(8) unsigned char opaque[48];
} CRITICAL_SECTION, *LPCRITICAL_SECTION;

void InitializeCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);

// ---- Interlocked operations ---------------------------------------------------------------------
// Each returns the value as Windows documents: the new value for increment and decrement, the
// previous value for exchange and compare-exchange.
LONG InterlockedIncrement(LONG volatile* target);
LONG InterlockedDecrement(LONG volatile* target);
LONG InterlockedExchange(LONG volatile* target, LONG value);
LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand);

// ---- Handles, events and waiting ----------------------------------------------------------------
// Events, threads and processes are handle objects: WaitForSingleObject waits for an event to be
// set or for a thread or process to end, and CloseHandle drops the caller's handle (a running
// thread or process goes on).
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define STILL_ACTIVE 259u

typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

// Only unnamed events are offered; a name is accepted and ignored (nothing here shares events
// between processes).
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState,
                    LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
BOOL CloseHandle(HANDLE handle);

// ---- Mutexes and the last error -----------------------------------------------------------------
// The thread's last error code, as the calls below leave it.
#define ERROR_SUCCESS 0L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_BUSY 170L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_NOT_OWNER 288L
DWORD GetLastError();
void SetLastError(DWORD error);

// A mutex is a recursive lock between the threads of this process: WaitForSingleObject takes it,
// ReleaseMutex gives it back (FALSE and ERROR_NOT_OWNER for a thread that does not hold it).
// A named mutex also takes a lock file in the runtime folder ($XDG_RUNTIME_DIR/<name>.lock, else
// the temporary folder with the user id in the file name), which the system drops when the
// process ends in any way. While another process, or another creation in this one, holds the
// name, CreateMutexA answers a mutex of its own that holds nothing and leaves ERROR_ALREADY_EXISTS
// as the last error (initialOwner is then ignored); otherwise the last error is ERROR_SUCCESS.
// A lock file that cannot be opened gives a null handle and ERROR_ACCESS_DENIED.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name);
BOOL ReleaseMutex(HANDLE mutex);

// ---- Threads ------------------------------------------------------------------------------------
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID parameter);

// Threads start at once; a creation flag other than 0 is refused (null handle), since no caller
// starts a thread suspended.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize,
                    LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD creationFlags,
                    LPDWORD threadId);
uintptr_t _beginthreadex(void* security, unsigned stackSize,
                         unsigned(WINAPI* start)(void* parameter), void* parameter,
                         unsigned initFlag, unsigned* threadId);
// Priorities are recorded and reported back; the scheduler of an ordinary user process cannot
// raise them, and the program does not depend on it.
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
// STILL_ACTIVE while the thread runs, then the value its routine returned.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
// STILL_ACTIVE while a process the program started (ShellExecuteExA) runs, then its exit code.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
DWORD GetCurrentThreadId();
void Sleep(DWORD milliseconds);

// ---- Clocks -------------------------------------------------------------------------------------
// All three read one monotonic clock (replaceable in tests, kernel_testing.h). The tick count and
// timeGetTime are milliseconds truncated to 32 bits; the performance counter counts microseconds
// from the first reading in this process, so products such as counter x 1000000 stay in 64 bits.
DWORD GetTickCount();
DWORD timeGetTime();
BOOL QueryPerformanceCounter(LARGE_INTEGER* counter);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// ---- The system's answers about itself ---------------------------------------------------------
// Plain answers: the version is 5.1 (platform NT), COM initialises, and the system folder is a
// fixed name. What the callers choose from them (the sound engine's output) is then the same on
// every machine.
#define VER_PLATFORM_WIN32_NT 2

typedef struct _OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
} OSVERSIONINFOA, *LPOSVERSIONINFOA;

// FALSE when dwOSVersionInfoSize is not the size of the record.
BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA info);
// "C:\WINDOWS\system32"; answers the length, or the size needed when the buffer is too small.
UINT WINAPI GetSystemDirectoryA(LPSTR buffer, UINT size);
// Succeeds (S_OK) on the first call of a thread, S_FALSE on later ones; CoUninitialize balances.
HRESULT WINAPI CoInitialize(LPVOID reserved);
void WINAPI CoUninitialize();

// ---- The process heap ----------------------------------------------------------------------
// The C runtime's heap (a fixed handle).
HANDLE WINAPI GetProcessHeap();
// Gives the heap's free memory back to the system where it can (pages left free inside the heap
// and at its ends, every thread's arena); answers 0, as when no free block is left to report.
SIZE_T WINAPI HeapCompact(HANDLE heap, DWORD flags);

// ---- Console control: the signals that ask a program to end ---------------------------------
#define CTRL_C_EVENT 0
#define CTRL_CLOSE_EVENT 2
#define CTRL_SHUTDOWN_EVENT 6
typedef BOOL(WINAPI* PHANDLER_ROUTINE)(DWORD controlType);
// SIGINT comes as CTRL_C_EVENT, SIGHUP (the terminal or the session went away) as
// CTRL_CLOSE_EVENT, SIGTERM (logout, shutdown, kill) as CTRL_SHUTDOWN_EVENT. The routines run on
// a thread of their own, the last added first, until one answers TRUE; when none does, the signal
// ends the process as it would have without them. Once a routine has taken one, a second of these
// signals ends the process at once. A null routine is refused.
BOOL WINAPI SetConsoleCtrlHandler(PHANDLER_ROUTINE routine, BOOL add);

// ---- Debug output -------------------------------------------------------------------------------
// Silent unless the environment variable FENNIMOOR_DEBUG is set (then stderr); tests capture it.
void OutputDebugStringA(LPCSTR text);

// ---- 8-bit text ---------------------------------------------------------------------------------
// The program's 8-bit text is Windows-1252. lstrcmpA compares bytes as unsigned values;
// lstrcmpiA compares after folding both sides to lower case by Windows-1252. A null pointer reads
// as the empty text. Both return -1, 0 or 1.
int lstrcmpA(LPCSTR first, LPCSTR second);
int lstrcmpiA(LPCSTR first, LPCSTR second);
// Convert a zero-terminated text in place and return it; a pointer whose upper bits are all zero
// is a single character in its low byte instead, converted and returned the same way.
LPSTR CharUpperA(LPSTR text);
LPSTR CharLowerA(LPSTR text);

// ---- C runtime random generator -----------------------------------------------------------------
// The runtime's linear congruential generator, per thread, starting from seed 1 as the runtime
// does: state = state * 214013 + 2531011, each draw (state >> 16) & 0x7FFF.
#define CRT_RAND_MAX 0x7FFF
void crtSrand(unsigned int seed);
int crtRand();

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

// The folders SearchPathA looks in when it is given none, in its order, separated by ";" (for a
// message that says where a file was looked for). Returns as SearchPathA does.
DWORD searchPathFolders(LPSTR lpBuffer, DWORD nBufferLength);

// The program's own path (for a null or the program's own module), with "\" separators.
// A path cut to fit the buffer is still terminated, and the buffer size is returned.
DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);

DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName);

typedef struct _FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME;

typedef enum _GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard = 0 } GET_FILEEX_INFO_LEVELS;

typedef struct _WIN32_FILE_ATTRIBUTE_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
} WIN32_FILE_ATTRIBUTE_DATA;

// Attributes and size of a file (times are left 0); FALSE when it does not exist.
BOOL WINAPI GetFileAttributesExA(LPCSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId,
                                 LPVOID lpFileInformation);

// ---- C runtime files ----------------------------------------------------------------------------
// fopen for the paths the program builds: "\" separators become "/" before the file is opened.
#include <cstdio>
FILE* crtFopen(const char* path, const char* mode);
