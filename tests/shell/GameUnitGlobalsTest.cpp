// The game units' places in the start-up order: between the sprite units and the window units,
// each at its own position.
#include "game/shell/GameUnitGlobals.h"

#include "lang/Class.h"
#include "sprite/LayerGlobals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Runs a whole start-up table through placing, building and destroying, then checks the order from
// the labels the table recorded. Placing has to come before buildAll, and the keys are read before
// destroyAll takes them down. positionOf turns a label into its index in that order, comparing
// text rather than pointers, and gives -1 for a label that is not there.
int positionOf(const std::vector<const char*>& order, const std::string& name) {
    auto found =
        std::find_if(order.begin(), order.end(), [&](const char* entry) { return name == entry; });
    return found == order.end() ? -1 : int(found - order.begin());
}

TEST(GameUnitGlobalsTest, ProfileValueNamesAreBuiltInTheGameUnitsRunInTheirOrder) {
    lang::StartupTable table;
    sprite::placeAllLayerGlobals(table);
    placeGameUnitGlobals(table);
    // Their positions are taken: a second placing is refused.
    for (int position :
         {lang::startup::TextVorerede, lang::startup::TextKartenruckseite,
          lang::startup::TextSpielGewonnen, lang::startup::TextChallengeModeSavedGame})
        EXPECT_FALSE(table.place({lang::StartupRun::GameUnits, position, "x", [] {}, nullptr}))
            << "game unit " << position;

    table.buildAll();
    const std::vector<const char*>& order = table.buildOrder();
    const int lastSpriteUnit = positionOf(order, "TransitionSprite");
    const int vorerede = positionOf(order, "\"VOROREREDE\"");
    const int cardBack = positionOf(order, "\"Kartenruckseite\"");
    const int firstWin = positionOf(order, "\"Spiel Gewonnen\"");
    const int savedChallenge = positionOf(order, "\"ChallengeModeSavedGame\"");
    // Only this index needs its own check against -1. Each later label stands on the greater side
    // of some comparison below, so a missing one fails there, while a missing first label would
    // pass as -1 < 0.
    ASSERT_GE(lastSpriteUnit, 0);
    EXPECT_LT(lastSpriteUnit, vorerede);
    EXPECT_LT(vorerede, cardBack);
    EXPECT_LT(cardBack, firstWin);
    EXPECT_LT(firstWin, savedChallenge);
    const int fontName = positionOf(order, "default font name \"Arial\"");
    const int firstWindowUnit = positionOf(order, "\" \\n\" text");
    EXPECT_LT(savedChallenge, fontName) << "the default font name ends the game units";
    EXPECT_LT(fontName, firstWindowUnit);
    // The dealer's class is only held to come after the four keys; its order against the font name
    // is left open.
    EXPECT_LT(savedChallenge, positionOf(order, "DealerSprite"));
    EXPECT_NE(lang::Class::forName("DealerSprite"), nullptr)
        << "the descriptions create the dealer";
    // The keys hold the bare names, without the quotes their labels carry in the build order.
    EXPECT_STREQ(scoreSharingKey->getBytes(), "VOROREREDE");
    EXPECT_STREQ(cardBackKey->getBytes(), "Kartenruckseite");
    EXPECT_STREQ(firstWinKey->getBytes(), "Spiel Gewonnen");
    EXPECT_STREQ(challengeSavedGameKey->getBytes(), "ChallengeModeSavedGame");
    table.destroyAll();
    EXPECT_FALSE(scoreSharingKey.isBuilt());
}

} // namespace
