// The table operations with a game running: the screens cleared away take the game with them, and
// the play table puts the dealer back at its rest.
#include "tests/shell/CardTableFixture.h"

#include "sprite/DialogSprite.h"

using FennimoorCanvasTableTest = CardTableFixture;

TEST_F(FennimoorCanvasTableTest, ClearingTheScreensHidesTheRunningGame) {
    ASSERT_TRUE(game->isVisible());
    canvas->getConsoleDialog()->setVisible(true);
    canvas->hideAllDialogs();
    EXPECT_FALSE(game->isVisible());
    EXPECT_FALSE(canvas->getConsoleDialog()->isVisible());
}

TEST_F(FennimoorCanvasTableTest, ThePlayTablePutsTheDealerAtRest) {
    sprite::SpriteBase* dealer = canvas->getDealer();
    ASSERT_NE(dealer, nullptr);
    dealer->setLocation(10, 10);
    canvas->getChallengeDialog()->setVisible(true);
    canvas->showPlayTable();
    EXPECT_EQ(dealer->getX(), canvas->getDealerRestX());
    EXPECT_EQ(dealer->getY(), canvas->getDealerRestY());
    EXPECT_TRUE(canvas->getConsoleDialog()->isVisible());
    EXPECT_TRUE(canvas->getPopUpMenu()->isVisible());
    EXPECT_FALSE(canvas->getChallengeDialog()->isVisible());
}
