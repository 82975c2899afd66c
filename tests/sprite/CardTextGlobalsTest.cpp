// The card, text, number and particle sprites' places in the first start-up run: sprite units
// 5, 6, 8, 10, 11, 20, 24 and 25, and the particle area they build.
#include "sprite/CardTextGlobals.h"
#include "lang/Class.h"
#include "lang/StartupOrder.h"
#include "sprite/ParticleSpritePSX.h"

#include <gtest/gtest.h>

// Fills a start-up table with the sprite units, checks that their numbers are occupied, then
// builds and tears down the whole table. The order matters: the occupied places are probed before
// the build, the classes can be looked up by name and the particle area compared only between
// buildAll() and destroyAll(), and after destroyAll() a lookup must give null again.
TEST(CardTextGlobals, UnitsTakeTheirPlaces) {
    lang::StartupTable table;
    sprite::placeCardAndTextGlobals(table);
    namespace order = lang::startup;
    const int taken[] = {order::CardSpriteClass,    order::RotateCardSpriteClass,
                         order::NewFontSpriteClass, order::NumberSpriteClass,
                         order::TextSpriteClass,    order::ExplosionSpritePSXClass,
                         order::ParticleArea,       order::ParticleSpritePSXClass};
    const int expected[] = {5, 6, 8, 10, 11, 20, 24, 25};
    for (size_t i = 0; i < std::size(taken); ++i) {
        EXPECT_EQ(taken[i], expected[i]);
        // place() reports a number that is already taken by returning false, so a refusal here
        // shows that placeCardAndTextGlobals() filled that slot.
        EXPECT_FALSE(table.place({lang::StartupRun::SpriteUnits, taken[i], "x", [] {}, nullptr}))
            << taken[i];
    }
    table.buildAll();
    for (const char* name : {"CardSprite", "RotateCardSprite", "NewFontSprite", "NumberSprite",
                             "TextSprite", "ExplosionSpritePSX", "ParticleSpritePSX"})
        EXPECT_NE(lang::Class::forName(name), nullptr) << name;
    EXPECT_TRUE(sprite::particleArea->equals(util::Rectangle(0, 0, 800, 600)));
    table.destroyAll();
    EXPECT_EQ(lang::Class::forName("CardSprite"), nullptr);
}
