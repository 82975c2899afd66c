// The canvas's central dispatcher: the menu steps, the final chain down to the stage's default,
// and the order in which the groups see a name (a name one group acted on still goes on; the
// final chain's own names stop there).
#include "tests/shell/GameFlowFixture.h"

#include "game/dialogs/ChoosePlayer.h"
#include "game/dialogs/ConsoleDialog.h"
#include "sprite/ButtonSprite.h"

namespace {

// A visible box on top of the canvas that writes down every name the stage offers it.
class ListeningDialog : public sprite::DialogSprite {
public:
    ListeningDialog() : sprite::DialogSprite(false) {}
    int onNamedEvent(lang::String* eventName) override {
        heard.push_back(eventName != nullptr ? eventName->getBytes() : "(null)");
        return NOT_HANDLED;
    }
    std::vector<std::string> heard;
};

class FennimoorCanvasEventsTest : public GameFlowFixture {
protected:
    ListeningDialog* listen() {
        auto* dialog = new ListeningDialog();
        dialog->setVisible(true);
        canvas->addSprite("listener", dialog, -1);
        dialog->release();
        return dialog;
    }
    ConsoleDialog* console() { return ConsoleDialog::cast(canvas->getConsoleDialog()); }
    sprite::SpriteBase* topSprite(int fromTop) {
        return static_cast<sprite::SpriteBase*>(
            canvas->sprites->elementAt(canvas->sprites->size() - 1 - fromTop));
    }
};

TEST_F(FennimoorCanvasEventsTest, AnUnknownNameReachesTheDialogSpritesUnchanged) {
    ListeningDialog* dialog = listen();
    send("Some Name No Group Knows");
    EXPECT_EQ(dialog->heard, std::vector<std::string>{"Some Name No Group Knows"});
    EXPECT_TRUE(canvas->played.empty());
}

TEST_F(FennimoorCanvasEventsTest, ANameAGroupActedOnStillGoesOnToTheDialogSprites) {
    ListeningDialog* dialog = listen();
    for (const char* name : {"Sound: place card", "Set up dealer", "Delay main menu coming up"}) {
        dialog->heard.clear();
        dialog->setVisible(true);
        canvas->addSprite("listener", dialog, -1);
        send(name);
        EXPECT_EQ(dialog->heard, std::vector<std::string>{name});
    }
}

TEST_F(FennimoorCanvasEventsTest, TheFinalChainsOwnNamesStopThere) {
    toTable();
    ListeningDialog* dialog = listen();
    for (const char* name : {"Pause", "Resume", "OverMenu", "CLOSED", "Finished dealing cards",
                             "Shuffle cards in playarea", "ChangeProfile"}) {
        SCOPED_TRACE(name);
        toTable();
        dialog->setVisible(true);
        canvas->addSprite("listener", dialog, -1);
        dialog->heard.clear();
        send(name);
        EXPECT_TRUE(dialog->heard.empty());
    }
}

TEST_F(FennimoorCanvasEventsTest, TheFinalChainsStateNamesSetTheirStates) {
    struct Case {
        int from;
        const char* name;
        int to;
    };
    const Case cases[] = {
        {FennimoorCanvas::STATE_PLAYING, "OverMenu", FennimoorCanvas::STATE_MAIN_MENU},
        {FennimoorCanvas::STATE_PLAYING, "overmenu", FennimoorCanvas::STATE_MAIN_MENU},
        {FennimoorCanvas::STATE_PLAYING, "Pause", FennimoorCanvas::STATE_PAUSED},
        {FennimoorCanvas::STATE_PLAYING, "PAUSE", FennimoorCanvas::STATE_PAUSED},
        // "Resume" always returns to play, whatever state the pause interrupted.
        {FennimoorCanvas::STATE_DEALING, "Resume", FennimoorCanvas::STATE_PLAYING},
        {FennimoorCanvas::STATE_CARDS_MOVING, "resume", FennimoorCanvas::STATE_PLAYING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        toTable();
        canvas->setState(c.from);
        if (c.to == FennimoorCanvas::STATE_PLAYING)
            canvas->setState(FennimoorCanvas::STATE_PAUSED);
        send(c.name);
        EXPECT_EQ(canvas->getState(), c.to);
    }
}

TEST_F(FennimoorCanvasEventsTest, PauseAndResumeTurnTheCardsOverAndBack) {
    toTable();
    game->setVisible(true);
    game->forgetCalls();
    send("Pause");
    send("Resume");
    EXPECT_EQ(game->calls, (std::vector<std::string>{"setAllCardBacksShown true",
                                                     "setAllCardBacksShown false"}));
}

TEST_F(FennimoorCanvasEventsTest, TheDealButtonStartsTheGameWaitingBehindItsRuleBook) {
    ASSERT_NE(console(), nullptr);
    toTable();
    canvas->startGameWithInstructions();
    ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_INSTRUCTIONS);
    ASSERT_TRUE(canvas->getInstructionsDialog()->isVisible());
    game->forgetCalls();
    send("Start game");
    EXPECT_EQ(game->calls,
              (std::vector<std::string>{"startNewGame", "newDeal 1 0", "saveSameDealState"}));
    EXPECT_FALSE(canvas->getInstructionsDialog()->isVisible());
    EXPECT_TRUE(game->isVisible());
    // The give-up button stands in for the deal button, disabled until the deal is over.
    EXPECT_FALSE(console()->getDealButton()->isVisible());
    EXPECT_TRUE(console()->getGiveUpButton()->isVisible());
    EXPECT_EQ(console()->getGiveUpButton()->getState(), 0);
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_DEALING);

    // Once the game runs, a second press of the deal button deals nothing more.
    game->forgetCalls();
    send("Start game");
    EXPECT_TRUE(game->calls.empty());
}

TEST_F(FennimoorCanvasEventsTest, ClosedClicksAndGoesBackToThePreviousState) {
    toTable();
    canvas->setState(FennimoorCanvas::STATE_INSTRUCTIONS);
    canvas->getDimSprite()->setVisible(true);
    canvas->forget();
    send("CLOSED");
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    EXPECT_EQ(canvas->played, std::vector<int>{0});
    EXPECT_FALSE(canvas->getDimSprite()->isVisible());

    // A box still up keeps "Dim".
    canvas->getGiveUpDialog()->setVisible(true);
    canvas->getDimSprite()->setVisible(true);
    send("closed");
    EXPECT_TRUE(canvas->getDimSprite()->isVisible());
}

TEST_F(FennimoorCanvasEventsTest, AReshuffleTakesOneFromTheCountAndRedealsOutsideTheDeal) {
    ASSERT_NE(console(), nullptr);
    struct Case {
        int state;
        bool reshuffles;
    };
    for (const Case& c : {Case{FennimoorCanvas::STATE_PLAYING, true},
                          Case{FennimoorCanvas::STATE_CARDS_MOVING, true},
                          Case{FennimoorCanvas::STATE_DEALING, false},
                          Case{FennimoorCanvas::STATE_REDEAL, false}}) {
        SCOPED_TRACE(c.state);
        toTable();
        canvas->setState(c.state);
        canvas->setRemainingReshuffles(2);
        console()->getGiveUpButton()->setState(1);
        game->forgetCalls();
        send("Shuffle cards in playarea");
        EXPECT_EQ(canvas->getRemainingReshuffles(), c.reshuffles ? 1 : 2);
        EXPECT_EQ(game->count("redeal"), c.reshuffles ? 1 : 0);
        EXPECT_EQ(console()->getGiveUpButton()->getState(), c.reshuffles ? 0 : 1);
    }
}

TEST_F(FennimoorCanvasEventsTest, TheEndOfTheDealReadiesTheGiveUpButtonForPlay) {
    ASSERT_NE(console(), nullptr);
    sprite::ButtonSprite* giveUp = console()->getGiveUpButton();
    ASSERT_NE(giveUp, nullptr);
    struct Case {
        int before;
        int after;
    };
    // Disabled or hovered it becomes normal; a selected button keeps its look.
    for (const Case& c : {Case{0, 1}, Case{2, 1}, Case{3, 3}}) {
        SCOPED_TRACE(c.before);
        toTable();
        // The deal's last card has put the table in play; its notice comes 10 frames later.
        canvas->setState(FennimoorCanvas::STATE_PLAYING);
        canvas->setDealing(true);
        giveUp->setVisible(false);
        giveUp->setState(c.before);
        send("Finished dealing cards");
        EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
        EXPECT_TRUE(giveUp->isVisible());
        EXPECT_EQ(giveUp->getState(), c.after);
        EXPECT_FALSE(canvas->isDealing());
    }
}

// A new deal (or a redeal, or cards gathering for one) that begins within the 10 frames between
// a deal's last card and its notice used to be cut short by that notice: the table was put in
// play with the new deal's cards still unplaced.
TEST_F(FennimoorCanvasEventsTest, ALateEndOfDealNoticeLeavesANewerDealRunning) {
    ASSERT_NE(console(), nullptr);
    for (int running : {FennimoorCanvas::STATE_DEALING, FennimoorCanvas::STATE_REDEAL,
                        FennimoorCanvas::STATE_GATHERING}) {
        SCOPED_TRACE(running);
        toTable();
        canvas->setState(running);
        console()->getGiveUpButton()->setState(0);
        send("Finished dealing cards");
        EXPECT_EQ(canvas->getState(), running);
        EXPECT_EQ(console()->getGiveUpButton()->getState(), 0);
    }
}

TEST_F(FennimoorCanvasEventsTest, ADealRunsToItsEndAfterTheDealBeforeIt) {
    toTable();
    game->setVisible(true);
    game->newDeal(1, 0);
    auto runDeal = [&] {
        for (int i = 0; i < 400 && canvas->getState() == FennimoorCanvas::STATE_DEALING; i++)
            canvas->stepFrame();
    };
    runDeal();
    ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    // The next deal starts at once, before the first one's notice has come.
    game->newDeal(1, 0);
    ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_DEALING);
    runDeal();
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    EXPECT_EQ(game->getCardIndexCurrentlyDealing(), CardGame::DealFinished);
}

TEST_F(FennimoorCanvasEventsTest, ChangingTheProfileRaisesTheChooserOverTheDim) {
    for (const char* name : {"ChangeProfile", "rectchangeplayername", "RECTCHANGEPLAYERNAME"}) {
        SCOPED_TRACE(name);
        canvas->getChoosePlayerDialog()->setVisible(false);
        canvas->getDimSprite()->setVisible(false);
        send(name);
        EXPECT_TRUE(canvas->getChoosePlayerDialog()->isVisible());
        EXPECT_TRUE(canvas->getDimSprite()->isVisible());
        EXPECT_EQ(topSprite(0), canvas->getChoosePlayerDialog());
        EXPECT_EQ(topSprite(1), canvas->getDimSprite());
        EXPECT_TRUE(canvas->getChoosePlayerDialog()->getSprite("selectPlayer_title")->isVisible());
    }
}

TEST_F(FennimoorCanvasEventsTest, AChosenProfileIsRememberedOpenedInCapitalsAndWelcomed) {
    auto* chooser = static_cast<ChoosePlayer*>(canvas->getChoosePlayerDialog());
    ASSERT_TRUE(chooser->isInstanceOf("ChoosePlayer"));
    send("ChangeProfile");
    chooser->setProfileName(lang::String("Bob"));
    send("profile:whatever the button says");
    EXPECT_STREQ(settings->getString(lang::String("LASTPROFILE"), lang::String()).getBytes(),
                 "Bob");
    EXPECT_STREQ(canvas->getProfileName().getBytes(), "Bob");
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_FALSE(canvas->getDimSprite()->isVisible());
    canvas->getProfileStore()->setInt(lang::String("probe"), 5);
    EXPECT_EQ(settings->getInt(lang::String("BOB\\probe"), -1), 5);
    EXPECT_EQ(settings->getInt(lang::String("ANN\\probe"), -1), -1);
}

// Deleting the current player left "Welcome, Ann" on the menu behind the chooser until another
// player was picked. Deleting someone else keeps the greeting.
TEST_F(FennimoorCanvasEventsTest, DeletingTheCurrentPlayerTakesTheirWelcomeOffTheMenu) {
    auto* chooser = static_cast<ChoosePlayer*>(canvas->getChoosePlayerDialog());
    ASSERT_TRUE(chooser->isInstanceOf("ChoosePlayer"));
    auto* menu = static_cast<sprite::DialogSprite*>(canvas->getMainMenuDialog());
    ASSERT_NE(menu, nullptr);
    for (const char* name : {"Ann", "Bo"})
        settings->setString(lang::String(name).toUpperCase() + "\\displayName", lang::String(name));
    canvas->setState(FennimoorCanvas::STATE_MAIN_MENU);
    ASSERT_TRUE(menu->getSprite("ProfileWelcome")->isVisible());

    struct Case {
        const char* deleted;
        const char* current; // the canvas's player afterwards
    };
    for (const Case& c : {Case{"Bo", "Ann"}, Case{"Ann", ""}}) {
        SCOPED_TRACE(c.deleted);
        send("ChangeProfile");
        chooser->setProfileName(lang::String(c.deleted));
        lang::String ignored;
        chooser->buttonClicked(lang::String("deleteProfile"), &ignored, 1);
        // Enter answers the question, through the stage's queue as a key typed in the window.
        canvas->running = true;
        auto* enter = new window::Event(canvas, window::Event::KEY_PRESS, nullptr);
        enter->key = 13;
        canvas->keyDown(enter, 13);
        enter->release();
        canvas->dispatchQueuedInput();
        canvas->running = false;

        const lang::String key = lang::String(c.deleted).toUpperCase() + "\\displayName";
        EXPECT_TRUE(settings->getString(key, lang::String()).isEmpty()) << "deleted";
        EXPECT_STREQ(canvas->getProfileName().getBytes(), c.current);
        const bool welcomed = *c.current != 0;
        EXPECT_EQ(canvas->hasProfile(), welcomed);
        EXPECT_EQ(menu->getSprite("ProfileWelcome")->isVisible(), welcomed);
        EXPECT_EQ(menu->getSprite("ProfileName")->isVisible(), welcomed);
        EXPECT_TRUE(chooser->isVisible()) << "a player must still be chosen";
    }
}

TEST_F(FennimoorCanvasEventsTest, TheRuleBooksMainMenuButtonLeavesForTheMenuOnce) {
    toTable();
    game->setVisible(true);
    canvas->setState(FennimoorCanvas::STATE_INSTRUCTIONS);
    canvas->forget();
    send("bmainmenupopup");
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_MAIN_MENU);
    EXPECT_EQ(canvas->played.front(), 0);
    // The running game went with the table, so it cannot ask for the menu a second time.
    EXPECT_FALSE(game->isVisible());
    for (const std::string& name : pendingNames())
        EXPECT_NE(name, "Delay main menu coming up");
}

TEST_F(FennimoorCanvasEventsTest, TheRuleBooksMainMenuButtonWaitsWhileALossIsBooked) {
    toTable();
    canvas->setState(FennimoorCanvas::STATE_INSTRUCTIONS);
    canvas->setLossBooked(true);
    canvas->forget();
    send("bmainmenupopup");
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_INSTRUCTIONS);
}

TEST_F(FennimoorCanvasEventsTest, TheDelayedMainMenuAndTheWinBoxsWayBack) {
    toTable();
    send("Delay main menu coming up");
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_MAIN_MENU);

    send("Transition from win dialog to main menu");
    EXPECT_NE(canvas->runningTransition(), nullptr);
    EXPECT_EQ(canvas->getPendingTransition(), FennimoorCanvas::TRANSITION_WINNER_TO_MAIN);
}

TEST_F(FennimoorCanvasEventsTest, TheWinSparklesListenerIsLetGoOnce) {
    sprite::SpriteBase* sparkle = canvas->getDimSprite();
    lang::String* next = new lang::String("Won_ShowDialog");
    sparkle->setFinishListener(canvas, next);
    next->release();
    send("Won_ShowDialog", sparkle);
    EXPECT_EQ(sparkle->getFinishListener(), nullptr);
    // Without a source there is nothing to let go.
    send("Won_ShowDialog");
}

} // namespace
