// The game start by name on the program's own descriptions: a main-menu choice reaches the
// canvas as a named event, and the frame step puts the game on the table once the marquee
// lights are dark. The suite places Klondike's classes alone; a game without a card game is one
// whose layout the test fills with a stand-in of its own.
#include "game/dialogs/MainMenuDialog.h"
#include "game/dialogs/MarqueeLightsDialog.h"
#include "game/shell/ChallengeLadder.h"
#include "game/shell/GameUnitGlobals.h"
#include "sprite/ButtonMixin.h"
#include "sprite/DialogSprite.h"
#include "sprite/NewFontSprite.h"
#include "tests/variants/KlondikeTableFixture.h"

#include <string>

namespace {

class KlondikeGameStartTest : public KlondikeTableFixture {
protected:
    static void SetUpTestSuite() { SetUpProgramTestSuite(); }

    void SetUp() override {
        KlondikeTableFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The program's main menu, as a player meets it with a profile chosen.
        showMainMenu();
        ASSERT_NE(menu->getMarquee(), nullptr);
    }

    // The layout of the game of that id holds a plain sprite, no card game, whatever classes the
    // suite places.
    void takeCardGameAway(int id) {
        auto* standIn = new sprite::DialogSprite(false);
        canvas->addSprite(ChallengeLadder::layoutOf(id), standIn, -1);
        standIn->release();
    }

    // The click as the main menu hands it on: the lights' show starts, the name goes out.
    void choose(const char* name, int pattern) {
        menu->setButtonsEnabled(false);
        menu->getMarquee()->startShow(pattern);
        lang::String event(name);
        canvas->onNamedEvent(nullptr, &event);
    }
};

TEST_F(KlondikeGameStartTest, AChoiceStartsKlondikeOnceTheLightsAreDarkAndDeals) {
    // A name that matches no game falls back to plain Klondike.
    const char* names[] = {"bStartGame_Klondike", "bStartGame_Mahjong"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        if (name != names[0]) {
            TearDown();
            SetUp();
        }
        choose(name, 0);
        ASSERT_TRUE(canvas->isStartPending());
        EXPECT_STREQ(canvas->getPendingGameName().getBytes(), name);

        frame();
        frame();
        EXPECT_TRUE(canvas->isStartPending()) << "the lights are still running";
        EXPECT_TRUE(menu->isVisible());
        EXPECT_FALSE(game->isVisible());

        menu->getMarquee()->setStopped(true);
        frame();
        EXPECT_FALSE(canvas->isStartPending());
        EXPECT_FALSE(menu->isVisible());
        EXPECT_EQ(canvas->getCurrentGame(), game);
        EXPECT_TRUE(canvas->getConsoleDialog()->isVisible());
        auto* dealButton =
            dynamic_cast<sprite::ButtonMixin*>(canvas->getConsoleDialog()->getSprite("btn_deal"));
        ASSERT_NE(dealButton, nullptr);
        EXPECT_NE(dealButton->getState(), sprite::ButtonMixin::DISABLED)
            << "the deal button answers";
        EXPECT_EQ(canvas->getCurrentId(), 0);
        EXPECT_EQ(canvas->getChallengeMode(), 0);
        EXPECT_STREQ(canvas->getGameKey().getBytes(), loadText("IDS_KLONDIKE_GAMENAME").getBytes());
        // Nothing saved: the game waits behind its instructions for the console's deal button.
        EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_INSTRUCTIONS);
        sprite::NewFontSprite* title = canvas->getConsoleTitle(0);
        ASSERT_NE(title, nullptr);
        EXPECT_TRUE(title->isVisible());
        EXPECT_STREQ(title->getText().getBytes(), loadText("IDS_KLONDIKE_GAMENAME").getBytes());

        lang::String deal("Start game");
        canvas->onNamedEvent(nullptr, &deal);
        EXPECT_NE(canvas->getState(), FennimoorCanvas::STATE_INSTRUCTIONS);
        EXPECT_TRUE(game->isVisible());
        for (int i = 0; i < 600 && canvas->getState() == FennimoorCanvas::STATE_DEALING; ++i)
            frame();
        settle();
        EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
        ASSERT_NE(state(), nullptr);
        int tableauCards = 0;
        for (int pile = 0; pile <= state()->m_lastPile; ++pile)
            if (state()->isTableau(pile))
                tableauCards += state()->getPileSize(pile);
        EXPECT_EQ(tableauCards, 28);
        EXPECT_TRUE(spritesAgree());

        // One request starts one game: later frames deal nothing more.
        frame();
        EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    }
}

TEST_F(KlondikeGameStartTest, AGameWithoutCardGameLeavesTheMenuUsable) {
    const lang::String forty = FennimoorCanvas::makeChallengeName(47);
    for (int id : {ChallengeLadder::PYRAMID, ChallengeLadder::FORTY, 47})
        takeCardGameAway(id);
    for (const char* name : {"bStartGame_Pyramid", "bStartGame_FortyThieves", forty.getBytes()}) {
        SCOPED_TRACE(name);
        int stateBefore = canvas->getState();
        choose(name, 8);
        menu->getMarquee()->setStopped(true);
        frame();
        EXPECT_FALSE(canvas->isStartPending()) << "the request is spent, not retried";
        EXPECT_TRUE(menu->isVisible());
        EXPECT_FALSE(menu->isMenuBusy()) << "the game buttons answer again";
        EXPECT_FALSE(game->isVisible());
        EXPECT_EQ(canvas->getState(), stateBefore);
        EXPECT_EQ(canvas->getCurrentId(), 0);
    }
    // The menu still starts a game that exists.
    choose("bStartGame_Klondike", 0);
    menu->getMarquee()->setStopped(true);
    frame();
    EXPECT_EQ(canvas->getCurrentGame(), game);
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_INSTRUCTIONS);
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(KlondikeGameStartTest, RunChallengeTitleCountsTheWinsOfTheRun) {
    struct Case {
        int streak;
        bool won;
        const char* third;
    };
    const Case cases[] = {
        {3, true, " WINS 3 OF 3"},
        {4, true, " WINS 1 OF 3"},
        {3, false, " WINS 0 OF 3"},
        {0, true, " WINS 0 OF 3"},
    };
    canvas->setChallengeMode(1);
    canvas->setCurrentId(13);
    ASSERT_NE(canvas->getProfileStore(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.streak);
        canvas->getProfileStore()->setInt(canvas->statisticsValueName(2), c.streak);
        canvas->setGameWon(c.won);
        int width = canvas->showConsoleTitle(lang::String("Klondike"), lang::String("Three"));
        sprite::NewFontSprite* third = canvas->getConsoleTitle(2);
        ASSERT_NE(third, nullptr);
        EXPECT_TRUE(third->isVisible());
        EXPECT_EQ(std::string(third->getText().getBytes()), c.third);
        EXPECT_EQ(width, canvas->getConsoleTitle(0)->getWidth() +
                             canvas->getConsoleTitle(1)->getWidth() + third->getWidth());
        // The three parts stay one line, centred on the console.
        sprite::NewFontSprite* first = canvas->getConsoleTitle(0);
        EXPECT_EQ(canvas->getConsoleTitle(1)->getX(), first->getX() + first->getWidth());
        EXPECT_NEAR(first->getX() + width / 2, 400, 2);
        // Where the pixels land: the parts side by side, the line's middle on the console's.
        const util::Rectangle a = *first->getBounds();
        const util::Rectangle b = *canvas->getConsoleTitle(1)->getBounds();
        const util::Rectangle c3 = *third->getBounds();
        EXPECT_EQ(b.x, a.x + a.width);
        EXPECT_EQ(c3.x, b.x + b.width);
        EXPECT_NEAR((a.x + c3.x + c3.width) / 2.0, 400, 2);
    }
}

// The plain title is drawn centred on the console, whatever its length.
TEST_F(KlondikeGameStartTest, PlainTitleIsCentredOnTheConsole) {
    canvas->setChallengeMode(0);
    for (const char* title : {"Klondike", "Forty Thieves", "X"}) {
        SCOPED_TRACE(title);
        const int width = canvas->showConsoleTitle(lang::String(title), lang::String());
        sprite::NewFontSprite* first = canvas->getConsoleTitle(0);
        ASSERT_NE(first, nullptr);
        const util::Rectangle drawn = *first->getBounds();
        EXPECT_GT(width, 0);
        EXPECT_EQ(drawn.width, width);
        EXPECT_NEAR(drawn.x + drawn.width / 2.0, 400, 1);
        EXPECT_FALSE(canvas->getConsoleTitle(1)->isVisible());
    }
}

} // namespace
