// Forty Thieves on a headless canvas over the built archive: the canvas loads the program's own
// description, "fortygame" becomes the running game, and the test drives it with the pointer
// events the window would send. One check serves every test: each card sprite's pile, index,
// face and place agree with the position.
#pragma once

#include "game/variants/Forty.h"
#include "game/variants/FortyState.h"
#include "tests/variants/FortyFixture.h"
#include "tests/variants/KlondikeTableFixture.h"

#include <string>
#include <utility>

class FortyTableFixture : public TableTestSupport {
protected:
    // Every dialog with its own class, as the program places them.
    static void SetUpTestSuite() {
        buildClasses({placeGameUnitGlobals, placeKlondikeGlobals, placeFortyGlobals});
    }

    // Forty Thieves running on the table, no game dealt yet.
    void SetUp() override {
        TableTestSupport::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        canvas->setCurrentId(8);
        canvas->setChallengeMode(0);
        canvas->setGameName(8);
        runOnTable("fortygame", "Forty", game);
        hideDialogs();
    }

    // A new game of the seed, dealt as the game start deals it, and its deal run to the end.
    void deal(int seed) {
        game->setDeckSeed(seed);
        canvas->enterGame(FennimoorCanvas::STATE_DEALING);
        runDeal();
    }

    void runDeal() {
        framesWhileDealing(900);
        settle();
        framesWhileNotified(30);
    }

    void settle() { framesWhileMoving(game, 300); }

    FortyState* state() { return game->getFortyState(); }

    // Puts a position on the table as if it had been played to.
    void setPosition(const std::string& text) {
        FortyState* position = state();
        ASSERT_NE(position, nullptr);
        std::string error;
        ASSERT_TRUE(PositionText::parse(text, *position, position->getFormat(), &error)) << error;
        position->clearUndoList();
        position->findMoves();
        game->syncCardsToState();
    }

    // A point on the card on pile `pile` at `index`, where it shows above the next card.
    std::pair<int, int> cardPoint(int pile, int index) { return spritePoint(game, pile, index, 4); }

    // The middle of a pile's rectangle.
    std::pair<int, int> pilePoint(int pile) { return pileMiddle(game, pile); }

    void press(int x, int y, int count = 1) {
        pointerEvent(game, window::Event::MOUSE_DOWN, x, y, count);
    }

    void release(int x, int y, int count = 1) {
        pointerEvent(game, window::Event::MOUSE_UP, x, y, count);
    }

    // A press on a card, a drag and a release on the point, as the pointer does it.
    void drag(int pile, int index, std::pair<int, int> to) {
        dragPointer(game, cardPoint(pile, index), to);
        settle();
    }

    void click(std::pair<int, int> at, int count = 1) {
        clickPointer(game, at, count);
        settle();
    }

    ::testing::AssertionResult spritesAgree() {
        FortyState* position = state();
        if (position == nullptr) {
            return ::testing::AssertionFailure() << "no position";
        }
        return cardSpritesAgree(
            {game, position, 0, FortyState::PILE_COUNT - 1,
             [this](int pile, int index, int& x, int& y) { game->placeOf(pile, index, x, y); },
             [position] { return forty_fixture::text(*position); }, false});
    }

    Forty* game = nullptr;
};
