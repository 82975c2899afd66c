// Device contexts over DIB sections: selection rules, saved states, clipping by rectangles and
// regions, block copies and solid fills through ExtTextOutA.
#include "GdiSurface.h"

#include <gtest/gtest.h>

namespace {

// Compared with the whole 32-bit pixel, so a fill that wrote alpha 0xFF would appear in the grid
// as '?' and not as '#'.
constexpr uint32_t kWhite = 0x00FFFFFF; // a GDI fill: alpha 0

// An opaque ExtTextOutA with no characters paints just the rectangle in the background colour. The
// DC's clip still applies, so the tests ask for the full surface and read the shape of the clip
// from the grid. The DC keeps white as its background colour afterwards.
void fillAll(HDC dc, int width, int height) {
    RECT all{0, 0, width, height};
    SetBkColor(dc, RGB(255, 255, 255));
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &all, "", 0, nullptr);
}

TEST(GdiContext, DibSectionIsTopDownAndReportsItsSize) {
    GdiSurface surface(3, 2);
    BITMAP info = {};
    ASSERT_EQ(GetObjectA(surface.bitmap(), sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 3);
    EXPECT_EQ(info.bmHeight, 2);
    EXPECT_EQ(info.bmBitsPixel, 32);
    EXPECT_EQ(info.bmBits, surface.bits());
    // The three channels differ so that a swap would be noticed: a COLORREF keeps red in its low
    // byte (0x00030201 here), while the pixel in memory has red in bits 16 to 23 (0x00010203).
    SetBkColor(surface.dc(), RGB(1, 2, 3));
    RECT firstRow{0, 0, 3, 1};
    ExtTextOutA(surface.dc(), 0, 0, ETO_OPAQUE, &firstRow, "", 0, nullptr);
    EXPECT_EQ(surface.bits()[0], 0x00010203u); // row 0 is the first row in memory
    // With a width of 3, index 3 is the first pixel of row 1, which the exclusive bottom edge of 1
    // keeps out of the fill.
    EXPECT_EQ(surface.bits()[3], GdiSurface::kBackground);
}

TEST(GdiContext, RefusesDibSectionsItCannotMake) {
    // Zero sizes, a negative width and 24-bit pixels are refused, and so is a side of 16385,
    // whether given as a width or as a top-down height. The last case has a pixel count that needs
    // 62 bits, so a size worked out in 32 bits would wrap.
    struct Case {
        LONG width, height;
        WORD bits;
    } cases[] = {{0, 4, 32},
                 {4, 0, 32},
                 {-4, 4, 32},
                 {4, 4, 24},
                 {16385, 1, 32},
                 {1, -16385, 32},
                 {0x7FFFFFFF, 0x7FFFFFFF, 32}};
    for (const Case& c : cases) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = c.width;
        info.bmiHeader.biHeight = c.height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = c.bits;
        // Starts as a non-null value so that the check after the call proves the failing call
        // cleared it.
        void* bits = reinterpret_cast<void*>(1);
        EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr)
            << c.width << "x" << c.height << "x" << c.bits;
        EXPECT_EQ(bits, nullptr);
    }
}

TEST(GdiContext, ABitmapSelectedSomewhereCannotBeDeletedOrSelectedTwice) {
    GdiSurface surface(2, 2);
    // The surface's constructor left the bitmap selected in its own DC, which is what blocks both
    // this delete and the second selection below.
    EXPECT_FALSE(DeleteObject(surface.bitmap()));
    HDC other = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(other, surface.bitmap()), nullptr);
    EXPECT_FALSE(DeleteObject(other)); // DCs go through DeleteDC
    EXPECT_TRUE(DeleteDC(other));
    EXPECT_EQ(GetObjectType(surface.dc()), static_cast<DWORD>(OBJ_MEMDC));
    // The delete reports success, yet the handle must go on naming a brush, as the next check
    // shows.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH))); // stock objects stay
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_BRUSH)), static_cast<DWORD>(OBJ_BRUSH));
}

TEST(GdiContext, ClipRectanglesNarrowAndExcludeTheDrawing) {
    GdiSurface surface(6, 4);
    EXPECT_EQ(IntersectClipRect(surface.dc(), 1, 1, 5, 3), SIMPLEREGION);
    // The clip was columns 1 to 4 of rows 1 and 2. Taking out column 2 leaves two separate
    // rectangles, hence the change from SIMPLEREGION to COMPLEXREGION.
    EXPECT_EQ(ExcludeClipRect(surface.dc(), 2, 1, 3, 3), COMPLEXREGION);
    RECT box;
    // The box spans both pieces, so the gap at column 2 does not show in it; only the grid below
    // reveals the gap.
    EXPECT_EQ(GetClipBox(surface.dc(), &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.right, 5);
    fillAll(surface.dc(), 6, 4);
    EXPECT_EQ(surface.grid(kWhite), "......\n.#.##.\n.#.##.\n......\n");
}

TEST(GdiContext, RestoreDCBringsBackTheClipAndTheObjects) {
    GdiSurface surface(4, 4);
    HBRUSH brush = CreateSolidBrush(RGB(9, 9, 9));
    // Level 1 is saved before the brush and the clip are set, so returning to it must undo both.
    int saved = SaveDC(surface.dc());
    EXPECT_EQ(saved, 1);
    HGDIOBJ before = SelectObject(surface.dc(), brush);
    IntersectClipRect(surface.dc(), 0, 0, 1, 1);
    EXPECT_EQ(SaveDC(surface.dc()), 2);
    // This rectangle lies outside the 1x1 clip, so the clip is now empty and the restore has
    // something visible to bring back.
    IntersectClipRect(surface.dc(), 5, 5, 6, 6);
    // A negative number counts back from the latest save: -1 pops level 2, whose clip ends at
    // column 1. The positive number used next names a level outright.
    EXPECT_TRUE(RestoreDC(surface.dc(), -1));
    RECT box;
    GetClipBox(surface.dc(), &box);
    EXPECT_EQ(box.right, 1);
    EXPECT_TRUE(RestoreDC(surface.dc(), saved));
    EXPECT_FALSE(RestoreDC(surface.dc(), saved));          // already popped
    EXPECT_EQ(SelectObject(surface.dc(), before), before); // the first brush came back
    fillAll(surface.dc(), 4, 4);
    EXPECT_EQ(surface.grid(kWhite), "####\n####\n####\n####\n");
    // The restore to level 1 took the brush out of the DC, so it can be deleted here.
    DeleteObject(brush);
}

TEST(GdiContext, ObjectsDeletedAfterASaveComeBackAsTheDefaults) {
    // A DIB and a brush selected when the state is saved, put back and deleted before the restore.
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 2;
    info.bmiHeader.biHeight = -2;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HGDIOBJ firstBitmap = SelectObject(dc, dib);
    HGDIOBJ firstBrush = SelectObject(dc, brush);
    int saved = SaveDC(dc);
    // Putting the first objects back leaves the DIB and the brush unselected, so both deletes
    // succeed although the saved state still refers to them.
    SelectObject(dc, firstBitmap);
    SelectObject(dc, firstBrush);
    EXPECT_TRUE(DeleteObject(dib));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(RestoreDC(dc, saved));
    // SelectObject returns the object it replaces, so its type tells whether the restore left a
    // live brush in the DC and not the deleted one.
    EXPECT_EQ(GetObjectType(SelectObject(dc, GetStockObject(BLACK_BRUSH))), DWORD(OBJ_BRUSH));
    HBITMAP other = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    EXPECT_NE(SelectObject(dc, other), nullptr); // the default bitmap was back in place
    // The second DIB has to leave the DC before it can be deleted.
    SelectObject(dc, firstBitmap);
    DeleteObject(other);
    DeleteDC(dc);
}

TEST(GdiContext, ClipRegionIsCopiedMovedAndReadBack) {
    GdiSurface surface(6, 3);
    HRGN region = CreateRectRgn(0, 0, 2, 1);
    HRGN second = CreateRectRgn(3, 2, 4, 3);
    CombineRgn(region, region, second, RGN_OR);
    // GetClipRgn fills a region that already exists, so an empty one is made for it. It answers 0
    // when the DC has no clip region and 1 when it copied one.
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(surface.dc(), probe), 0);
    EXPECT_EQ(SelectClipRgn(surface.dc(), region), COMPLEXREGION);
    DeleteObject(region); // the DC holds a copy
    // The pieces move to (1,0,3,1) and (4,2,5,3), which gives bounds from 1 to 5 and the pixels in
    // the grid below.
    EXPECT_EQ(OffsetClipRgn(surface.dc(), 1, 0), COMPLEXREGION);
    EXPECT_EQ(GetClipRgn(surface.dc(), probe), 1);
    RECT bounds;
    GetRgnBox(probe, &bounds);
    EXPECT_EQ(bounds.left, 1);
    EXPECT_EQ(bounds.right, 5);
    fillAll(surface.dc(), 6, 3);
    EXPECT_EQ(surface.grid(kWhite), ".##...\n......\n....#.\n");
    // A null region removes the clip, after which GetClipRgn answers 0 again.
    EXPECT_EQ(SelectClipRgn(surface.dc(), nullptr), SIMPLEREGION);
    EXPECT_EQ(GetClipRgn(surface.dc(), probe), 0);
    DeleteObject(second);
    DeleteObject(probe);
}

TEST(GdiContext, BitBltCopiesAllThirtyTwoBitsWithinTheClip) {
    GdiSurface source(3, 3), target(4, 4);
    // Each pixel holds its own index, y * 3 + x, under an alpha byte of 0x80, so both a misplaced
    // copy and a lost alpha can be seen.
    for (int i = 0; i < 9; ++i)
        source.bits()[i] = 0x80000000u + i;
    IntersectClipRect(target.dc(), 0, 0, 3, 4);
    EXPECT_TRUE(BitBlt(target.dc(), 1, 1, 3, 3, source.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(target.at(1, 1), 0x80000000u);
    // Target (2,3) comes from source (1,2), which is index 2 * 3 + 1 = 7.
    EXPECT_EQ(target.at(2, 3), 0x80000007u);
    EXPECT_EQ(target.at(3, 1), GdiSurface::kBackground); // clipped
    EXPECT_EQ(target.at(0, 0), GdiSurface::kBackground);
    // A source block reaching past the source bitmap copies only what exists.
    EXPECT_TRUE(BitBlt(target.dc(), 0, 0, 3, 3, source.dc(), 2, 2, SRCCOPY));
    EXPECT_EQ(target.at(0, 0), 0x80000008u);
    EXPECT_EQ(target.at(1, 0), GdiSurface::kBackground);
    EXPECT_FALSE(BitBlt(target.dc(), 0, 0, 1, 1, source.dc(), 0, 0, 0x00EE0086)); // SRCPAINT
}

TEST(GdiContext, ScreenDCIsCompatibleButHasNoPixels) {
    HDC screen = GetDC(nullptr);
    RECT all{0, 0, 10, 10};
    EXPECT_TRUE(ExtTextOutA(screen, 0, 0, ETO_OPAQUE, &all, "", 0, nullptr));
    HBITMAP anything = CreateDIBSection(screen, nullptr, DIB_RGB_COLORS, nullptr, nullptr, 0);
    EXPECT_EQ(anything, nullptr);
    GdiSurface surface(2, 2);
    EXPECT_EQ(SelectObject(screen, surface.bitmap()), nullptr);
    ReleaseDC(nullptr, screen);
}

TEST(GdiContext, PalettesAreAcceptedAndDoNothing) {
    GdiSurface surface(2, 2);
    HPALETTE palette = CreateHalftonePalette(surface.dc());
    ASSERT_NE(palette, nullptr);
    HPALETTE previous = SelectPalette(surface.dc(), palette, FALSE);
    EXPECT_EQ(previous, GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(RealizePalette(surface.dc()), 0u);
    // The palette is swapped out before it is deleted, like the other objects in these tests.
    SelectPalette(surface.dc(), previous, FALSE);
    EXPECT_TRUE(DeleteObject(palette));
    EXPECT_FALSE(surface.touched());
}

} // namespace
