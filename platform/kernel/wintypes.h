// The Windows base types, handles and result codes that every platform family shares.
// Values are the documented ones, so code written against the Windows names reads unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

// Supplies the integer widths, pointer aliases, handle types, small records and result codes that
// Windows-style code is compiled against, plus macros that pack and unpack them. DWORD, LONG and
// ULONG rest on fixed 32-bit types, since a native long is 64 bits on 64-bit Linux. The _PTR types
// follow the pointer size instead, so a pointer survives a trip through WPARAM or LPARAM. The
// macros depend on these widths, so changing a typedef can change what they yield.
typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int INT;
typedef unsigned int UINT;
typedef short SHORT;
typedef unsigned short USHORT;
typedef char CHAR;
typedef unsigned char UCHAR;
// The compiler sets this width, four bytes by default on Linux, so byte counts must come from
// sizeof(WCHAR), not from 2.
typedef wchar_t WCHAR;
typedef float FLOAT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef ULONG_PTR DWORD_PTR;
typedef ULONG_PTR SIZE_T;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef void* PVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef wchar_t* LPWSTR;
typedef const wchar_t* LPCWSTR;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;
typedef LONG* LPLONG;
typedef BOOL* LPBOOL;
typedef LONG HRESULT;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef WORD ATOM;
typedef DWORD COLORREF;

// Both views share the same eight bytes; the halves line up with QuadPart on a little-endian
// machine, where 0x100000002 reads as LowPart 2 and HighPart 1.
typedef union _LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
} LARGE_INTEGER;

// Handles are distinct opaque pointer types, as on Windows, so they cannot be mixed up.
#define FENNIMOOR_DECLARE_HANDLE(name)                                                             \
    struct name##__ {                                                                              \
        int unused;                                                                                \
    };                                                                                             \
    typedef struct name##__* name
// Being a plain void*, this accepts the typed handles below without a cast, but turning it back
// into one needs a cast.
typedef void* HANDLE;
FENNIMOOR_DECLARE_HANDLE(HWND);
FENNIMOOR_DECLARE_HANDLE(HINSTANCE);
FENNIMOOR_DECLARE_HANDLE(HDC);
FENNIMOOR_DECLARE_HANDLE(HBITMAP);
FENNIMOOR_DECLARE_HANDLE(HFONT);
FENNIMOOR_DECLARE_HANDLE(HPEN);
FENNIMOOR_DECLARE_HANDLE(HBRUSH);
FENNIMOOR_DECLARE_HANDLE(HRGN);
FENNIMOOR_DECLARE_HANDLE(HPALETTE);
FENNIMOOR_DECLARE_HANDLE(HICON);
FENNIMOOR_DECLARE_HANDLE(HMENU);
FENNIMOOR_DECLARE_HANDLE(HRSRC);
FENNIMOOR_DECLARE_HANDLE(HKEY);
FENNIMOOR_DECLARE_HANDLE(HMONITOR);
#undef FENNIMOOR_DECLARE_HANDLE
typedef void* HGDIOBJ;
typedef HICON HCURSOR;
typedef HINSTANCE HMODULE;
typedef HANDLE HGLOBAL;
typedef void* HINTERNET;
typedef INT_PTR (*FARPROC)();

typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *LPRECT;
typedef const RECT* LPCRECT;

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT, *LPPOINT;

typedef struct tagSIZE {
    LONG cx;
    LONG cy;
} SIZE, *LPSIZE;

typedef struct _GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
} GUID;
typedef GUID IID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#define INFINITE 0xFFFFFFFFu
#define MAX_PATH 260

#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
// The failure codes do not fit a positive LONG; the cast makes them negative (0x80004005 becomes
// -2147467259), which is what FAILED tests.
#define E_FAIL ((HRESULT)0x80004005L)
#define E_OUTOFMEMORY ((HRESULT)0x8007000EL)
#define E_INVALIDARG ((HRESULT)0x80070057L)
#define E_NOTIMPL ((HRESULT)0x80004001L)
#define E_NOINTERFACE ((HRESULT)0x80004002L)
// S_FALSE passes as well, so code that must tell it from S_OK has to compare directly.
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)(((DWORD_PTR)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((DWORD_PTR)(w)) >> 8) & 0xff))
// The first argument is the low byte: MAKEWORD(0x34, 0x12) gives 0x1234.
#define MAKEWORD(a, b)                                                                             \
    ((WORD)(((BYTE)(((DWORD_PTR)(a)) & 0xff)) | ((WORD)((BYTE)(((DWORD_PTR)(b)) & 0xff))) << 8))
#define MAKELONG(a, b)                                                                             \
    ((LONG)(((WORD)(((DWORD_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((DWORD_PTR)(b)) & 0xffff)))     \
                                                      << 16))
// Red sits in the low byte, so RGB(0x11, 0x22, 0x33) is 0x00332211, the reverse of the 0xAARRGGBB
// pixel order used for embedded pictures.
#define RGB(r, g, b)                                                                               \
    ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))

// Resources and system cursors are named by number or by string through one pointer type.
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEA
// A null pointer also counts as a number (0), so callers that refuse null must test for it
// separately.
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)

#define WINAPI
#define CALLBACK
#define APIENTRY

// The reference-counted interface base shared by the component-style families (Direct3D,
// DirectSound). Only the three documented operations; objects answer their own interface.
struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    // Protected, so code holding an IUnknown pointer cannot delete the object and has to give up
    // its reference through Release.
    virtual ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;
