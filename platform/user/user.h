// The window-manager names the program calls (windows, messages, timers, input, cursors, display),
// on SDL2, or on a null back-end for tests. Each area keeps a section of its own below.
#pragma once

#include "platform/kernel/wintypes.h"

// ---- Window records, posted messages, message boxes ------------------------------------------
// The calls the drawing surfaces make on a window; the window layer adds creation and the loop.

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *LPMSG;

#define WM_USER 0x0400

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_ICONERROR 0x00000010L
#define MB_ICONWARNING 0x00000030L
#define MB_ICONINFORMATION 0x00000040L

#define IDOK 1
#define IDCANCEL 2
#define IDYES 6
#define IDNO 7

BOOL GetClientRect(HWND window, LPRECT rect);
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PeekMessageA(LPMSG message, HWND window, UINT first, UINT last, UINT remove);
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND window);
BOOL IsWindow(HWND window);
HWND GetParent(HWND window);
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// ---- Screen device context and desktop queries ------------------------------------------------
// GetDC hands out a screen DC (32 bits per pixel, 1 plane) for queries and as the "compatible"
// DC of memory DCs; ReleaseDC gives it back.
#define SPI_GETFONTSMOOTHING 0x004A

HWND GetDesktopWindow();
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC hdc);
BOOL SystemParametersInfoA(UINT action, UINT param, PVOID value, UINT winIni);

// ---- Cursors and system bitmaps ---------------------------------------------------------------
// LoadCursorA(NULL, IDC_...) names a system cursor; LoadCursorA(GetModuleHandleA(NULL), id) a
// cursor picture of the program's own resources. Handles are descriptors, shared and never
// freed, usable before any window exists.
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define IDC_HAND MAKEINTRESOURCEA(32649)
#define OBM_SIZE 32766

// What a cursor handle stands for: a system cursor (systemId, e.g. 32512), or a picture of the
// program's own resources (resourceId, its straight-alpha 0xAARRGGBB pixels and hot spot).
struct CursorDescriptor {
    int systemId;
    int resourceId;
    int width;
    int height;
    int hotX;
    int hotY;
    const uint32_t* pixels;
};

HCURSOR LoadCursorA(HINSTANCE module, LPCSTR name);
// The descriptor behind a handle from LoadCursorA (null for a null handle).
const CursorDescriptor* describeCursor(HCURSOR cursor);
// Only OBM_SIZE (MAKEINTRESOURCE(32766)) with a null module; a shared handle.
HBITMAP LoadBitmapA(HINSTANCE module, LPCSTR name);
