// util::Region, an owned drawing-stand-in region built from rectangles: the sprite engine collects
// changed areas in it and clips with it.
#pragma once

#include "lang/Object.h"
#include "platform/kernel/wintypes.h"

namespace util {

class Rectangle;

class Region : public lang::Object {
public:
    // Empty (no handle).
    Region();
    // Takes ownership of the handle.
    explicit Region(HRGN handle);
    ~Region() override;
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "Region"; }

    // Adds the rectangle (x, y) to (x + width, y + height).
    virtual void unionRect(int x, int y, int width, int height);
    virtual void unionRect(const Rectangle& rect);
    virtual void offset(int dx, int dy);
    // Deletes the handle: the region becomes empty.
    virtual void clear();
    // Whether any part of the rectangle lies in the region; false for a rectangle without area.
    virtual bool intersects(const Rectangle& rect);
    // The handle, null when empty; the Region keeps ownership.
    virtual HRGN getHandle();

    // Becomes its overlap with the rectangle; nothing when empty, empty for a rectangle without
    // area.
    void intersectRect(int x, int y, int width, int height);

private:
    HRGN m_handle;
};

} // namespace util
