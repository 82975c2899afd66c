// Cursors as descriptors: LoadCursorA records which cursor is meant (a system one, or a picture
// of the program's own resources with its hot spot), so it works before any window exists; the
// window stand-in makes the real cursor from the descriptor later, on the window thread.
#include "platform/user/user.h"

#include "platform/modules/modules.h"

#include <map>
#include <mutex>
#include <utility>

namespace {

bool isSystemCursor(WORD id) {
    switch (id) {
    case 32512: // IDC_ARROW
    case 32513: // IDC_IBEAM
    case 32514: // IDC_WAIT
    case 32515: // IDC_CROSS
    case 32649: // IDC_HAND
        return true;
    default:
        return false;
    }
}

} // namespace

HCURSOR LoadCursorA(HINSTANCE module, LPCSTR name) {
    if (!name || !IS_INTRESOURCE(name))
        return nullptr; // cursors are asked for by number only
    WORD id = LOWORD(name);
    CursorDescriptor wanted = {};
    if (module == nullptr) {
        if (!isSystemCursor(id))
            return nullptr;
        wanted.systemId = id;
    } else {
        const EmbeddedPicture* picture = findEmbeddedPicture(id);
        if (!picture)
            return nullptr;
        wanted.resourceId = id;
        wanted.width = picture->width;
        wanted.height = picture->height;
        wanted.hotX = picture->hotX;
        wanted.hotY = picture->hotY;
        wanted.pixels = picture->pixels;
    }
    // One descriptor per cursor for the life of the program, as shared cursors are on Windows.
    // The table is never destroyed: cursors stay reachable (and valid) until the process ends,
    // even for start-up globals destroyed after this function's statics would be.
    static std::mutex lock;
    static auto* made = new std::map<std::pair<int, int>, CursorDescriptor*>;
    std::lock_guard<std::mutex> guard(lock);
    CursorDescriptor*& slot = (*made)[{wanted.systemId, wanted.resourceId}];
    if (!slot)
        slot = new CursorDescriptor(wanted);
    return reinterpret_cast<HCURSOR>(slot);
}

const CursorDescriptor* describeCursor(HCURSOR cursor) {
    return reinterpret_cast<const CursorDescriptor*>(cursor);
}
