// util::Region over the drawing stand-in's region calls.
#include "util/Region.h"

#include "platform/gdi/gdi.h"
#include "util/Rectangle.h"

#include <cstring>

namespace util {

// Owns at most one GDI region handle, where null means empty, and edits that region in place.
// unionRect makes the handle on first use and merges into it afterwards; clear, which the
// destructor also runs, deletes it and allows a fresh start.
Region::Region() : m_handle(nullptr) {}

Region::Region(HRGN handle) : m_handle(handle) {}

Region::~Region() {
    clear();
}

bool Region::isInstanceOf(const char* className) const {
    return std::strcmp(className, "Region") == 0 || Object::isInstanceOf(className);
}

void Region::unionRect(int x, int y, int width, int height) {
    HRGN rect = CreateRectRgn(x, y, x + width, y + height);
    if (m_handle == nullptr) {
        // The new region itself becomes the handle, so it must not be deleted here.
        m_handle = rect;
        return;
    }
    CombineRgn(m_handle, m_handle, rect, RGN_OR);
    // The union was written into m_handle, so the temporary is still ours to free.
    DeleteObject(rect);
}

void Region::unionRect(const Rectangle& rect) {
    unionRect(rect.x, rect.y, rect.width, rect.height);
}

void Region::offset(int dx, int dy) {
    if (m_handle != nullptr) {
        OffsetRgn(m_handle, dx, dy);
    }
}

void Region::clear() {
    if (m_handle != nullptr) {
        DeleteObject(m_handle);
        m_handle = nullptr;
    }
}

bool Region::intersects(const Rectangle& rect) {
    if (rect.width <= 0 || rect.height <= 0 || m_handle == nullptr) {
        return false;
    }
    RECT area{rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
    return RectInRegion(m_handle, &area) != FALSE;
}

HRGN Region::getHandle() {
    return m_handle;
}

void Region::intersectRect(int x, int y, int width, int height) {
    if (m_handle == nullptr) {
        return;
    }
    if (width <= 0 || height <= 0) {
        clear();
        return;
    }
    HRGN rect = CreateRectRgn(x, y, x + width, y + height);
    // When nothing overlaps, m_handle stays non-null and holds an empty region.
    CombineRgn(m_handle, m_handle, rect, RGN_AND);
    DeleteObject(rect);
}

} // namespace util
