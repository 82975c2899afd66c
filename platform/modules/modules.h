// Module and resource names the program calls: the built-in module table that stands in for
// run-time loaded libraries, and the program's own resources (icon, cursors), embedded at build
// time.
#pragma once

#include "platform/kernel/wintypes.h"

#include <cstddef>
#include <cstdint>

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)

#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#define LR_DEFAULTCOLOR 0x0000
#define LR_LOADFROMFILE 0x0010
#define LR_DEFAULTSIZE 0x0040
#define LR_SHARED 0x8000

// ---- Modules ----------------------------------------------------------------------------------

// A built-in module by its file name ("d3d9.dll"; folder, case and a missing ".dll" do not
// matter); NULL when no family registered it.
HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName);
BOOL WINAPI FreeLibrary(HMODULE hLibModule);
FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
// NULL gives the program's own module, whose resources are the embedded ones.
HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName);

// One exported function of a built-in module.
struct BuiltinExport {
    const char* name;
    FARPROC proc;
};

// Registers (or re-registers, keeping its handle) a built-in module with its exports; the exports
// array must live as long as the program. Families call this from their registration function,
// which the start-up list of platform/modules/BuiltinModules.cpp names.
void registerBuiltinModule(const char* fileName, const BuiltinExport* exports, size_t count);

// The start-up list itself; the module functions run it once, before their first look-up.
void registerBuiltinModules();

// ---- The program's own resources ----------------------------------------------------------------

// Finds a resource of the program's own module (hModule NULL or GetModuleHandleA(NULL)); names
// and types are numbers (MAKEINTRESOURCE) or strings, strings matched without regard to case.
HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType);
HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo);
LPVOID WINAPI LockResource(HGLOBAL hResData);
DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo);
// Embedded resources need no freeing: answers FALSE, as the system does.
BOOL WINAPI FreeResource(HGLOBAL hResData);

// IMAGE_ICON or IMAGE_CURSOR of the program's own module by number, scaled to cx by cy (0 gives
// the picture's own size, or 32 with LR_DEFAULTSIZE). Handles are shared: the same request gives
// the same handle, and they live as long as the program. NULL for anything else.
HANDLE WINAPI LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad);

// What an icon or cursor picture holds, for the window stand-in that shows it: straight-alpha
// 0xAARRGGBB pixels, rows top-down; the hot spot is (0, 0) for icons.
struct EmbeddedPicture {
    int width;
    int height;
    int hotX;
    int hotY;
    const uint32_t* pixels;
};

// The program's own icon or cursor picture with this number at its own size, decoded on first use;
// null when there is none or it cannot be decoded.
const EmbeddedPicture* findEmbeddedPicture(WORD id);

// The picture behind a handle from LoadImageA; null for any other handle.
const EmbeddedPicture* pictureOfIcon(HICON icon);
