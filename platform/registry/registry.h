// The registry names the program calls: keys under HKEY_CURRENT_USER holding REG_DWORD, REG_SZ
// and REG_BINARY values, kept in one SQLite store file of the user's (see Store.h). Key and value
// names are case-insensitive (Windows-1252 folding) and case-preserving; every write is durable
// when the call returns. Kernel transactions group writes made through keys opened with them.
#pragma once

#include "platform/kernel/kernel.h"

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002u)
#define HKEY_USERS ((HKEY)(ULONG_PTR)0x80000003u)

typedef DWORD REGSAM;
typedef HKEY* PHKEY;
typedef FILETIME* PFILETIME;
typedef GUID* LPGUID;

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4

#define REG_OPTION_NON_VOLATILE 0x00000000
#define REG_CREATED_NEW_KEY 0x00000001
#define REG_OPENED_EXISTING_KEY 0x00000002

// ERROR_SUCCESS, ERROR_ACCESS_DENIED and ERROR_INVALID_HANDLE come with the kernel's names.
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_INVALID_PARAMETER 87
#define ERROR_BAD_PATHNAME 161
#define ERROR_MORE_DATA 234
#define ERROR_NO_MORE_ITEMS 259
#define ERROR_NOACCESS 998
#define ERROR_KEY_DELETED 1018
#define ERROR_TRANSACTION_NOT_ACTIVE 6701

// Only HKEY_CURRENT_USER is kept; the other predefined keys answer ERROR_INVALID_HANDLE. Key paths
// use "\" between names; a name is any bytes but "\" and at most 255 of them. A value name is
// taken whole. An empty or null sub-key path gives a new handle to the key itself. samDesired is
// accepted and ignored: every key allows everything.
LONG WINAPI RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM samDesired, PHKEY result);
LONG WINAPI RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                            REGSAM samDesired, LPSECURITY_ATTRIBUTES security, PHKEY result,
                            LPDWORD disposition);
// With a null data pointer and a size pointer: the size of the value. A buffer too small gives
// ERROR_MORE_DATA and the size needed; the type is given whenever the value exists.
LONG WINAPI RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type,
                             LPBYTE data, LPDWORD dataSize);
LONG WINAPI RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                           DWORD dataSize);
LONG WINAPI RegDeleteValueA(HKEY key, LPCSTR valueName);
// Deletes the sub-key with its values; a key that has sub-keys is refused (ERROR_ACCESS_DENIED).
// Handles still open on a deleted key answer ERROR_KEY_DELETED.
LONG WINAPI RegDeleteKeyA(HKEY key, LPCSTR subKey);
// The sub-key at index in the order of the names' case-folded bytes; ERROR_NO_MORE_ITEMS past the
// last. The name size is in characters, the terminator included on the way in, not on the way out.
LONG WINAPI RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved,
                          LPSTR keyClass, LPDWORD keyClassSize, PFILETIME lastWriteTime);
LONG WINAPI RegCloseKey(HKEY key);
// Writes what is kept of the store for the key out to the store file itself: afterwards the file
// alone holds every finished write. ERROR_BUSY when another program reading the store keeps that
// from finishing (nothing is lost: the writes stay in the store's log). A store not opened yet is
// left as it is (not made).
LONG WINAPI RegFlushKey(HKEY key);

// ---- What opening the store found ------------------------------------------------------------
// The store file could not be read as a store of ours (damaged, cut short, another program's
// database or another layout): it is kept whole beside the new one, renamed with the date and time.
#define REGISTRY_STORE_SET_ASIDE 1
// Another program keeps the store locked: nothing could be read, and writes wait until it is free.
#define REGISTRY_STORE_IN_USE 2
// What the program should tell its user about the store, once: one of the kinds above with the
// file concerned in path (the old store's new name, or the store in use), or 0 when there is
// nothing to tell or it was taken already. The path is cut to fit size, terminator included.
DWORD takeRegistryStoreNotice(LPSTR path, DWORD size);

// ---- Kernel transactions ------------------------------------------------------------------------
// A transaction groups the writes made through keys opened or created with it (and keys opened
// below those): other handles see none of them until CommitTransaction, and all of them at once
// after it. Rolling back, closing the handle without committing, or the process ending first
// drops them all. Only these registry calls take part; the arguments other than the result are
// accepted and ignored. INVALID_HANDLE_VALUE on failure.
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)
HANDLE WINAPI CreateTransaction(LPSECURITY_ATTRIBUTES attributes, LPGUID uow, DWORD createOptions,
                                DWORD isolationLevel, DWORD isolationFlags, DWORD timeout,
                                LPWSTR description);
BOOL WINAPI CommitTransaction(HANDLE transaction);
BOOL WINAPI RollbackTransaction(HANDLE transaction);
LONG WINAPI RegOpenKeyTransactedA(HKEY key, LPCSTR subKey, DWORD options, REGSAM samDesired,
                                  PHKEY result, HANDLE transaction, PVOID extendedParameter);
LONG WINAPI RegCreateKeyTransactedA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass,
                                    DWORD options, REGSAM samDesired,
                                    LPSECURITY_ATTRIBUTES security, PHKEY result,
                                    LPDWORD disposition, HANDLE transaction,
                                    PVOID extendedParameter);
