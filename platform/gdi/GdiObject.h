// The common root of every drawing object behind a handle (bitmaps, pens, brushes, fonts,
// palettes, regions, device contexts), so that SelectObject and DeleteObject can tell them apart.
#pragma once

#include "platform/gdi/gdi.h"

namespace gdi {

class GdiObject {
public:
    enum Kind {
        BitmapKind = 1,
        PenKind,
        BrushKind,
        FontKind,
        PaletteKind,
        RegionKind,
        DeviceContextKind
    };

    explicit GdiObject(Kind kind) : m_kind(kind) {}
    virtual ~GdiObject() = default;
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    Kind kind() const { return m_kind; }
    // Stock objects live for the whole process: DeleteObject leaves them alone.
    bool isStock() const { return m_stock; }
    void markStock() { m_stock = true; }

    // The object behind a handle when it is of the kind asked for, else null.
    template <class T> static T* from(const void* handle) {
        auto* object = static_cast<GdiObject*>(const_cast<void*>(handle));
        return object && object->kind() == T::kKind ? static_cast<T*>(object) : nullptr;
    }

private:
    Kind m_kind;
    bool m_stock = false;
};

} // namespace gdi
