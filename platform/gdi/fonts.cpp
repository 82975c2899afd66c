// CreateFontA: a face by name through fontconfig, at GDI's sizes.
#include "platform/gdi/Font.h"

HFONT CreateFontA(int height, int width, int, int, int weight, DWORD italic, DWORD, DWORD, DWORD,
                  DWORD, DWORD, DWORD quality, DWORD, LPCSTR face) {
    bool antialiased = quality != NONANTIALIASED_QUALITY && quality != DRAFT_QUALITY;
    gdi::Font* font = gdi::Font::create(height, width, weight, italic != 0, face, antialiased);
    return static_cast<HFONT>(gdiAddObject(font));
}
