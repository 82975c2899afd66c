// Freecell on a headless canvas over the built archive, on the same stage as Klondike's table
// tests: the program's own descriptions, the running game chosen by its layout, and pointer
// events as the window sends them. One check serves every test: each card sprite's pile, index,
// face and place agree with the position.
#pragma once

#include "game/variants/Freecell.h"
#include "game/variants/FreecellState.h"
#include "tests/variants/FreecellFixture.h"
#include "tests/variants/KlondikeTableFixture.h"

class FreecellTableFixture : public KlondikeTableFixture {
protected:
    // Every dialog with its own class, as the program places them, Freecell's class among them.
    static void SetUpTestSuite() {
        buildClasses({placeGameUnitGlobals, placeKlondikeGlobals, placeFreecellGlobals});
    }

    void SetUp() override {
        KlondikeTableFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        useLayout("freecellgame", 7, 0);
    }

    // The game of that layout becomes the running one, for the id and mode given.
    void useLayout(const char* layout, int id, int challengeMode) {
        canvas->setCurrentId(id);
        canvas->setChallengeMode(challengeMode);
        canvas->setGameName(7);
        runOnTable(layout, "Freecell", freecell);
    }

    // A new game of the seed, dealt as the game start deals it, its deal run to the end.
    void dealFreecell(int seed) {
        freecell->setDeckSeed(seed);
        canvas->enterGame(FennimoorCanvas::STATE_DEALING);
        framesWhileDealing(600);
        settleFreecell();
        framesWhileNotified(30);
    }

    void settleFreecell() { framesWhileMoving(freecell, 300); }

    FreecellState* position() { return freecell->getFreecellState(); }

    // Puts a position on the table as if it had been played to.
    void setFreecellPosition(const char* text) {
        FreecellState* state = position();
        std::string error;
        ASSERT_TRUE(PositionText::parse(text, *state, state->getFormat(), &error)) << error;
        state->clearUndoList();
        state->hasMove();
        freecell->rebuildCardSprites();
    }

    std::pair<int, int> freecellCardPoint(int pile, int index) {
        return spritePoint(freecell, pile, index, 5);
    }

    // The middle of a pile's rectangle.
    std::pair<int, int> freecellPilePoint(int pile) { return pileMiddle(freecell, pile); }

    void pressOn(int x, int y, int count = 1) {
        pointerEvent(freecell, window::Event::MOUSE_DOWN, x, y, count);
    }

    void releaseOn(int x, int y, int count = 1) {
        pointerEvent(freecell, window::Event::MOUSE_UP, x, y, count);
    }

    // A press on a card, a drag and a release at the point, as the pointer does it.
    void dragTo(int pile, int index, std::pair<int, int> to) {
        dragPointer(freecell, freecellCardPoint(pile, index), to);
        settleFreecell();
    }

    // A click: press and release in place, quickly.
    void clickAt(std::pair<int, int> at, int count = 1) {
        clickPointer(freecell, at, count);
        settleFreecell();
    }

    // Every card lies face up, so a back anywhere is a fault.
    ::testing::AssertionResult freecellSpritesAgree() {
        FreecellState* state = position();
        if (state == nullptr) {
            return ::testing::AssertionFailure() << "no position";
        }
        for (int pile = 0; pile < FreecellState::PILE_COUNT; ++pile) {
            for (int index = 0; index < state->getPileSize(pile); ++index) {
                if (state->getShownValue(pile, index) < 0) {
                    return ::testing::AssertionFailure()
                           << "a card face down on " << pile << "/" << index;
                }
            }
        }
        return cardSpritesAgree(
            {freecell, state, 0, FreecellState::PILE_COUNT - 1,
             [this](int pile, int index, int& x, int& y) { freecell->placeOf(pile, index, x, y); },
             [state] { return freecell_fixture::text(*state); }, true});
    }

    Freecell* freecell = nullptr;
};
