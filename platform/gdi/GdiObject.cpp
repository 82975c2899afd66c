// The table of live drawing-object handles, and DeleteObject and GetObjectType over it.
// A handle is the object's address; the table makes a stale or foreign handle a clean failure.
#include "platform/gdi/GdiObject.h"

#include "platform/gdi/gdi.h"

#include <mutex>
#include <unordered_set>

namespace {

// Objects are made and deleted from the loader thread and the window thread alike.
std::mutex& tableLock() {
    static std::mutex lock;
    return lock;
}

std::unordered_set<GdiObject*>& liveObjects() {
    static std::unordered_set<GdiObject*> objects;
    return objects;
}

} // namespace

HGDIOBJ gdiAddObject(GdiObject* object) {
    if (object == nullptr) {
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(tableLock());
    liveObjects().insert(object);
    return object;
}

void gdiRemoveObject(GdiObject* object) {
    std::lock_guard<std::mutex> guard(tableLock());
    liveObjects().erase(object);
}

GdiObject* gdiFindObject(HGDIOBJ handle) {
    if (handle == nullptr) {
        return nullptr;
    }
    GdiObject* object = static_cast<GdiObject*>(handle);
    std::lock_guard<std::mutex> guard(tableLock());
    return liveObjects().count(object) != 0 ? object : nullptr;
}

BOOL DeleteObject(HGDIOBJ handle) {
    GdiObject* object = static_cast<GdiObject*>(handle);
    {
        std::lock_guard<std::mutex> guard(tableLock());
        if (handle == nullptr || liveObjects().count(object) == 0) {
            return FALSE;
        }
        if (object->isStock()) {
            return TRUE;
        }
        if (!object->deletable()) {
            return FALSE;
        }
        liveObjects().erase(object);
    }
    delete object;
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ handle) {
    GdiObject* object = gdiFindObject(handle);
    return object != nullptr ? static_cast<DWORD>(object->kind()) : 0;
}
