// The window-manager names the program calls (windows, messages, timers, input, cursors, display),
// on SDL2, or on a null back-end for tests. Each area keeps a section of its own below.
#pragma once

#include "platform/kernel/wintypes.h"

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
