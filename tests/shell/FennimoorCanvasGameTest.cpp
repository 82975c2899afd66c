// The canvas with a running game: which game runs, the pause showing every card's back, a press
// during the deal hurrying it, the game clock following the table, the dealer's moves, the start
// with instructions, and a decided game staged once.
#include "tests/shell/CardTableFixture.h"

#include "game/dialogs/ConsoleDialog.h"
#include "game/dialogs/PopUpMenu.h"
#include "game/shell/SolitaireState.h"
#include "lang/loadText.h"
#include "platform/kernel/kernel_testing.h"
#include "sprite/ButtonMixin.h"
#include "sprite/ButtonSprite.h"
#include "sprite/DialogSprite.h"

namespace {

using FennimoorCanvasGameTest = CardTableFixture;

// Checks how the canvas and its running card game act on each other. The tests bring the table to
// a known point, with dealToTheEnd for a finished deal or startNewGameAndDeal for one under way,
// then change the canvas's state or call one of its handlers. The outcome is read back from the
// game, the dialogs, the pending notifications and the recorded sounds. A won or lost outcome
// stays booked on the canvas, so a test that stages several has to reset it between rounds.
int cardsShowingBacks(CardGame* game) {
    int backs = 0;
    for (int i = 0; i < game->getCardSpriteCount(); i++) {
        sprite::RotateCardSprite* card = game->getCardSprite(i);
        // A visible card in column 0 counts as a back even without the show-back flag. Hidden
        // cards are left out, so a count of 52 also means that 52 cards are on view.
        if (card->isVisible() && (card->getColumn() == 0 || card->isShowBack()))
            ++backs;
    }
    return backs;
}

// A running game has no game state to offer until it is dealt. A failed switch does not fall back
// on the old game: that one is hidden, and both the running game and its state become null.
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
    // This name does exist in the descriptions but belongs to a dialog, so it is turned down for
    // its type, with a debug message.
    EXPECT_EQ(canvas->setRunningGame("consoledlg"), nullptr);
    EXPECT_NE(debug.text().find("\"consoledlg\" is no card game"), std::string::npos);
    EXPECT_EQ(canvas->getGameState(), nullptr);
}

TEST_F(FennimoorCanvasGameTest, APauseShowsEveryCardsBackUntilTheGameResumes) {
    dealToTheEnd();
    int faceUp = 3;
    // The count goes from 49 to 52 and back to 49, which shows that the pause changes only what is
    // displayed and not which cards are face up.
    ASSERT_EQ(cardsShowingBacks(game), 52 - faceUp);
    canvas->setState(FennimoorCanvas::STATE_PAUSED);
    // A pause can be refused, as a later test shows, so the state is made sure of before the backs
    // are counted.
    ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_PAUSED);
    EXPECT_EQ(cardsShowingBacks(game), 52);
    canvas->setState(FennimoorCanvas::STATE_PLAYING);
    EXPECT_EQ(cardsShowingBacks(game), 52 - faceUp);
}

// A window minimised during the deal: the deal hurries on to its end under the request, and
// the game pauses in the first frame of play, its table whole. A pause in the middle of the
// deal would let the deal's countdown run on without its cards.
TEST_F(FennimoorCanvasGameTest, MinimisedDuringTheDealTheDealEndsAndThenTheGamePauses) {
    game->startNewGameAndDeal();
    for (int i = 0; i < 20; i++)
        frame();
    // The test means something only if twenty frames have not finished the deal.
    ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_DEALING);
    canvas->minimized();
    // The request made by minimized() is looked at after a canvas step, which hurries the deal but
    // does not yet pause.
    canvas->stepFrame();
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_DEALING) << "no pause while dealing";
    EXPECT_EQ(game->getDealInterval(), 1);
    EXPECT_FALSE(canvas->getDimSprite()->isVisible());
    int frames = 0;
    // The limit of 200 ends the loop if the deal gets stuck; the state check after it then fails.
    while (canvas->getState() == FennimoorCanvas::STATE_DEALING && frames < 200) {
        frame();
        canvas->stepFrame();
        ++frames;
    }
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PAUSED);
    // At one card a frame even 52 cards fit into 80 frames.
    EXPECT_LT(frames, 80) << "one card a frame";
    // The pause was entered from play and not from the deal, so resuming leads back to play.
    EXPECT_EQ(canvas->getPreviousState(), FennimoorCanvas::STATE_PLAYING);
    EXPECT_EQ(game->getCardIndexCurrentlyDealing(), CardGame::DealFinished);
    canvas->resumeFromDeactivation();
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
}

// The refusal is not without effect: the state stays at dealing, yet the interval drops to 1.
TEST_F(FennimoorCanvasGameTest, ARefusedPauseDuringTheDealHurriesIt) {
    game->startNewGameAndDeal();
    canvas->getOptionsDialog()->setVisible(true);
    canvas->setState(FennimoorCanvas::STATE_PAUSED);
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_DEALING);
    EXPECT_EQ(game->getDealInterval(), 1);
}

TEST_F(FennimoorCanvasGameTest, APressDuringTheDealHurriesItAndIsConsumed) {
    game->startNewGameAndDeal();
    // Set by hand, so that the check after the first press shows the press clearing it.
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
    // mousePressed can hand back a source that the caller must release. Setting it to null
    // afterwards lets the second press prove that it reports none.
    lang::safeRelease(source);
    source = nullptr;
    // 6 is the pace of a deal that was not hurried, so the press on the menu's button left it
    // alone.
    EXPECT_EQ(game->getDealInterval(), 6);
    EXPECT_FALSE(game->getState()->m_changed);
    // Anywhere else the rest of the deal follows frame by frame.
    window::Event* elsewhere = event(window::Event::MOUSE_DOWN, 400, 300, 0);
    // False together with a null source means that the press was used up here and passed on to
    // nobody.
    EXPECT_FALSE(canvas->mousePressed(elsewhere, &source, &name));
    elsewhere->release();
    EXPECT_EQ(source, nullptr);
    EXPECT_EQ(game->getDealInterval(), 1);
}

// Button state 0 is undo withheld and 1 undo offered. The recorded move stays in place from the
// second check on, so the later changes come from the canvas's state and the lost flag alone.
TEST_F(FennimoorCanvasGameTest, UndoIsOfferedOnlyWithAMoveToTakeBackInALiveTable) {
    canvas->getConsoleDialog()->setVisible(true);
    auto* undo =
        dynamic_cast<sprite::ButtonMixin*>(canvas->getConsoleDialog()->getSprite("btn_undo"));
    ASSERT_NE(undo, nullptr);
    dealToTheEnd();
    EXPECT_EQ(undo->getState(), 0) << "nothing to take back yet";
    static_cast<TinyState*>(game->getState())->moveCards(3, 2, 1);
    // The move was made directly on the game's state; setting the canvas's state, even to the one
    // it has, brings the button up to date.
    canvas->setState(FennimoorCanvas::STATE_PLAYING);
    EXPECT_EQ(undo->getState(), 1);
    canvas->setState(FennimoorCanvas::STATE_GATHERING);
    EXPECT_EQ(undo->getState(), 0);
    canvas->setState(FennimoorCanvas::STATE_CARDS_MOVING);
    EXPECT_EQ(undo->getState(), 1);
    // Playing gave 1 above with the same move to take back; with the game lost it gives 0.
    canvas->setGameLost(true);
    canvas->setState(FennimoorCanvas::STATE_PLAYING);
    EXPECT_EQ(undo->getState(), 0);
}

// The timer is read after updateGameClock each time, as that call carries the table's condition
// over to it.
TEST_F(FennimoorCanvasGameTest, TheClockRunsOnlyWhileTheGameIsLive) {
    kernel_testing::FakeClock clock(1000);
    dealToTheEnd();
    canvas->getDimSprite()->setVisible(false);
    canvas->updateGameClock();
    EXPECT_FALSE(game->getGameTimer().isStopped());
    // The state is still playing here, so the dim sprite alone stops the clock.
    canvas->getDimSprite()->setVisible(true);
    canvas->updateGameClock();
    EXPECT_TRUE(game->getGameTimer().isStopped());
    // With the dim sprite gone again, only the main menu state is left to keep the clock from
    // restarting.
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
    // The stored 2 has to come back as deal direction 2, which shows that the dealer reads this
    // setting from the open profile.
    canvas->getProfileStore()->setInt("Kartenruckseite", 2);
    canvas->setCurrentId(12);
    canvas->bringDealer(canvas->usesCardBackSetting());
    EXPECT_TRUE(dealer->isVisible());
    EXPECT_EQ(canvas->getDealerSprite()->getDealDirection(), 2);
    EXPECT_DOUBLE_EQ(dealer->getScaleX(), 0.8);
    // Six ticks are enough to reach the table. The tick numbers run on from 1 to 6 here and from 7
    // to 16 on the way back.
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
    // An unlikely value that the start has to overwrite with the game's own count.
    canvas->setConfiguredReshuffles(-7);
    EXPECT_TRUE(canvas->startGameWithInstructions());
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_INSTRUCTIONS);
    EXPECT_EQ(canvas->getConfiguredReshuffles(), game->getConfiguredReshuffles());
    // The console's own deal button, where the console has it.
    sprite::SpriteBase* deal = canvas->getConsoleDialog()->getSprite("btn_deal");
    if (deal != nullptr) {
        EXPECT_TRUE(deal->isVisible());
    }
    // The console may still be fading in at this point, so either condition will do.
    EXPECT_TRUE(canvas->getConsoleDialog()->isVisible() || canvas->getConsoleDialog()->isFading());
}

// Staging means a state change, one sound and the pending follow-ups, and the booked flag lets it
// happen once for each outcome.
TEST_F(FennimoorCanvasGameTest, ADecidedGameIsStagedOnce) {
    dealToTheEnd();
    canvas->setState(FennimoorCanvas::STATE_PLAYING);
    canvas->played.clear();
    canvas->onGameWon();
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_WON);
    EXPECT_TRUE(canvas->isWinBooked());
    EXPECT_TRUE(isPending("bmenurolldown"));
    EXPECT_TRUE(isPending("Won_ShowDialog"));
    // Put back by hand, so that a second staging would show as a change to the won state; neither
    // the state nor the sounds may move.
    canvas->setState(FennimoorCanvas::STATE_PLAYING);
    canvas->onGameWon();
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    EXPECT_EQ(canvas->played, std::vector<int>{6});

    canvas->played.clear();
    game->keyPressed('c'); // the cheat key is not armed outside the debug mode
    // The earlier win does not block this, as win and loss are booked separately.
    canvas->onGameLost();
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_LOST);
    EXPECT_TRUE(canvas->isLossBooked());
    canvas->onGameLost();
    EXPECT_EQ(canvas->played, std::vector<int>{5});
    EXPECT_FALSE(game->isCheatKeyArmed());
}

// A game decided with the pop-up menu open (a win by autoplay, a loss on the clock): the menu
// of the mode rolls up with its sound, so that it never lies over the win or game-over box, and
// the console's reshuffle shimmer goes.
TEST_F(FennimoorCanvasGameTest, ADecidedGameRollsUpTheMenuAndEndsTheShimmer) {
    auto* console = ConsoleDialog::cast(canvas->getConsoleDialog());
    ASSERT_NE(console, nullptr);
    // Two modes by two outcomes give four rounds on the same canvas.
    for (int challenge = 0; challenge < 2; ++challenge) {
        for (bool won : {true, false}) {
            SCOPED_TRACE(std::string(won ? "won" : "lost") + (challenge ? " challenge" : ""));
            dealToTheEnd();
            // Without the reset an outcome booked in an earlier round would keep the canvas from
            // staging it again.
            canvas->resetGameOutcome();
            canvas->setChallengeMode(challenge);
            // The id goes with the mode: 16 for a challenge, 1 for a regular game.
            canvas->setCurrentId(challenge ? 16 : 1);
            console->setVisible(true);
            PopUpMenu* menu = PopUpMenu::cast(challenge ? canvas->getChallengePopUpMenu()
                                                        : canvas->getPopUpMenu());
            ASSERT_NE(menu, nullptr);
            menu->setVisible(true);
            canvas->setState(FennimoorCanvas::STATE_PLAYING);
            sprite::SpriteBase* button = menu->getMenuButton();
            // The button's position is relative to its menu, so both are added; the 5 puts the
            // press inside the button.
            window::Event* press =
                event(window::Event::MOUSE_DOWN, menu->getX() + button->getX() + 5,
                      menu->getY() + button->getY() + 5, 0);
            menu->mousePressed(press);
            press->release();
            // A menu that never opened would pass the closed check below for the wrong reason.
            ASSERT_TRUE(menu->isOpen());
            console->getReshuffleButton()->setVisible(true);
            console->getReshuffleButton()->setState(sprite::ButtonMixin::NORMAL);
            console->setReshuffleShimmer(true);
            ASSERT_TRUE(console->getSprite("reshuffleshimmer")->isVisible());
            // Opening the menu may leave notifications of its own; from here on, only those of the
            // outcome count.
            clearPending();

            if (won)
                canvas->onGameWon();
            else
                canvas->onGameLost();
            EXPECT_FALSE(menu->isOpen());
            EXPECT_TRUE(isPending("Sound: Roll up pop up menu"));
            EXPECT_FALSE(console->getSprite("reshuffleshimmer")->isVisible());
            EXPECT_EQ(canvas->getState(),
                      won ? FennimoorCanvas::STATE_WON : FennimoorCanvas::STATE_LOST);
            // The next round may use the other menu, so this one must not stay on the table.
            menu->setVisible(false);
        }
    }
}

// However a game is won, nothing of it is left to resume.
TEST_F(FennimoorCanvasGameTest, AWonGameClearsItsSavedGame) {
    dealToTheEnd();
    sprite::User* profile = canvas->getProfileStore();
    profile->open(lang::String("Fennimoor\\WINNER"));
    // One id for each kind of save key: 0 is below 10 and takes the regular one, 14 takes the
    // challenge one.
    for (int id : {0, 14}) {
        SCOPED_TRACE(id);
        canvas->setCurrentId(id);
        const lang::String base(id < 10 ? loadText("IDS_KLONDIKE_REG")
                                        : FennimoorCanvas::getChallengeSaveKey());
        for (const char* suffix : {"_Current", "_SameDeal"}) {
            // Three bytes starting with 7 cannot be mistaken for the cleared record, which is a
            // single 0.
            lang::ByteArray record(3);
            record.data[0] = 7;
            profile->setBinary(lang::String(base).append(suffix), record);
        }
        // Setting the won flag is enough to clear the records; onGameWon is not called.
        canvas->setGameWon(true);
        for (const char* suffix : {"_Current", "_SameDeal"}) {
            lang::ByteArray stored;
            // The entry is overwritten and not removed, so reading it must still succeed.
            ASSERT_TRUE(profile->getBinary(lang::String(base).append(suffix), &stored)) << suffix;
            EXPECT_EQ(stored.length, 1) << suffix;
            EXPECT_EQ(stored.data[0], 0) << suffix;
        }
        // Lowered again so that the second id also sees the flag go from false to true.
        canvas->setGameWon(false);
    }
}

// The no-undo rule holds at the handler, not only at the hidden button.
TEST_F(FennimoorCanvasGameTest, NoUndoChallengesRefuseTheUndoItself) {
    dealToTheEnd();
    canvas->getConsoleDialog()->setVisible(true);
    for (int id : {11, 12}) {
        SCOPED_TRACE(id);
        canvas->setCurrentId(id);
        static_cast<TinyState*>(game->getState())->moveCards(3, 2, 1);
        canvas->setState(FennimoorCanvas::STATE_PLAYING);
        const int records = game->getState()->getUndoCount();
        // With no record to begin with, the expected records - 1 would be negative.
        ASSERT_GT(records, 0);
        lang::String undo("Undo button hit");
        // Sends the button's event straight to the handler, whatever the button itself shows.
        canvas->onNamedEvent(nullptr, &undo);
        // The expectation follows the canvas's own rule for the id: from 1 record, a no-undo
        // challenge keeps 1 and another goes to 0.
        EXPECT_EQ(game->getState()->getUndoCount(),
                  FennimoorCanvas::isNoUndoChallenge(id) ? records : records - 1);
    }
}

// Only the lost flag is set here; a single frame has to notice it and have the canvas stage the
// loss, with no direct call of onGameLost.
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
    // The roll-down is among the follow-ups of a staged outcome, so finding none pending after two
    // more frames means the loss was not staged again.
    EXPECT_FALSE(isPending("bmenurolldown"));
}

} // namespace
