// LoadBitmapA for the one system bitmap the program asks for: the size grip (OBM_SIZE), which the
// GDI surfaces only select to remember a memory DC's first bitmap. It lives for the program.
#include "platform/user/user.h"

#include "platform/gdi/Bitmap.h"

namespace {

// The grip: three diagonal ridges in the lower right corner, light over dark, as the system
// draws it.
gdi::Bitmap* makeSizeGrip() {
    const int side = 12;
    gdi::Bitmap* grip = gdi::Bitmap::create(side, side, true, true);
    if (!grip)
        return nullptr;
    for (int y = 0; y < side; ++y) {
        uint32_t* row = grip->row(y);
        for (int x = 0; x < side; ++x) {
            int diagonal = x + y - side; // 0 on the first ridge
            uint32_t face = 0x00C0C0C0;
            if (diagonal >= 0 && diagonal % 4 == 0)
                face = 0x00FFFFFF;
            else if (diagonal >= 0 && diagonal % 4 != 3)
                face = 0x00808080;
            row[x] = face;
        }
    }
    gdiAddObject(grip);
    return grip;
}

} // namespace

HBITMAP LoadBitmapA(HINSTANCE module, LPCSTR name) {
    if (module != nullptr || !IS_INTRESOURCE(name) || LOWORD(name) != OBM_SIZE)
        return nullptr;
    static gdi::Bitmap* grip = makeSizeGrip();
    return reinterpret_cast<HBITMAP>(static_cast<GdiObject*>(grip));
}
