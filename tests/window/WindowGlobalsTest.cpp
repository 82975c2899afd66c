// The window layer's cursors, GDI lock, colours and size-grip bitmap take window units 8 to 21.
#include "window/WindowGlobals.h"

#include "lang/Startup.h"
#include "window/GraphicsWWin32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(WindowGlobals, PlacedAtWindowUnitsEightToTwentyOne) {
    lang::StartupTable table;
    window::placeWindowGlobals(table);
    // A position that is already taken refuses a second entry, so a false result at each step,
    // both ends included, shows that the range has no gap.
    for (int position = lang::startup::CursorResource104;
         position <= lang::startup::SystemBitmap32766; ++position)
        EXPECT_FALSE(table.place({lang::StartupRun::WindowUnits, position, "x", [] {}, nullptr}))
            << position;
    table.buildAll();
    // Fourteen names for positions 8 to 21, in build order; copying them into strings makes the
    // comparison go by text.
    EXPECT_EQ(
        (std::vector<std::string>{"handCursor", "openHandCursor", "waitCursor", "normalCursor",
                                  "gdiLock", "blue", "darkRed", "green", "black", "white", "orange",
                                  "yellow", "grey", "sizeGripBitmap"}),
        std::vector<std::string>(table.buildOrder().begin(), table.buildOrder().end()));
    // Values are alpha, red, green, blue from the top byte down: darkRed 0xFFCC0000 is opaque with
    // red 0xCC.
    const struct {
        lang::StartupGlobal<ColorBase>& colour;
        uint32_t value;
    } colours[] = {{blue, 0xFF0000FF},   {darkRed, 0xFFCC0000}, {green, 0xFF00FF00},
                   {black, 0xFF000000},  {white, 0xFFFFFFFF},   {orange, 0xFFFF6600},
                   {yellow, 0xFFFFFF00}, {grey, 0xFF808080}};
    for (const auto& c : colours)
        EXPECT_EQ(c.colour->value, c.value);
    EXPECT_NE(window::handCursor->getHandle(), nullptr);
    EXPECT_NE(window::openHandCursor->getHandle(), nullptr);
    EXPECT_NE(window::normalCursor->getHandle(), window::waitCursor->getHandle());
    // The first dereference reaches the built global, whose value is then compared with null.
    EXPECT_NE(*window::GraphicsWWin32::sizeGripBitmap, nullptr);
    // Handles and colours must be read before this point, as teardown leaves the globals unbuilt.
    table.destroyAll();
    EXPECT_FALSE(blue.isBuilt());
    EXPECT_FALSE(window::handCursor.isBuilt());
    EXPECT_FALSE(window::GraphicsWWin32::gdiLock.isBuilt());
}
