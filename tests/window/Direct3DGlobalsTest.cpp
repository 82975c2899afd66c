// The Direct3D layer's start-up globals take window units 3 and 7 and are built in that order.
#include "window/Direct3DGlobals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Places two groups of globals in one start-up table, checks that a place already taken is
// refused, then builds and destroys them all. The class library's globals are placed second yet
// built first, so the order follows each entry's place and not the order of the calls.
TEST(Direct3DGlobalsTest, ImageLockAndLostDeviceFlagTakeWindowUnitsThreeAndSeven) {
    lang::StartupTable table;
    window::placeDirect3DGlobals(table);
    lang::placeClassLibraryGlobals(table);
    // The places are taken.
    EXPECT_FALSE(table.place(
        {lang::StartupRun::WindowUnits, lang::startup::ImageLayerLock, "x", [] {}, nullptr}));
    EXPECT_FALSE(table.place(
        {lang::StartupRun::WindowUnits, lang::startup::LostDeviceFlag, "y", [] {}, nullptr}));
    table.buildAll();
    EXPECT_EQ((std::vector<std::string>{"\" \\n\" text", "stringBufferLock", "imageLock",
                                        "lostDeviceFlag"}),
              std::vector<std::string>(table.buildOrder().begin(), table.buildOrder().end()));
    EXPECT_FALSE(window::lostDeviceFlag->lost);
    EXPECT_STREQ(window::lostDeviceFlag->getClassName(), "LostDeviceFlag");
    table.destroyAll();
    EXPECT_FALSE(window::lostDeviceFlag.isBuilt());
    // Destroying the table's globals leaves the holders themselves usable, reporting that nothing
    // is built.
    EXPECT_FALSE(window::imageLock.isBuilt());
}
