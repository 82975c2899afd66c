// The sprite units' places in the first start-up run, and the one call that places every layer's
// globals below the game.
#include "sprite/SpriteGlobals.h"
#include "lang/Class.h"
#include "sprite/LayerGlobals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies the build order into strings, so that a test can compare it by text with a literal list
// and print both when they differ.
std::vector<std::string> builtNames(const lang::StartupTable& table) {
    return std::vector<std::string>(table.buildOrder().begin(), table.buildOrder().end());
}

} // namespace

TEST(SpriteGlobals, SpriteUnitsTakeTheirPlacesAndBuildInOrder) {
    lang::StartupTable table;
    sprite::placeSpriteGlobals(table);
    namespace order = lang::startup;
    const int taken[] = {
        order::DialogSpriteClass,   order::FancyContainerClass,   order::ImageSpriteClass,
        order::BoundsSpriteClass,   order::AnimateSpriteClass,    order::ButtonSpriteClass,
        order::SharedRandom,        order::RectButtonSpriteClass, order::RectSpriteClass,
        order::TransitionMaskClass, order::TransitionSpriteClass};
    // An entry offered for a position already filled is refused, so a false result shows that the
    // position was taken. Were one accepted, its "x" would also turn up in the build order
    // compared below.
    for (int position : taken)
        EXPECT_FALSE(table.place({lang::StartupRun::SpriteUnits, position, "x", [] {}, nullptr}))
            << position;
    EXPECT_EQ(lang::Class::forName("BoundsSprite"), nullptr) << "nothing is built before the run";
    table.buildAll();
    // The whole order is compared: nineteen names, more than the eleven positions tried above. A
    // unit added, dropped or moved in this run has to be changed here too.
    EXPECT_EQ((std::vector<std::string>{"DialogSprite", "FancyContainer", "Sprite", "BoundsSprite",
                                        "CardSprite", "RotateCardSprite", "AnimateSprite",
                                        "NewFontSprite", "ButtonSprite", "NumberSprite",
                                        "TextSprite", "TransitionMask", "ExplosionSpritePSX",
                                        "sharedRandom", "RectButtonSprite", "RectSprite",
                                        "particleArea", "ParticleSpritePSX", "TransitionSprite"}),
              builtNames(table));
    EXPECT_NE(lang::Class::forName("BoundsSprite"), nullptr);
    EXPECT_TRUE(sprite::sharedRandom.isBuilt());
    // The class lookup and the shared random are reached without the table and outlive it, so the
    // table must be emptied before it goes out of scope; otherwise this test's globals would still
    // stand when the next one builds its own.
    table.destroyAll();
    EXPECT_EQ(lang::Class::forName("BoundsSprite"), nullptr);
    EXPECT_FALSE(sprite::sharedRandom.isBuilt());
}

TEST(SpriteGlobals, EveryLayerBelowTheGameIsPlacedByOneCall) {
    lang::StartupTable table;
    sprite::placeAllLayerGlobals(table);
    // Window units 1 to 22 are all placed: the class library's, Direct3D's, the components', the
    // window layer's and audio's.
    for (int position = lang::startup::SpaceNewline; position <= lang::startup::AudioLock;
         ++position)
        EXPECT_FALSE(table.place({lang::StartupRun::WindowUnits, position, "x", [] {}, nullptr}))
            << "window unit " << position;
    // The window run is checked position by position; the sprite and game runs are only sampled,
    // with two positions here and one in the game's.
    EXPECT_FALSE(table.place(
        {lang::StartupRun::SpriteUnits, lang::startup::SharedRandom, "x", [] {}, nullptr}));
    EXPECT_FALSE(table.place(
        {lang::StartupRun::SpriteUnits, lang::startup::UserValueCredits, "x", [] {}, nullptr}))
        << "the settings store's value names";
    EXPECT_FALSE(table.place(
        {lang::StartupRun::GameUnits, lang::startup::DefaultFontName, "x", [] {}, nullptr}));
    // Built and destroyed as the program does, headless.
    table.buildAll();
    EXPECT_NE(lang::Class::forName("BoundsSprite"), nullptr);
    // The std::string on the right makes this a comparison of text, whatever string type the table
    // keeps.
    EXPECT_EQ(table.buildOrder().front(), std::string("DialogSprite"))
        << "the sprite units' run comes first";
    table.destroyAll();
    EXPECT_EQ(lang::Class::forName("BoundsSprite"), nullptr);
}
