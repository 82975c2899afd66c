// Stock objects, made once under a lock and kept for the whole process.
#include "platform/gdi/StockObjects.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DrawingTools.h"
#include "platform/gdi/Font.h"

#include <mutex>

namespace gdi {

namespace {

// Stock objects sit in the handle table like any other, so every call finds them.
template <class T> T* stock(T* object) {
    // A null object is ignored by the table and passed through, so a failed creation stays null
    // for the caller.
    gdiAddObject(object);
    return object;
}

struct Stock {
    // The order must follow the GDI indices from WHITE_BRUSH to NULL_BRUSH, since stockBrush uses
    // the index directly as the array position.
    Brush* brushes[6] = {stock(new Brush(false, RGB(255, 255, 255), true)),
                         stock(new Brush(false, RGB(192, 192, 192), true)),
                         stock(new Brush(false, RGB(128, 128, 128), true)),
                         stock(new Brush(false, RGB(64, 64, 64), true)),
                         stock(new Brush(false, RGB(0, 0, 0), true)),
                         stock(new Brush(true, 0, true))};
    // Ordered from WHITE_PEN to NULL_PEN; stockPen subtracts WHITE_PEN to find the slot.
    Pen* pens[3] = {stock(new Pen(PS_SOLID, 1, RGB(255, 255, 255), true)),
                    stock(new Pen(PS_SOLID, 1, RGB(0, 0, 0), true)),
                    stock(new Pen(PS_NULL, 1, 0, true))};
    Palette* palette = stock(new Palette(true));
    Bitmap* bitmap = stock(Bitmap::create(1, 1, true, true));
};

Stock& theStock() {
    // Initialising a function-local static is thread-safe, and the instance is never freed, so
    // pointers handed out stay valid even during process exit.
    static Stock* instance = new Stock();
    return *instance;
}

} // namespace

Brush* stockBrush(int index) {
    return index >= WHITE_BRUSH && index <= NULL_BRUSH ? theStock().brushes[index] : nullptr;
}

Pen* stockPen(int index) {
    return index >= WHITE_PEN && index <= NULL_PEN ? theStock().pens[index - WHITE_PEN] : nullptr;
}

Palette* stockPalette() {
    return theStock().palette;
}

Bitmap* defaultBitmap() {
    return theStock().bitmap;
}

// Kept apart from Stock so that a font is opened only when one is asked for. A null result is
// remembered too: call_once does not run again, and later calls return null without retrying.
Font* stockFont() {
    static std::once_flag once;
    static Font* font = nullptr;
    std::call_once(once, [] {
        font = stock(Font::create(16, 0, FW_NORMAL, false, "sans-serif", true, true));
    });
    return font;
}

// Both font indices answer the same object, and an index outside the handled ones gives null. The
// default bitmap has no index here and is reached only through defaultBitmap.
GdiObject* stockObject(int index) {
    if (index >= WHITE_BRUSH && index <= NULL_BRUSH)
        return stockBrush(index);
    if (index >= WHITE_PEN && index <= NULL_PEN)
        return stockPen(index);
    if (index == SYSTEM_FONT || index == DEFAULT_GUI_FONT)
        return stockFont();
    if (index == DEFAULT_PALETTE)
        return stockPalette();
    return nullptr;
}

} // namespace gdi
