// The common header of every drawing object (region, pen, brush, font, bitmap, palette) and the
// table of live handles, so DeleteObject and GetObjectType serve every kind from one place.
#pragma once

#include "platform/kernel/wintypes.h"

// Object kinds; the values are the ones GetObjectType answers.
enum class GdiKind : DWORD {
    Pen = 1,
    Brush = 2,
    DC = 3,
    Palette = 5,
    Font = 6,
    Bitmap = 7,
    Region = 8,
    MemoryDC = 10,
};

// Each kind derives from GdiObject; its destructor frees what the kind holds, so DeleteObject needs
// no knowledge of the kinds. Stock objects are never deleted (DeleteObject answers TRUE and keeps
// them).
class GdiObject {
public:
    explicit GdiObject(GdiKind kind, bool stock = false) : m_kind(kind), m_stock(stock) {}
    virtual ~GdiObject() = default;
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    GdiKind kind() const { return m_kind; }
    bool isStock() const { return m_stock; }
    // Whether DeleteObject may free it now (a bitmap selected into a DC may not; a DC never).
    virtual bool deletable() const { return true; }

private:
    GdiKind m_kind;
    bool m_stock;
};

// Enters a new object into the table of live handles and returns its handle (the table owns it).
HGDIOBJ gdiAddObject(GdiObject* object);

// Takes an object out of the table without freeing it (DeleteDC and ReleaseDC free DCs).
void gdiRemoveObject(GdiObject* object);

// The live object behind a handle, or null for a null, deleted or unknown handle.
GdiObject* gdiFindObject(HGDIOBJ handle);

// The live object behind a handle when it is of the given kind, else null.
template <class T> T* gdiFindObject(HGDIOBJ handle, GdiKind kind) {
    GdiObject* object = gdiFindObject(handle);
    return object != nullptr && object->kind() == kind ? static_cast<T*>(object) : nullptr;
}
