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
