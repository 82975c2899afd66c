// The program's own resources: look-ups by number or name and type, their bytes, and the icon and
// cursor pictures with their sizes and hot spots.
#include "platform/modules/modules.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// The resource has to match these characters without the terminating zero, since size and bytes
// are both compared over strlen. An extra newline at the end of the resource would already fail
// the size check.
const char kGreeting[] = "Hello from the program's own resources";

TEST(ProgramResourcesTest, ResourcesAreFoundByNameOrNumberAndType) {
    // Name and type are LPCSTR because a row may hold either text or a number that MAKEINTRESOURCE
    // packs into the pointer. "#102" and "#14" are the same numbers in text form: RT_GROUP_ICON is
    // 14, so that row has to reach the icon of the row above it.
    const struct {
        const char* what;
        LPCSTR name;
        LPCSTR type;
        bool found;
    } cases[] = {
        {"file by name", "greeting", "FILE", true},
        {"names and types ignore case", "GREETING", "file", true},
        {"icon by number", MAKEINTRESOURCE(102), RT_GROUP_ICON, true},
        {"number written as text", "#102", "#14", true},
        {"cursor by number", MAKEINTRESOURCE(106), RT_GROUP_CURSOR, true},
        {"wrong type", "greeting", RT_RCDATA, false},
        {"icon is not a cursor", MAKEINTRESOURCE(102), RT_GROUP_CURSOR, false},
        {"missing name", "absent", "FILE", false},
        {"missing number", MAKEINTRESOURCE(103), RT_GROUP_ICON, false},
        {"name prefix only", "greet", "FILE", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindResourceA(nullptr, c.name, c.type) != nullptr, c.found) << c.what;
    }
}

TEST(ProgramResourcesTest, FileResourceGivesItsBytes) {
    // Null and the handle from GetModuleHandleA(nullptr) both mean the program itself, so both
    // must pass the same checks. The null is written as HMODULE(nullptr) because the elements of a
    // braced list in a range-for must share one type.
    for (HMODULE module : {HMODULE(nullptr), GetModuleHandleA(nullptr)}) {
        HRSRC found = FindResourceA(module, "greeting", "FILE");
        ASSERT_NE(found, nullptr);
        HGLOBAL loaded = LoadResource(module, found);
        ASSERT_NE(loaded, nullptr);
        const char* data = static_cast<const char*>(LockResource(loaded));
        ASSERT_NE(data, nullptr);
        // Asserted rather than expected: the next line reads that many bytes from data, and a
        // shorter resource would be read past its end.
        ASSERT_EQ(SizeofResource(module, found), std::strlen(kGreeting));
        EXPECT_EQ(std::string(data, std::strlen(kGreeting)), kGreeting);
        // FreeResource reports success with zero, so FALSE is the good answer here.
        EXPECT_FALSE(FreeResource(loaded));
    }
}

TEST(ProgramResourcesTest, EmptyFileResourceIsFoundWithSizeZero) {
    HRSRC found = FindResourceA(nullptr, "empty", "FILE");
    ASSERT_NE(found, nullptr);
    // Even with no bytes the pointer is not null, so a caller can tell an empty resource from one
    // that failed to load.
    EXPECT_NE(LockResource(LoadResource(nullptr, found)), nullptr);
    EXPECT_EQ(SizeofResource(nullptr, found), 0u);
}

TEST(ProgramResourcesTest, NullHandlesGiveNothing) {
    // A failed look-up may be passed straight down the chain: null goes in and null, or size 0,
    // comes out at each step.
    EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
    EXPECT_EQ(LockResource(nullptr), nullptr);
    EXPECT_EQ(SizeofResource(nullptr, nullptr), 0u);
    EXPECT_EQ(FindResourceA(nullptr, nullptr, "FILE"), nullptr);
}

// A library that loads as nothing leaves a null module, so the chain reads the program's own
// resources; a built-in module, though, has none.
TEST(ProgramResourcesTest, BuiltinModulesCarryNoResources) {
    static const BuiltinExport none[] = {{"Nothing", nullptr}};
    registerBuiltinModule("resourceless.dll", none, 1);
    HMODULE module = LoadLibraryA("resourceless.dll");
    // This has to stop the test. A null module would mean the program's own resources, where
    // "greeting" does exist, and the next check would then fail for an unrelated reason.
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(FindResourceA(module, "greeting", "FILE"), nullptr);
    FreeLibrary(module);
}

TEST(ProgramResourcesTest, CursorPicturesCarryTheirHotSpots) {
    // 104 and 106 are cursors with a hot spot of their own; 102 is an icon and reports 0, 0.
    const struct {
        WORD id;
        int hotX;
        int hotY;
    } cases[] = {{104, 7, 1}, {106, 10, 4}, {102, 0, 0}};
    for (const auto& c : cases) {
        const EmbeddedPicture* picture = findEmbeddedPicture(c.id);
        ASSERT_NE(picture, nullptr) << c.id;
        EXPECT_EQ(picture->width, 32) << c.id;
        EXPECT_EQ(picture->height, 32) << c.id;
        EXPECT_EQ(picture->hotX, c.hotX) << c.id;
        EXPECT_EQ(picture->hotY, c.hotY) << c.id;
    }
    // 105 lies between two numbers that exist, so a look-up must match exactly and not settle for
    // a neighbour.
    EXPECT_EQ(findEmbeddedPicture(105), nullptr);
}

TEST(ProgramResourcesTest, DecodedPixelsAreStraightArgb) {
    const EmbeddedPicture* icon = findEmbeddedPicture(102);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->pixels[0], 0xFF146E32u); // the felt in the corner
    const EmbeddedPicture* cursor = findEmbeddedPicture(104);
    ASSERT_NE(cursor, nullptr);
    // Shifting by 24 leaves the alpha byte alone; the colour under a fully transparent pixel is
    // not checked.
    EXPECT_EQ(cursor->pixels[0] >> 24, 0u);             // transparent around the hand
    // Pixels run row by row from the top left, so x 7, y 1 in a picture 32 wide is index 1 * 32 +
    // 7 = 39.
    EXPECT_EQ(cursor->pixels[1 * 32 + 7], 0xFF000000u); // outlined fingertip at the hot spot
}

TEST(ProgramResourcesTest, IconLoadsAtTheAskedSizesAsSharedHandles) {
    HICON big = static_cast<HICON>(
        LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(102), IMAGE_ICON, 32, 32, 0));
    HICON small = static_cast<HICON>(
        LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(102), IMAGE_ICON, 16, 16, 0));
    ASSERT_NE(big, nullptr);
    ASSERT_NE(small, nullptr);
    EXPECT_NE(big, small);
    // Same picture and size, but asked for through a null module: the handle must be the one
    // already given out. Only a different size makes a different handle, as big and small show.
    EXPECT_EQ(LoadImageA(nullptr, MAKEINTRESOURCE(102), IMAGE_ICON, 16, 16, 0), small);
    const EmbeddedPicture* picture = pictureOfIcon(small);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 16);
    EXPECT_EQ(picture->height, 16);
    EXPECT_EQ(picture->pixels[0], 0xFF146E32u);
    EXPECT_EQ(pictureOfIcon(big)->width, 32);
    // With width and height 0 the picture comes at its own size, so the hot spot stays at 7.
    HANDLE natural = LoadImageA(nullptr, MAKEINTRESOURCE(104), IMAGE_CURSOR, 0, 0, 0);
    ASSERT_NE(natural, nullptr);
    EXPECT_EQ(pictureOfIcon(static_cast<HICON>(natural))->hotX, 7);
    HANDLE halved = LoadImageA(nullptr, MAKEINTRESOURCE(104), IMAGE_CURSOR, 16, 16, 0);
    ASSERT_NE(halved, nullptr);
    // The hot spot shrinks with the picture and is rounded down: 7 * 16 / 32 = 3.5 gives 3.
    EXPECT_EQ(pictureOfIcon(static_cast<HICON>(halved))->hotX, 3);
}

TEST(ProgramResourcesTest, ImageRequestsItCannotServeGiveNull) {
    // Resource 102 loads as an icon at 16 by 16 in the test above, so in the rows that use it the
    // requested type alone causes the refusal.
    const struct {
        const char* what;
        LPCSTR name;
        UINT type;
        UINT flags;
    } cases[] = {
        {"missing number", MAKEINTRESOURCE(999), IMAGE_ICON, 0},
        {"bitmap", MAKEINTRESOURCE(102), IMAGE_BITMAP, 0},
        {"from a file", "icon.png", IMAGE_ICON, LR_LOADFROMFILE},
        {"by string name", "ICON", IMAGE_ICON, 0},
        {"icon asked as cursor", MAKEINTRESOURCE(102), IMAGE_CURSOR, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoadImageA(nullptr, c.name, c.type, 16, 16, c.flags), nullptr) << c.what;
    }
    // The address of an ordinary variable stands for a handle that was never given out. It must be
    // recognised as foreign, not read as if a picture lay there.
    int local = 0;
    EXPECT_EQ(pictureOfIcon(reinterpret_cast<HICON>(&local)), nullptr);
}

} // namespace
