// DIB sections and block transfers between device contexts.
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Raster.h"

#include <cstring>

using gdi::DeviceContext;

// On success the caller holds two things: the handle, which goes to DeleteObject when done, and
// through bits the address of the pixels for direct access.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD) {
    // Cleared before any check, so each failing return leaves the caller with a null pixel pointer
    // instead of a stale one.
    if (bits)
        *bits = nullptr;
    // Only what this program makes: 32-bit uncompressed sections in ordinary memory.
    if (!info || usage != DIB_RGB_COLORS || section || info->bmiHeader.biBitCount != 32 ||
        info->bmiHeader.biCompression != BI_RGB || info->bmiHeader.biPlanes != 1)
        return nullptr;
    // A negative biHeight means the rows are stored top down. The height is widened before it is
    // negated because 2147483648, the negation of the lowest LONG, does not fit in 32 bits; the
    // limit check then runs on the wide value, ahead of the cast to int.
    LONG height = info->bmiHeader.biHeight;
    bool topDown = height < 0;
    long long rows = topDown ? -static_cast<long long>(height) : height;
    if (rows > gdi::Bitmap::kMaxSide)
        return nullptr;
    gdi::Bitmap* bitmap =
        gdi::Bitmap::create(info->bmiHeader.biWidth, static_cast<int>(rows), topDown);
    if (!bitmap)
        return nullptr;
    if (bits)
        *bits = bitmap->bits();
    return static_cast<HBITMAP>(gdiAddObject(bitmap));
}

BOOL BitBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop) {
    DeviceContext* to = DeviceContext::from(target);
    if (!to)
        return FALSE;
    // These two fills read no source, so they are handled before the source handle is looked up
    // and work with a null one.
    if (rop == BLACKNESS || rop == WHITENESS) {
        gdi::Raster raster(*to);
        POINT p = to->toDevice(x, y);
        raster.fillRect(RECT{p.x, p.y, p.x + width, p.y + height},
                        rop == BLACKNESS ? 0x000000u : 0xFFFFFFu);
        return TRUE;
    }
    DeviceContext* from = DeviceContext::from(source);
    if (rop != SRCCOPY || !from)
        return FALSE;
    gdi::Bitmap* sourceBits = from->state().bitmap;
    gdi::Bitmap* targetBits = to->state().bitmap;
    if (to->isScreen() || from->isScreen() || !sourceBits || !targetBits)
        return TRUE; // nothing to copy from or onto; Windows reports success as well
    POINT origin = to->toDevice(x, y);
    POINT sourceOrigin = from->toDevice(sourceX, sourceY);
    // The block in target device coordinates, cut to the source bitmap.
    RECT block{origin.x, origin.y, origin.x + width, origin.y + height};
    // The source bitmap's bounds moved into target coordinates. With origin (100,50), source
    // origin (10,20) and a 64x64 bitmap this is 90,30 to 154,94, so a 100x100 block shrinks to
    // 100,50 to 154,94 and no row or column outside the source is read.
    RECT sourceArea{origin.x - sourceOrigin.x, origin.y - sourceOrigin.y,
                    origin.x - sourceOrigin.x + sourceBits->width(),
                    origin.y - sourceOrigin.y + sourceBits->height()};
    block = gdi::ClipArea::intersection(block, sourceArea);
    // Overlapping copies within one bitmap read from a snapshot of the source rows.
    bool same = sourceBits == targetBits;
    for (const RECT& visible : to->visibleRects()) {
        RECT r = gdi::ClipArea::intersection(block, visible);
        if (gdi::ClipArea::isEmpty(r))
            continue;
        int count = r.right - r.left;
        // Maps back to the source column: with the origins 100 and 10, target column 110 reads
        // column 20.
        int sx = r.left - origin.x + sourceOrigin.x;
        int firstRow = r.top, lastRow = r.bottom, step = 1;
        // Within a rectangle, a copy from row 0 to row 2 of the same bitmap would overwrite row 2
        // before reading it if it ran top down.
        if (same && sourceOrigin.y - origin.y < 0) { // moving down: walk the rows bottom up
            firstRow = r.bottom - 1;
            lastRow = r.top - 1;
            step = -1;
        }
        for (int row = firstRow; row != lastRow; row += step) {
            int sy = row - origin.y + sourceOrigin.y;
            const uint32_t* from32 = sourceBits->row(sy) + sx;
            uint32_t* to32 = targetBits->row(row) + r.left;
            // A sideways move within one bitmap overlaps inside the row itself, which memmove
            // allows and memcpy does not.
            std::memmove(to32, from32, static_cast<size_t>(count) * 4);
        }
    }
    return TRUE;
}
