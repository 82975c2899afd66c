// The table dialogs' class objects take their places in the game units' start-up run, between
// the profile value names as the run orders them, and are registered under their class names.
#include "game/shell/GameUnitGlobals.h"
#include "lang/Class.h"
#include "lang/Startup.h"
#include "sprite/LayerGlobals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The search gives the first match, or -1 when the name is absent.
int positionOf(const std::vector<const char*>& order, const char* name) {
    for (size_t i = 0; i < order.size(); ++i)
        if (std::strcmp(order[i], name) == 0)
            return int(i);
    return -1;
}

TEST(TableDialogGlobalsTest, ClassObjectsAreBuiltInTheirOrderOfTheGameUnitsRun) {
    lang::StartupTable table;
    sprite::placeAllLayerGlobals(table);
    placeGameUnitGlobals(table);
    table.buildAll();
    const std::vector<const char*>& order = table.buildOrder();
    // Two of the entries carry quotation marks as part of the name, so they match only with the
    // quotes.
    const char* expected[] = {"ConsoleDialog",       "ExitDialog",    "GameoverDialog",
                              "\"VOROREREDE\"",      "OptionsDialog", "PopUpMenu",
                              "\"Kartenruckseite\"", "WinnerDialog"};
    // This anchor must be found: starting from -1 would let the first expected name pass from any
    // place in the run.
    int last = positionOf(order, "TransitionSprite");
    ASSERT_GE(last, 0);
    for (const char* name : expected) {
        // Each name is held against the one before it, so other entries may stand between them. A
        // missing name gives -1 and fails.
        int at = positionOf(order, name);
        EXPECT_GT(at, last) << name;
        last = at;
    }
    for (const char* name : {"ConsoleDialog", "ExitDialog", "GameoverDialog", "OptionsDialog",
                             "PopUpMenu", "WinnerDialog"}) {
        lang::Class* type = lang::Class::forName(name);
        ASSERT_NE(type, nullptr) << name;
        lang::Object* made = type->newInstance();
        EXPECT_TRUE(made->isInstanceOf(name));
        EXPECT_TRUE(made->isInstanceOf("DialogSprite"));
        EXPECT_STREQ(made->getClassName(), name);
        // The instance is let go before destroyAll takes down the class objects.
        made->release();
    }
    table.destroyAll();
}

} // namespace
