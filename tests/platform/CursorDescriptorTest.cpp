// Cursors load as descriptors before any window exists: system cursors by number, the program's
// own hand cursors from its embedded pictures with their hot spots. And the size-grip bitmap.
#include "platform/gdi/gdi.h"
#include "platform/modules/modules.h"
#include "platform/user/user.h"

#include <gtest/gtest.h>

TEST(CursorDescriptor, SystemCursorsAreSharedAndKnowTheirNumber) {
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(wait, nullptr);
    EXPECT_NE(arrow, wait);
    EXPECT_EQ(arrow, LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(describeCursor(arrow)->systemId, 32512);
    EXPECT_EQ(describeCursor(wait)->systemId, 32514);
    EXPECT_EQ(describeCursor(wait)->pixels, nullptr);
}

TEST(CursorDescriptor, ProgramCursorsCarryTheirPictureAndHotSpot) {
    struct Case {
        WORD id;
        int hotX, hotY;
    } cases[] = {{104, 7, 1}, {106, 10, 4}};
    for (const Case& c : cases) {
        HCURSOR cursor = LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(c.id));
        ASSERT_NE(cursor, nullptr) << c.id;
        const CursorDescriptor* d = describeCursor(cursor);
        EXPECT_EQ(d->systemId, 0);
        EXPECT_EQ(d->resourceId, c.id);
        EXPECT_EQ(d->hotX, c.hotX);
        EXPECT_EQ(d->hotY, c.hotY);
        EXPECT_GT(d->width, 0);
        EXPECT_NE(d->pixels, nullptr);
    }
}

TEST(CursorDescriptor, UnknownCursorsAndNamesGiveNull) {
    EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(1234)), nullptr);
    EXPECT_EQ(LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(999)), nullptr);
    EXPECT_EQ(LoadCursorA(nullptr, "arrow"), nullptr);
    EXPECT_EQ(describeCursor(nullptr), nullptr);
}

TEST(SystemBitmap, SizeGripIsASharedBitmapThatCannotBeDeleted) {
    HBITMAP grip = LoadBitmapA(nullptr, MAKEINTRESOURCEA(OBM_SIZE));
    ASSERT_NE(grip, nullptr);
    EXPECT_EQ(grip, LoadBitmapA(nullptr, MAKEINTRESOURCEA(OBM_SIZE)));
    BITMAP info = {};
    ASSERT_GT(GetObjectA(grip, sizeof info, &info), 0);
    EXPECT_GT(info.bmWidth, 0);
    EXPECT_TRUE(DeleteObject(grip)); // stock: answered TRUE, kept
    EXPECT_EQ(GetObjectType(grip), static_cast<DWORD>(OBJ_BITMAP));
    // A memory DC can take it and give it back, the way the GDI surfaces remember a first bitmap.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ first = SelectObject(dc, grip);
    EXPECT_EQ(SelectObject(dc, first), grip);
    DeleteDC(dc);
    EXPECT_EQ(LoadBitmapA(nullptr, MAKEINTRESOURCEA(32767)), nullptr);
}
