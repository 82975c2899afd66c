// The card table under the pointer and the keys, on a headless canvas with the small test game:
// the held fan and the lean of a single card, click or drop at the release, the drop target
// square, the press's changed flag, Space, the game clock with injected time, and the common
// block of the saved game.
#include "tests/shell/CardTableFixture.h"

#include "game/dialogs/ConsoleDialog.h"
#include "game/shell/SolitaireState.h"
#include "io/ByteArrayInputStream.h"
#include "io/ByteArrayOutputStream.h"
#include "lang/ByteArray.h"
#include "lang/ProcessSettings.h"
#include "sprite/ButtonMixin.h"
#include "sprite/DialogSprite.h"
#include "sprite/NumberSprite.h"

#include <cmath>

namespace {

using CardGameTableTest = CardTableFixture;

// The held list made of the first n card sprites.
void holdCards(CardGame* game, int n) {
    game->getHeldCards()->removeAllElements();
    for (int i = 0; i < n; i++) {
        game->getCardSprite(i)->setVisible(true);
        game->getHeldCards()->addElement(game->getCardSprite(i));
    }
}

double signedAngle(double degrees) {
    return degrees > 180.0 ? degrees - 360.0 : degrees;
}

TEST_F(CardGameTableTest, LaysHeldCardsOutUnderThePointer) {
    struct Case {
        int id;    // 0 plays the normal cards, 5 the small ones
        int count; // cards held
        std::vector<int> dy;
    };
    const Case cases[] = {
        {0, 1, {-25}},
        {0, 7, {-30, -12, 6, 24, 42, 60, 78}},
        {0, 8, {-30, -12, 0, 12, 24, 36, 48, 60}},
        {5, 1, {-20}},
        {5, 7, {-30, -12, 4, 20, 36, 52, 68}},
        {5, 8, {-30, -12, -2, 8, 18, 28, 38, 48}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("id " + std::to_string(c.id) + ", " + std::to_string(c.count) + " cards");
        canvas->setCurrentId(c.id);
        game->startNewGame();
        int width = game->getCardWidth();
        holdCards(game, c.count);
        // The press recorded the grab offset: the card's corner 20 left of and 30 above the
        // pointer.
        game->getCardSprite(0)->setLocation(280, 170);
        window::Event* press = event(window::Event::MOUSE_DOWN, 300, 200, 0);
        canvas->setState(FennimoorCanvas::STATE_PLAYING);
        game->mousePressed(press);
        press->release();
        EXPECT_EQ(game->getGrabDx(), -20);
        EXPECT_EQ(game->getGrabDy(), -30);
        window::Event* drag = event(window::Event::MOUSE_DRAG, 500, 300, 0);
        game->layoutHeldCards(drag);
        drag->release();
        EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_CARDS_MOVING);
        int x = c.count == 1 ? 500 - width / 2 : 480;
        for (int i = 0; i < c.count; i++) {
            EXPECT_EQ(game->getCardSprite(i)->getX(), x) << "card " << i;
            EXPECT_EQ(game->getCardSprite(i)->getY() - 300, c.dy[i]) << "card " << i;
        }
    }
}

TEST_F(CardGameTableTest, ASingleHeldCardLeansAtMostSixDegreesAndRightsItself) {
    game->startNewGame();
    holdCards(game, 1);
    sprite::RotateCardSprite* card = game->getCardSprite(0);
    card->setLocation(100, 100);
    int x = 100 + game->getCardWidth() / 2;
    std::vector<double> leans;
    for (int step = 0; step < 6; step++) {
        x += 30;
        window::Event* drag = event(window::Event::MOUSE_DRAG, x, 150, 0);
        game->layoutHeldCards(drag);
        drag->release();
        leans.push_back(signedAngle(card->getRotation()));
    }
    EXPECT_EQ(leans, (std::vector<double>{1.5, 3.0, 4.5, 6.0, 6.0, 6.0}));
    // Two pixels to the left take off two thirds of a degree.
    window::Event* back = event(window::Event::MOUSE_DRAG, x - 2, 150, 0);
    game->layoutHeldCards(back);
    back->release();
    EXPECT_NEAR(signedAngle(card->getRotation()), 6.0 - 2.0 / 3.0, 1e-9);
    // Far to the left it stops at -6.
    for (int step = 0; step < 12; step++) {
        x -= 40;
        window::Event* drag = event(window::Event::MOUSE_DRAG, x, 150, 0);
        game->layoutHeldCards(drag);
        drag->release();
    }
    EXPECT_DOUBLE_EQ(signedAngle(card->getRotation()), -6.0);
    // The pointer rests: 1.75 a frame back to upright, never past it.
    std::vector<double> righting;
    for (int i = 0; i < 5; i++) {
        frame();
        righting.push_back(signedAngle(card->getRotation()));
    }
    EXPECT_EQ(righting, (std::vector<double>{-4.25, -2.5, -0.75, 0.0, 0.0}));
}

TEST_F(CardGameTableTest, TellsAClickFromADropAtTheBoundaries) {
    struct Case {
        unsigned elapsed;
        int dx, dy;
        bool drop;
    };
    const Case cases[] = {
        {250, 18, 0, false}, {250, 9, 9, false}, {251, 0, 0, true},
        {0, 19, 0, true},    {0, 10, -9, true},  {250, -18, 0, false},
    };
    kernel_testing::FakeClock clock(100000);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.elapsed) + " ms, " + std::to_string(c.dx) + ", " +
                     std::to_string(c.dy));
        game->startNewGame();
        holdCards(game, 1);
        canvas->setState(FennimoorCanvas::STATE_PLAYING);
        window::Event* press = event(window::Event::MOUSE_DOWN, 300, 300, 100000);
        game->mousePressed(press);
        press->release();
        // The test game's press picks nothing up off the table: record the press as games do.
        game->getHeldCards()->removeAllElements();
        holdCards(game, 1);
        clearPending();
        window::Event* release =
            event(window::Event::MOUSE_UP, 300 + c.dx, 300 + c.dy, 100000 + c.elapsed);
        game->releaseOnCardTable(release);
        release->release();
        EXPECT_EQ(isPending("Sound: place card"), c.drop);
    }
}

TEST_F(CardGameTableTest, ADropHalfTheTargetSizeFromACardStillHitsIt) {
    dealToTheEnd();
    // Klondike's target square is 16 wide: 8 pixels either side of the point.
    ASSERT_EQ(game->getDropTargetSize(), 16);
    int left = game->getCardSprite(0)->getBounds()->x;
    int top = game->getCardSprite(0)->getBounds()->y + 10;
    int target = game->getCardSprite(0)->pile;
    struct Case {
        int x;
        bool hit;
    };
    for (Case c : {Case{left - 8, true}, Case{left - 9, false}, Case{left, true}}) {
        int pile = -2;
        int index = -2;
        canvas->setGameInProgress(false);
        bool hit = game->cardAtPoint(pile, index, c.x, top);
        EXPECT_EQ(hit, c.hit) << "x " << c.x;
        EXPECT_EQ(pile, c.hit ? target : -1);
        EXPECT_EQ(canvas->isGameInProgress(), c.hit);
    }
    canvas->setCurrentId(33); // Addiction's square is 4 wide
    int pile = -2;
    int index = -2;
    EXPECT_FALSE(game->cardAtPoint(pile, index, left - 3, top));
    EXPECT_TRUE(game->cardAtPoint(pile, index, left - 2, top));
}

TEST_F(CardGameTableTest, OnlyUndoMarksThePositionChanged) {
    dealToTheEnd();
    SolitaireState* state = game->getState();
    state->m_changed = true;
    // A press on the top card of column three clears the mark; the move made by the drop
    // leaves it clear.
    sprite::RotateCardSprite* top = nullptr;
    for (int i = 0; i < game->getCardSpriteCount(); i++) {
        sprite::RotateCardSprite* card = game->getCardSprite(i);
        if (card->pile == 3 && card->index == 2)
            top = card;
    }
    ASSERT_NE(top, nullptr);
    top->commitTargets();
    frame();
    window::Event* press = event(window::Event::MOUSE_DOWN, top->getX() + 5, top->getY() + 5, 0);
    game->mousePressed(press);
    press->release();
    EXPECT_FALSE(state->m_changed);
    ASSERT_TRUE(game->hasHeldCards());
    window::Event* drop = event(window::Event::MOUSE_UP, 260, 150, 1000);
    game->releaseOnCardTable(drop);
    drop->release();
    EXPECT_EQ(state->getPileSize(1), 2);
    EXPECT_FALSE(state->m_changed);
    game->undo();
    EXPECT_TRUE(state->m_changed);
    EXPECT_EQ(state->getPileSize(1), 1);
}

TEST_F(CardGameTableTest, SpaceWhileNotPlayingTurnsNothingOn) {
    sprite::SpriteBase* autoplaySign = canvas->getSprite("iautoplay");
    ASSERT_NE(autoplaySign, nullptr);
    autoplaySign->setVisible(true);
    canvas->setState(FennimoorCanvas::STATE_DEALING);
    game->keyPressed(' ');
    EXPECT_FALSE(game->isAutoplayOn());
    EXPECT_FALSE(autoplaySign->isVisible());
    // While playing, Space turns autoplay on; with no card to move it goes off again.
    canvas->setState(FennimoorCanvas::STATE_PLAYING);
    game->keyPressed(' ');
    EXPECT_FALSE(game->isAutoplayOn());
}

// The debug mode's keys: t gives three reshuffles; c runs the cheat once armed and, pressed again,
// disarms it and takes the pending repeat off. Outside the debug mode both do nothing.
TEST_F(CardGameTableTest, TheDebugKeysActOnlyInTheDebugMode) {
    dealToTheEnd();
    canvas->setConfiguredReshuffles(-1);
    canvas->setRemainingReshuffles(-1);
    ::setDebugMode(false);
    game->keyPressed('t');
    game->keyPressed('C');
    EXPECT_EQ(canvas->getRemainingReshuffles(), -1);
    EXPECT_FALSE(game->isCheatKeyArmed());

    ::setDebugMode(true);
    game->keyPressed('T');
    EXPECT_EQ(canvas->getConfiguredReshuffles(), 3);
    EXPECT_EQ(canvas->getRemainingReshuffles(), 3);
    game->keyPressed('c');
    EXPECT_TRUE(game->isCheatKeyArmed());
    canvas->notifyIn(10, lang::String("CheatToEndgame"), 0, nullptr, nullptr);
    game->keyPressed('c');
    ::setDebugMode(false);
    EXPECT_FALSE(game->isCheatKeyArmed());
    EXPECT_FALSE(isPending("CheatToEndgame"));
}

// The reshuffles a game starts with: two in the limited-shuffles challenges 18 and 34, else the
// game's own. Resetting them, the debug key and a copy of the running position (same deal) all
// give the canvas the game's configured count and show what is left on the console's counter.
TEST_F(CardGameTableTest, TheConsoleShowsTheReshufflesWheneverTheyAreSet) {
    ConsoleDialog* console = ConsoleDialog::cast(canvas->getConsoleDialog());
    ASSERT_NE(console, nullptr);
    ASSERT_NE(console->getReshuffleCounter(), nullptr);
    const int own = game->getConfiguredReshuffles();
    ASSERT_NE(own, 2);
    auto scramble = [&] {
        canvas->setConfiguredReshuffles(-7);
        canvas->setRemainingReshuffles(-7);
        console->getReshuffleCounter()->setValue(-7);
    };
    struct Case {
        int id;
        int remaining;
    } cases[] = {{18, 2}, {34, 2}, {1, own}, {5, own}, {14, own}};
    for (const Case& c : cases) {
        SCOPED_TRACE("id " + std::to_string(c.id));
        canvas->setCurrentId(c.id);
        scramble();
        game->resetReshuffles();
        EXPECT_EQ(canvas->getRemainingReshuffles(), c.remaining);
        EXPECT_EQ(canvas->getConfiguredReshuffles(), own);
        EXPECT_EQ(console->getReshuffleCounter()->getValue(), c.remaining);
    }

    scramble();
    ::setDebugMode(true);
    game->keyPressed('t');
    ::setDebugMode(false);
    EXPECT_EQ(console->getReshuffleCounter()->getValue(), 3);

    canvas->setCurrentId(0);
    dealToTheEnd();
    scramble();
    canvas->setRemainingReshuffles(1);
    game->saveSameDealState();
    EXPECT_EQ(canvas->getConfiguredReshuffles(), own);
    EXPECT_EQ(console->getReshuffleCounter()->getValue(), 1);
}

class CardGameClockTest : public CardTableFixture {
protected:
    void SetUp() override {
        CardTableFixture::SetUp();
        if (game == nullptr)
            return;
        dealToTheEnd();
        game->getState()->setClock(3);
        timer = canvas->getSprite("iconsoletimer");
        ASSERT_NE(timer, nullptr);
        timer->setVisible(true);
        canvas->getDimSprite()->setVisible(false);
        game->restartClock();
        frame(); // the restart starts the timer
    }
    // One frame after a second of injected time.
    void second() {
        clock.advanceMilliseconds(1000);
        frame();
    }

    kernel_testing::FakeClock clock{5000};
    sprite::SpriteBase* timer = nullptr;
};

TEST_F(CardGameClockTest, RunsDownOnlyWhileTheGameIsLiveAndLosesAtZero) {
    second();
    EXPECT_EQ(game->getState()->getClock(), 2);
    // Under the dimmer or with the timer hidden nothing comes off.
    canvas->getDimSprite()->setVisible(true);
    second();
    canvas->getDimSprite()->setVisible(false);
    timer->setVisible(false);
    second();
    timer->setVisible(true);
    EXPECT_EQ(game->getState()->getClock(), 2);
    // A paused timer keeps the time it had.
    game->setClockPaused(true);
    second();
    EXPECT_EQ(game->getState()->getClock(), 2);
    game->setClockPaused(false);
    second();
    EXPECT_EQ(game->getState()->getClock(), 1);
    EXPECT_FALSE(canvas->isGameLost());
    // At 0 the game is lost whatever reshuffles are left.
    canvas->setRemainingReshuffles(2);
    second();
    EXPECT_EQ(game->getState()->getClock(), 0);
    EXPECT_TRUE(canvas->isGameLost());
}

TEST_F(CardGameClockTest, AnUnsetClockTakesTheChallengesTimeBeforeItsFirstSecond) {
    game->getState()->setClock(-1);
    canvas->setCurrentId(14);
    int seconds = canvas->getBeatClockTime();
    ASSERT_GT(seconds, 0) << "the challenge menu gives challenge 14 no time";
    second();
    EXPECT_EQ(game->getState()->getClock(), seconds - 1);
    // Outside a beat-the-clock challenge an unset clock stays unset.
    game->getState()->setClock(-1);
    canvas->setCurrentId(11);
    EXPECT_EQ(canvas->getBeatClockTime(), -1);
    second();
    EXPECT_EQ(game->getState()->getClock(), -1);
}

TEST_F(CardGameClockTest, TheLastSecondsTakeTheReshuffleButtonAway) {
    auto* reshuffle =
        dynamic_cast<sprite::ButtonMixin*>(canvas->getConsoleDialog()->getSprite("ibtn_reshuffle"));
    ASSERT_NE(reshuffle, nullptr);
    reshuffle->setEnabled(true);
    game->getState()->setClock(5);
    frame();
    EXPECT_NE(reshuffle->getState(), 0);
    game->getState()->setClock(4);
    frame();
    EXPECT_EQ(reshuffle->getState(), 0);
}

TEST_F(CardGameClockTest, HalfSecondsAddUp) {
    clock.advanceMilliseconds(600);
    frame();
    EXPECT_EQ(game->getState()->getClock(), 3);
    clock.advanceMilliseconds(600);
    frame();
    EXPECT_EQ(game->getState()->getClock(), 2);
}

TEST_F(CardGameTableTest, WritingTheCommonBlockShowsTheSavingSign) {
    dealToTheEnd();
    game->getState()->m_wins = 7;
    auto* out = new io::ByteArrayOutputStream(100);
    game->writeCommonState(out);
    EXPECT_TRUE(canvas->getSavingSign()->isVisible());
    ASSERT_EQ(out->getPosition(), 17 * 4);
    auto* in = new io::ByteArrayInputStream(out->getBuffer().data, out->getPosition());
    for (int i = 0; i < 3; i++)
        in->readInt();
    EXPECT_EQ(in->readInt(), 7);
    in->release();
    out->release();
}

// Field 9 is the configured reshuffles and field 10 the remaining ones; a running clock is
// shown and the game timer starts afresh.
TEST_F(CardGameTableTest, ReadingTheCommonBlockSetsReshufflesAndClock) {
    dealToTheEnd();
    const int block[17] = {2, 0, 0, 0, 0, 0, 0, 1, 4, 1, 1, 3, -1, 0, 0, 0, 42};
    auto* out = new io::ByteArrayOutputStream(100);
    for (int value : block)
        out->writeInt(value);
    auto* in = new io::ByteArrayInputStream(out->getBuffer().data, out->getPosition());
    game->readCommonState(in);
    in->release();
    out->release();
    EXPECT_EQ(canvas->getConfiguredReshuffles(), 4);
    EXPECT_EQ(game->getConfiguredReshuffles(), 4);
    EXPECT_EQ(canvas->getRemainingReshuffles(), 1);
    EXPECT_EQ(game->getState()->getClock(), 42);
    EXPECT_EQ(game->getState()->m_cardBack, 2);
    EXPECT_EQ(canvas->getConsoleTimerNumber()->getValue(), 42);
}

} // namespace
