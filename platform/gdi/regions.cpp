// The region calls of the drawing stand-in, over GdiRegion's banded rectangle lists.
#include "platform/gdi/GdiRegion.h"
#include "platform/gdi/gdi.h"

#include <cstring>

// The region is created on the heap and registered before its handle is read. It belongs to the
// caller, who releases it with DeleteObject.
HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    GdiRegion* region = new GdiRegion();
    region->setRect(left, top, right, bottom);
    gdiAddObject(region);
    return region->handle();
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
    if (rect == nullptr) {
        return nullptr;
    }
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

// The result is a complexity, so an empty outcome is NULLREGION and stays distinct from ERROR,
// which is 0.
int CombineRgn(HRGN destination, HRGN first, HRGN second, int mode) {
    GdiRegion* target = GdiRegion::fromHandle(destination);
    GdiRegion* a = GdiRegion::fromHandle(first);
    // RGN_COPY reads only the first source, so the second may be anything.
    GdiRegion* b = mode == RGN_COPY ? a : GdiRegion::fromHandle(second);
    // The order matters: combine dereferences both sources, so it runs last, once all three
    // handles have resolved. A false return from it is reported as ERROR as well.
    if (target == nullptr || a == nullptr || b == nullptr || !target->combine(*a, *b, mode)) {
        return ERROR;
    }
    return target->complexity();
}

// Moves the region in place, so everyone holding the handle sees the shift. A clip selected from
// it earlier is a separate copy and stays put.
int OffsetRgn(HRGN region, int dx, int dy) {
    GdiRegion* target = GdiRegion::fromHandle(region);
    if (target == nullptr || !target->offset(dx, dy)) {
        return ERROR;
    }
    return target->complexity();
}

// A dead handle or null rectangle also answers FALSE, the same as no overlap.
BOOL RectInRegion(HRGN region, const RECT* rect) {
    GdiRegion* target = GdiRegion::fromHandle(region);
    return target != nullptr && rect != nullptr && target->overlaps(*rect) ? TRUE : FALSE;
}

BOOL PtInRegion(HRGN region, int x, int y) {
    GdiRegion* target = GdiRegion::fromHandle(region);
    return target != nullptr && target->containsPoint(x, y) ? TRUE : FALSE;
}

int GetRgnBox(HRGN region, LPRECT box) {
    GdiRegion* target = GdiRegion::fromHandle(region);
    // On failure the caller's box keeps its old contents.
    if (target == nullptr || box == nullptr) {
        return ERROR;
    }
    *box = target->bounds();
    return target->complexity();
}

// Meant to be called twice: first with null data to learn the size, then with a buffer of at least
// that size.
DWORD GetRegionData(HRGN region, DWORD size, LPRGNDATA data) {
    GdiRegion* target = GdiRegion::fromHandle(region);
    if (target == nullptr) {
        return 0;
    }
    const std::vector<RECT>& rects = target->rects();
    DWORD rectBytes = DWORD(rects.size() * sizeof(RECT));
    // Counts the header alone, not sizeof(RGNDATA), which would add the placeholder Buffer byte
    // and its padding. Three rectangles of 16 bytes after a 32-byte header need 80.
    DWORD needed = DWORD(sizeof(RGNDATAHEADER)) + rectBytes;
    if (data == nullptr) {
        return needed;
    }
    if (size < needed) {
        return 0;
    }
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = DWORD(rects.size());
    data->rdh.nRgnSize = rectBytes;
    data->rdh.rcBound = target->bounds();
    // An empty region is answered with just the header; an empty vector may have a null data
    // pointer, which memcpy must not be given.
    if (!rects.empty()) {
        std::memcpy(data->Buffer, rects.data(), rectBytes);
    }
    // This is the size passed in, which may exceed the bytes written; nRgnSize holds the exact
    // rectangle byte count.
    return size;
}
