// The start-up table: entries built run by run in position order whatever the order of placing,
// destroyed in reverse; taken positions refused; the class library's own entries at their places.
#include "lang/Startup.h"

#include "lang/StartupGlobal.h"
#include "lang/String.h"
#include "platform/kernel/kernel_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lang::StartupEntry;
using lang::StartupRun;

// What the entries below did, in order: "+name" when built, "-name" when destroyed.
std::vector<std::string> journal;

template <const char* Name> void buildNamed() {
    journal.push_back(std::string("+") + Name);
}
template <const char* Name> void destroyNamed() {
    journal.push_back(std::string("-") + Name);
}

const char kSprite1[] = "sprite1", kSprite2[] = "sprite2", kGame1[] = "game1",
           kWindow1[] = "window1", kWindow3[] = "window3", kWindow4[] = "window4";

template <const char* Name> StartupEntry entry(StartupRun run, int position) {
    return {run, position, Name, &buildNamed<Name>, &destroyNamed<Name>};
}

TEST(Startup, BuildsByRunAndPositionAndDestroysInReverse) {
    journal.clear();
    lang::StartupTable table;
    // Placed in an order unlike the start-up order, as layers place them from their own functions.
    ASSERT_TRUE(table.place(entry<kWindow3>(StartupRun::WindowUnits, 3)));
    ASSERT_TRUE(table.place(entry<kGame1>(StartupRun::GameUnits, 1)));
    ASSERT_TRUE(table.place(entry<kSprite2>(StartupRun::SpriteUnits, 2)));
    ASSERT_TRUE(table.place(entry<kWindow1>(StartupRun::WindowUnits, 1)));
    ASSERT_TRUE(table.place(entry<kSprite1>(StartupRun::SpriteUnits, 1)));
    // An entry that leaves nothing to destroy (a value read once).
    ASSERT_TRUE(
        table.place({StartupRun::WindowUnits, 4, kWindow4, &buildNamed<kWindow4>, nullptr}));
    table.buildAll();
    EXPECT_EQ((std::vector<std::string>{"+sprite1", "+sprite2", "+game1", "+window1", "+window3",
                                        "+window4"}),
              journal);
    journal.clear();
    table.destroyAll();
    EXPECT_EQ((std::vector<std::string>{"-window3", "-window1", "-game1", "-sprite2", "-sprite1"}),
              journal);
    EXPECT_EQ(6u, table.buildOrder().size());
}

TEST(Startup, ATakenPositionIsRefusedWithADiagnostic) {
    journal.clear();
    kernel_testing::DebugCapture capture;
    lang::StartupTable table;
    ASSERT_TRUE(table.place(entry<kGame1>(StartupRun::GameUnits, 7)));
    EXPECT_FALSE(table.place(entry<kWindow1>(StartupRun::GameUnits, 7)));
    EXPECT_NE(std::string::npos, capture.text().find("window1")) << capture.text();
    EXPECT_TRUE(table.place(entry<kWindow1>(StartupRun::WindowUnits, 7))) << "another run";
    EXPECT_FALSE(table.place({StartupRun::GameUnits, 0, "zero", &buildNamed<kSprite1>, nullptr}));
    EXPECT_FALSE(table.place({StartupRun::GameUnits, 9, "nothing to build", nullptr, nullptr}));
    table.buildAll();
    EXPECT_EQ((std::vector<std::string>{"+game1", "+window1"}), journal);
    table.destroyAll();
}

TEST(Startup, AnEntryPlacedLaterIsBuiltOnTheNextBuild) {
    journal.clear();
    lang::StartupTable table;
    table.place(entry<kSprite2>(StartupRun::SpriteUnits, 2));
    table.buildAll();
    table.place(entry<kSprite1>(StartupRun::SpriteUnits, 1));
    table.buildAll();
    EXPECT_EQ((std::vector<std::string>{"+sprite2", "+sprite1"}), journal);
    journal.clear();
    table.destroyAll();
    EXPECT_EQ((std::vector<std::string>{"-sprite1", "-sprite2"}), journal);
}

TEST(Startup, TheClassLibrarysEntriesTakeWindowUnitsOneAndTwo) {
    lang::StartupTable table;
    lang::placeClassLibraryGlobals(table);
    // Their neighbours in the run cannot take their places.
    EXPECT_FALSE(
        table.place(entry<kWindow1>(StartupRun::WindowUnits, lang::startup::SpaceNewline)));
    EXPECT_FALSE(
        table.place(entry<kWindow3>(StartupRun::WindowUnits, lang::startup::StringBufferLock)));
    ASSERT_TRUE(table.place(entry<kSprite1>(StartupRun::SpriteUnits, 1)));
    ASSERT_TRUE(table.place(entry<kWindow3>(StartupRun::WindowUnits, 3)));
    table.buildAll();
    EXPECT_EQ((std::vector<std::string>{"sprite1", "\" \\n\" text", "stringBufferLock", "window3"}),
              std::vector<std::string>(table.buildOrder().begin(), table.buildOrder().end()));
    EXPECT_STREQ(" \n", lang::spaceNewline->getBytes());
    EXPECT_EQ(0, lang::spaceNewline->capacity()) << "borrowed, not copied";
    table.destroyAll();
    EXPECT_FALSE(lang::spaceNewline.isBuilt());
    // Strings still work after the lock was destroyed: it is built again on first use.
    lang::String grown("a");
    grown.append("0123456789abcdefghij");
    EXPECT_STREQ("a0123456789abcdefghij", grown.getBytes());
}

// A global built with arguments of its own, counted to show it is built once.
int builds = 0;
lang::StartupGlobal<lang::String> greeting([](void* at) {
    ++builds;
    new (at) lang::String("hello");
});

TEST(Startup, AGlobalIsBuiltOnceAndOnFirstUseWithoutTheStartup) {
    builds = 0;
    EXPECT_FALSE(greeting.isBuilt()) << "nothing runs before the start-up or first use";
    EXPECT_STREQ("hello", greeting->getBytes());
    greeting.build();
    EXPECT_EQ(1, builds);
    greeting.destroy();
    greeting.destroy();
    EXPECT_FALSE(greeting.isBuilt());
}

} // namespace
