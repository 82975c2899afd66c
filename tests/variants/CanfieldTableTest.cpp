// Canfield on the canvas over the built archive, started from the main menu as a player starts
// it: the deal, a drag and a click through the pointer, a refused drop, undo, and leaving for the
// menu and coming back to the same position. After each step every card sprite agrees with the
// position.
#include "game/shell/PositionText.h"
#include "game/variants/Canfield.h"
#include "game/variants/CanfieldState.h"
#include "tests/variants/CanfieldFixture.h"
#include "tests/variants/KlondikeTableFixture.h"
#include "tests/variants/MenuTableTestSupport.h"

#include <string>

namespace {

const int kSeed = 21;

class CanfieldTableTest : public MenuTableTestSupport {
protected:
    static void SetUpTestSuite() {
        buildClasses({placeGameUnitGlobals, placeKlondikeGlobals, placeCanfieldGlobals});
    }

    // The program as it starts over the store: the canvas loads, the main menu shows.
    void startProgram() {
        TableTestSupport::startProgram();
        if (HasFatalFailure()) {
            return;
        }
        showMenuAsAtStart();
    }

    // The main menu's Canfield button (or a challenge by its name), its lights run to the end.
    void chooseCanfield(const char* name = "bStartGame_Canfield") {
        chooseGame(name, "Canfield", game);
    }

    void dealFromInstructions() {
        pressDeal(game, kSeed);
        framesWhileDealing(600);
        settle();
        framesWhileNotified(30);
        ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    }

    void settle() {
        framesWhileMoving(game, 300);
        frames(20);
    }

    CanfieldState* state() { return game->getCanfieldState(); }

    std::pair<int, int> cardPoint(int pile, int index) { return spritePoint(game, pile, index, 5); }

    std::pair<int, int> pilePoint(int pile) { return pileMiddle(game, pile); }

    void press(int x, int y, int count = 1) {
        pointerEvent(game, window::Event::MOUSE_DOWN, x, y, count);
    }

    void release(int x, int y, int count = 1) {
        pointerEvent(game, window::Event::MOUSE_UP, x, y, count);
    }

    void click(int x, int y) {
        clickPointer(game, {x, y});
        settle();
    }

    void drag(int pile, int index, int toX, int toY) {
        dragPointer(game, cardPoint(pile, index), {toX, toY});
        settle();
    }

    // Each card has one sprite on its pile and index, face or back as the position shows it (the
    // stock always as backs), at the place the layout gives it.
    ::testing::AssertionResult spritesAgree() {
        CanfieldState* position = state();
        return cardSpritesAgree(
            {game, position, CanfieldState::RESERVE, CanfieldState::DISCARD,
             [this](int pile, int index, int& x, int& y) { game->placeOf(pile, index, x, y); },
             [position] { return canfield_fixture::text(*position); }, true});
    }

    // A legal move of the position (from, to, count), tableau and reserve first.
    bool findMove(int& from, int& to, int& count) {
        for (int f : {0, 5, 6, 7, 8, 10}) {
            int size = state()->getPileSize(f);
            for (int t = CanfieldState::FIRST_FOUNDATION; t <= CanfieldState::LAST_TABLEAU; ++t) {
                for (int n : {1, size}) {
                    if (n > 0 && state()->canMove(f, t, n)) {
                        from = f;
                        to = t;
                        count = n;
                        return true;
                    }
                }
            }
        }
        return false;
    }

    Canfield* game = nullptr;
};

TEST_F(CanfieldTableTest, PlaysFromTheMenuByThePointerAndResumes) {
    chooseCanfield();
    EXPECT_EQ(canvas->getCurrentId(), 6);
    dealFromInstructions();
    ASSERT_NE(state(), nullptr);
    EXPECT_TRUE(spritesAgree());
    EXPECT_EQ(state()->getPileSize(CanfieldState::RESERVE), 10);
    EXPECT_EQ(state()->getPileSize(CanfieldState::STOCK), 37);
    EXPECT_EQ(game->getMarkerFrame(), state()->getBaseRank() - 1);

    // A click on the stock turns three cards.
    std::pair<int, int> stock = pilePoint(CanfieldState::STOCK);
    click(stock.first, stock.second);
    EXPECT_EQ(state()->getPileSize(CanfieldState::DISCARD), 3);
    EXPECT_TRUE(spritesAgree());

    // A drop on no pile flies back with the refusal's sound.
    drag(CanfieldState::DISCARD, 2, 300, 450);
    EXPECT_EQ(state()->getPileSize(CanfieldState::DISCARD), 3);
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    EXPECT_TRUE(spritesAgree());

    // Turn the stock until a move shows, then make it by dragging.
    int from = -1;
    int to = -1;
    int count = 0;
    for (int turns = 0; turns < 40 && !findMove(from, to, count); ++turns) {
        click(stock.first, stock.second);
    }
    ASSERT_TRUE(findMove(from, to, count)) << canfield_fixture::text(*state());
    int records = state()->getUndoCount();
    int size = state()->getPileSize(from);
    std::pair<int, int> target = state()->getPileSize(to) > 0
                                     ? cardPoint(to, state()->getPileSize(to) - 1)
                                     : pilePoint(to);
    drag(from, size - count, target.first, target.second + 20);
    EXPECT_GT(state()->getUndoCount(), records) << canfield_fixture::text(*state());
    EXPECT_TRUE(spritesAgree());
    EXPECT_TRUE(canvas->isGameInProgress());

    // Undo takes the move back, sprites and all.
    std::string played = canfield_fixture::text(*state(), true);
    game->undo();
    settle();
    EXPECT_EQ(state()->getUndoCount(), records);
    EXPECT_TRUE(spritesAgree());
    drag(from, size - count, target.first, target.second + 20);
    EXPECT_EQ(canfield_fixture::text(*state(), true), played);

    // Leaving for the menu saves; the next start of the program resumes the same position.
    sendEvent("bmainmenupopup");
    for (int i = 0; i < 30; ++i) {
        frame();
    }
    stopProgram();
    startProgram();
    chooseCanfield();
    ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    ASSERT_NE(state(), nullptr);
    EXPECT_EQ(canfield_fixture::text(*state(), true), played);
    EXPECT_EQ(game->getMarkerFrame(), state()->getBaseRank() - 1);
    EXPECT_TRUE(spritesAgree());
}

// A position put on the table as if it had been played to.
void setPosition(Canfield* game, const std::string& text, int baseRank) {
    CanfieldState* position = game->getCanfieldState();
    std::string error;
    ASSERT_TRUE(PositionText::parse(text, *position, position->getFormat(), &error)) << error;
    position->m_spare5 = baseRank;
    position->clearUndoList();
    game->syncCardsToState();
}

TEST_F(CanfieldTableTest, ADoubleClickSendsACardUpAndAnEmptiedPileTakesTheReserveTop) {
    chooseCanfield();
    dealFromInstructions();
    setPosition(game, "0: -9c 4d\n1: 5c\n5: 6c\n6: 8h\n7: Kd\n8: Qs\n9: -2s -3s\n", 5);
    ASSERT_TRUE(spritesAgree());
    std::pair<int, int> six = cardPoint(5, 0);
    press(six.first, six.second, 1);
    clock.advanceMilliseconds(60);
    release(six.first, six.second, 1);
    clock.advanceMilliseconds(60);
    press(six.first, six.second, 2);
    release(six.first, six.second, 2);
    settle();
    // The Six went up; the emptied pile took the reserve's Four, and the Nine shows.
    EXPECT_EQ(canfield_fixture::text(*state()),
              canfield_fixture::normalized("0: 9c\n1: 5c 6c\n5: 4d\n6: 8h\n7: Kd\n8: Qs\n"
                                           "9: -2s -3s\n"));
    EXPECT_FALSE(game->hasHeldCards());
    EXPECT_TRUE(spritesAgree());
    // One undo takes back the fill and the move together.
    game->undo();
    settle();
    EXPECT_EQ(canfield_fixture::text(*state()),
              canfield_fixture::normalized("0: -9c 4d\n1: 5c\n5: 6c\n6: 8h\n7: Kd\n8: Qs\n"
                                           "9: -2s -3s\n"));
    EXPECT_TRUE(spritesAgree());
}

// The one-deck-turn challenge plays on its own layout: one card a turn, and the empty stock
// only answers with its sound.
TEST_F(CanfieldTableTest, TheOneDeckTurnChallengeTurnsOnceOneCardAtATime) {
    lang::String name = FennimoorCanvas::makeChallengeName(40);
    chooseCanfield(name.getBytes());
    EXPECT_EQ(canvas->getCurrentId(), 40);
    EXPECT_EQ(canvas->getChallengeMode(), 1);
    EXPECT_STREQ(game->getName().getBytes(), "canfieldonedeckturngame");
    dealFromInstructions();
    EXPECT_EQ(state()->m_drawCount, 1);
    EXPECT_EQ(state()->m_deckTurnLimit, 1);
    setPosition(game, "0: 9c\n1: 5c\n5: 6c\n6: 8h\n7: Kd\n8: Qs\n9: -2s -3s\n", 5);
    std::pair<int, int> stock = pilePoint(CanfieldState::STOCK);
    click(stock.first, stock.second);
    EXPECT_EQ(state()->getPileSize(CanfieldState::DISCARD), 1);
    click(stock.first, stock.second);
    click(stock.first, stock.second);
    EXPECT_EQ(state()->getPileSize(CanfieldState::STOCK), 0);
    EXPECT_EQ(state()->getPileSize(CanfieldState::DISCARD), 2);
    EXPECT_TRUE(spritesAgree());
}

// The last three cards turned fan out far enough that each shows its whole corner index: a
// ten's "10" needs 15 pixels of the card's left edge.
TEST_F(CanfieldTableTest, TheDiscardFanShowsEachCardsWholeIndex) {
    chooseCanfield();
    dealFromInstructions();
    ASSERT_EQ(state()->m_drawCount, 3);
    setPosition(game, "0: 9c\n1: 5c\n5: 6c\n6: 8h\n7: Kd\n8: Qs\n10: Tc Th Ts\n", 5);
    int x[3] = {}, y = 0;
    for (int i = 0; i < 3; ++i)
        game->placeOf(CanfieldState::DISCARD, i, x[i], y);
    EXPECT_GE(x[1] - x[0], 15);
    EXPECT_GE(x[2] - x[1], 15);
    // The fan stays clear of the first foundation.
    EXPECT_LT(x[2] + game->getCardWidth() / 2, pilePoint(CanfieldState::FIRST_FOUNDATION).first -
                                                     game->getCardWidth() / 2);
    EXPECT_TRUE(spritesAgree());
}

// Space starts autoplay: the cards that can go up go one at a time, the reserve's first, and a
// tableau pile emptied on the way takes the reserve's next card.
TEST_F(CanfieldTableTest, AutoplayTakesEveryCardUpThatGoes) {
    chooseCanfield();
    dealFromInstructions();
    setPosition(game, "0: -9c 6c\n1: 5c\n5: 7c\n6: 8h\n7: Kd\n8: Qs\n9: -2s\n", 5);
    game->keyPressed(' ');
    for (int i = 0; i < 80; ++i) {
        frame();
    }
    settle();
    EXPECT_EQ(canfield_fixture::text(*state()),
              canfield_fixture::normalized("1: 5c 6c 7c\n5: 9c\n6: 8h\n7: Kd\n8: Qs\n9: -2s\n"));
    EXPECT_FALSE(game->isAutoplayOn());
    EXPECT_TRUE(spritesAgree());
}

} // namespace
