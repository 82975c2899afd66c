// The canvas with a running game: which game runs, the pause showing every card's back, a press
// during the deal hurrying it, the game clock following the table, the dealer's moves, the start
// with instructions, and a decided game staged once.
#include "tests/shell/CardTableFixture.h"

#include "game/shell/SolitaireState.h"
#include "platform/kernel/kernel_testing.h"
#include "sprite/ButtonMixin.h"
#include "sprite/DialogSprite.h"

namespace {

using FennimoorCanvasGameTest = CardTableFixture;

int cardsShowingBacks(CardGame* game) {
    int backs = 0;
    for (int i = 0; i < game->getCardSpriteCount(); i++) {
        sprite::RotateCardSprite* card = game->getCardSprite(i);
        if (card->isVisible() && (card->getColumn() == 0 || card->isShowBack()))
            ++backs;
    }
    return backs;
}

TEST_F(FennimoorCanvasGameTest, TheRunningGameComesFromItsLayoutWithTheProfileStore) {
    EXPECT_EQ(canvas->getCurrentGame(), game);
    EXPECT_EQ(game->getUser(), canvas->getProfileStore());
    EXPECT_EQ(canvas->getGameState(), nullptr);
    dealToTheEnd();
    EXPECT_EQ(canvas->getGameState(), game->getState());
    // A name the descriptions lack, or one that is no card game, leaves no running game.
    kernel_testing::DebugCapture debug;
    EXPECT_EQ(canvas->setRunningGame("nosuchgame"), nullptr);
    EXPECT_EQ(canvas->getCurrentGame(), nullptr);
    EXPECT_FALSE(game->isVisible());
    EXPECT_EQ(canvas->setRunningGame("consoledlg"), nullptr);
    EXPECT_NE(debug.text().find("\"consoledlg\" is no card game"), std::string::npos);
    EXPECT_EQ(canvas->getGameState(), nullptr);
}

TEST_F(FennimoorCanvasGameTest, APauseShowsEveryCardsBackUntilTheGameResumes) {
    dealToTheEnd();
    int faceUp = 3;
    ASSERT_EQ(cardsShowingBacks(game), 52 - faceUp);
    canvas->setState(FennimoorCanvas::STATE_PAUSED);
    ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_PAUSED);
    EXPECT_EQ(cardsShowingBacks(game), 52);
    canvas->setState(FennimoorCanvas::STATE_PLAYING);
    EXPECT_EQ(cardsShowingBacks(game), 52 - faceUp);
}

TEST_F(FennimoorCanvasGameTest, ARefusedPauseDuringTheDealHurriesIt) {
    game->startNewGameAndDeal();
    canvas->getOptionsDialog()->setVisible(true);
    canvas->setState(FennimoorCanvas::STATE_PAUSED);
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_DEALING);
    EXPECT_EQ(game->getDealInterval(), 1);
}

TEST_F(FennimoorCanvasGameTest, APressDuringTheDealHurriesItAndIsConsumed) {
    game->startNewGameAndDeal();
    game->getState()->m_changed = true;
    lang::Object* source = nullptr;
    lang::String name;
    // The pop-up menu's button is left to the menu.
    sprite::DialogSprite* menu = canvas->getPopUpMenu();
    ASSERT_NE(menu, nullptr);
    menu->setVisible(true);
    sprite::SpriteBase* button = menu->getSprite("bmenu");
    ASSERT_NE(button, nullptr);
    util::Rectangle* on = button->getBounds();
    window::Event* onButton =
        event(window::Event::MOUSE_DOWN, on->x + on->width / 2, on->y + on->height / 2, 0);
    canvas->mousePressed(onButton, &source, &name);
    onButton->release();
    lang::safeRelease(source);
    source = nullptr;
    EXPECT_EQ(game->getDealInterval(), 6);
    EXPECT_FALSE(game->getState()->m_changed);
    // Anywhere else the rest of the deal follows frame by frame.
    window::Event* elsewhere = event(window::Event::MOUSE_DOWN, 400, 300, 0);
    EXPECT_FALSE(canvas->mousePressed(elsewhere, &source, &name));
    elsewhere->release();
    EXPECT_EQ(source, nullptr);
    EXPECT_EQ(game->getDealInterval(), 1);
}

TEST_F(FennimoorCanvasGameTest, UndoIsOfferedOnlyWithAMoveToTakeBackInALiveTable) {
    canvas->getConsoleDialog()->setVisible(true);
    auto* undo =
        dynamic_cast<sprite::ButtonMixin*>(canvas->getConsoleDialog()->getSprite("btn_undo"));
    ASSERT_NE(undo, nullptr);
    dealToTheEnd();
    EXPECT_EQ(undo->getState(), 0) << "nothing to take back yet";
    static_cast<TinyState*>(game->getState())->moveCards(3, 2, 1);
    canvas->setState(FennimoorCanvas::STATE_PLAYING);
    EXPECT_EQ(undo->getState(), 1);
    canvas->setState(FennimoorCanvas::STATE_GATHERING);
    EXPECT_EQ(undo->getState(), 0);
    canvas->setState(FennimoorCanvas::STATE_CARDS_MOVING);
    EXPECT_EQ(undo->getState(), 1);
    canvas->setGameLost(true);
    canvas->setState(FennimoorCanvas::STATE_PLAYING);
    EXPECT_EQ(undo->getState(), 0);
}

TEST_F(FennimoorCanvasGameTest, TheClockRunsOnlyWhileTheGameIsLive) {
    kernel_testing::FakeClock clock(1000);
    dealToTheEnd();
    canvas->getDimSprite()->setVisible(false);
    canvas->updateGameClock();
    EXPECT_FALSE(game->getGameTimer().isStopped());
    canvas->getDimSprite()->setVisible(true);
    canvas->updateGameClock();
    EXPECT_TRUE(game->getGameTimer().isStopped());
    canvas->getDimSprite()->setVisible(false);
    canvas->setState(FennimoorCanvas::STATE_MAIN_MENU);
    canvas->updateGameClock();
    EXPECT_TRUE(game->getGameTimer().isStopped());
}

TEST_F(FennimoorCanvasGameTest, TheDealerComesInOverTheTableAndGoesBackToRest) {
    sprite::SpriteBase* dealer = canvas->getDealer();
    ASSERT_NE(canvas->getDealerSprite(), nullptr);
    canvas->placeDealer();
    EXPECT_EQ(dealer->getY(), canvas->getDealerRestY());
    canvas->getProfileStore()->open(lang::String("Fennimoor\\TESTPROFILE"));
    canvas->getProfileStore()->setInt("Kartenruckseite", 2);
    canvas->setCurrentId(12);
    canvas->bringDealer(canvas->usesCardBackSetting());
    EXPECT_TRUE(dealer->isVisible());
    EXPECT_EQ(canvas->getDealerSprite()->getDealDirection(), 2);
    EXPECT_DOUBLE_EQ(dealer->getScaleX(), 0.8);
    for (int i = 0; i < 6; i++)
        dealer->tick(i + 1, nullptr, nullptr);
    EXPECT_EQ(dealer->getX(), canvas->getDealerTableX());
    EXPECT_EQ(dealer->getY(), canvas->getDealerTableY());
    canvas->returnDealer();
    for (int i = 0; i < 10; i++)
        dealer->tick(i + 7, nullptr, nullptr);
    EXPECT_EQ(dealer->getY(), canvas->getDealerRestY());
}

TEST_F(FennimoorCanvasGameTest, AGameWithNothingToResumeStartsWithItsInstructions) {
    canvas->setConfiguredReshuffles(-7);
    EXPECT_TRUE(canvas->startGameWithInstructions());
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_INSTRUCTIONS);
    EXPECT_EQ(canvas->getConfiguredReshuffles(), game->getConfiguredReshuffles());
    // The console's own deal button, where the console has it.
    sprite::SpriteBase* deal = canvas->getConsoleDialog()->getSprite("btn_deal");
    if (deal != nullptr) {
        EXPECT_TRUE(deal->isVisible());
    }
    EXPECT_TRUE(canvas->getConsoleDialog()->isVisible() || canvas->getConsoleDialog()->isFading());
}

TEST_F(FennimoorCanvasGameTest, ADecidedGameIsStagedOnce) {
    dealToTheEnd();
    canvas->setState(FennimoorCanvas::STATE_PLAYING);
    canvas->played.clear();
    canvas->onGameWon();
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_WON);
    EXPECT_TRUE(canvas->isWinBooked());
    EXPECT_TRUE(isPending("bmenurolldown"));
    EXPECT_TRUE(isPending("Won_ShowDialog"));
    canvas->setState(FennimoorCanvas::STATE_PLAYING);
    canvas->onGameWon();
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    EXPECT_EQ(canvas->played, std::vector<int>{6});

    canvas->played.clear();
    game->keyPressed('c'); // the cheat key is not armed outside the debug mode
    canvas->onGameLost();
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_LOST);
    EXPECT_TRUE(canvas->isLossBooked());
    canvas->onGameLost();
    EXPECT_EQ(canvas->played, std::vector<int>{5});
    EXPECT_FALSE(game->isCheatKeyArmed());
}

TEST_F(FennimoorCanvasGameTest, TheTickHandsADecidedGameToTheCanvas) {
    dealToTheEnd();
    canvas->setGameLost(true);
    clearPending();
    frame();
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_LOST);
    EXPECT_TRUE(canvas->isLossBooked());
    // Once booked, the next frames leave the menus alone.
    clearPending();
    frame();
    frame();
    EXPECT_FALSE(isPending("bmenurolldown"));
}

} // namespace
