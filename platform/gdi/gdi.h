// The drawing names the program calls for off-screen images and text (device contexts, regions,
// pens, brushes, fonts), done in software with FreeType for glyphs. Each area keeps a section
// below.
#pragma once

#include "platform/kernel/wintypes.h"

// ---- Drawing objects of every kind (platform/gdi/GdiObject.h) ----------------------------------

#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_MEMDC 10

// Frees a pen, brush, font, bitmap, palette or region; FALSE for a handle that is not live.
BOOL DeleteObject(HGDIOBJ object);
// The OBJ_ kind of a live handle, 0 otherwise.
DWORD GetObjectType(HGDIOBJ object);

// ---- Regions (platform/gdi/GdiRegion.h) ---------------------------------------------------------

// Region complexity, answered by the calls that make or change a region; ERROR on failure.
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3

#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

#define RDH_RECTANGLES 1

typedef struct _RGNDATAHEADER {
    DWORD dwSize;
    DWORD iType;
    DWORD nCount;
    DWORD nRgnSize;
    RECT rcBound;
} RGNDATAHEADER, *PRGNDATAHEADER;

typedef struct _RGNDATA {
    RGNDATAHEADER rdh;
    char Buffer[1];
} RGNDATA, *PRGNDATA, *LPRGNDATA;

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
// destination = first <mode> second; the destination must already exist and may be either source.
int CombineRgn(HRGN destination, HRGN first, HRGN second, int mode);
int OffsetRgn(HRGN region, int dx, int dy);
BOOL RectInRegion(HRGN region, const RECT* rect);
BOOL PtInRegion(HRGN region, int x, int y);
int GetRgnBox(HRGN region, LPRECT box);
// With no buffer: the bytes needed. With a buffer of at least that many bytes: fills it (header,
// then the rectangles in banded order) and returns size. Too small or not a region: 0.
DWORD GetRegionData(HRGN region, DWORD size, LPRGNDATA data);
