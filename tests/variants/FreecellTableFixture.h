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
        table = new lang::StartupTable();
        sprite::placeAllLayerGlobals(*table);
        placeGameUnitGlobals(*table);
        placeKlondikeGlobals(*table);
        placeFreecellGlobals(*table);
        table->buildAll();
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
        freecell = static_cast<Freecell*>(canvas->setRunningGame(layout));
        ASSERT_NE(freecell, nullptr);
        ASSERT_TRUE(freecell->isInstanceOf("Freecell"));
    }

    // A new game of the seed, dealt as the game start deals it, its deal run to the end.
    void dealFreecell(int seed) {
        freecell->setDeckSeed(seed);
        canvas->enterGame(FennimoorCanvas::STATE_DEALING);
        for (int i = 0; i < 600 && canvas->getState() == FennimoorCanvas::STATE_DEALING; ++i) {
            frame();
        }
        settleFreecell();
        for (int i = 0; i < 30 && canvas->notifications.size() > 0; ++i) {
            frame();
        }
    }

    void settleFreecell() {
        for (int i = 0; i < 300 && anyCardMoving(freecell); ++i) {
            frame();
        }
    }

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
        sprite::RotateCardSprite* card = freecell->spriteAt(pile, index);
        EXPECT_NE(card, nullptr) << "no sprite on " << pile << " at " << index;
        if (card == nullptr) {
            return {-100, -100};
        }
        return {card->getX() + freecell->getCardWidth() / 2, card->getY() + 5};
    }

    // The middle of a pile's rectangle.
    std::pair<int, int> freecellPilePoint(int pile) {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        EXPECT_TRUE(freecell->getPileRect(pile, left, top, width, height));
        return {left + width / 2, top + height / 2};
    }

    void pressOn(int x, int y, int count = 1) {
        window::Event* down = event(window::Event::MOUSE_DOWN, x, y, count);
        freecell->mousePressed(down);
        down->release();
    }

    void releaseOn(int x, int y, int count = 1) {
        window::Event* up = event(window::Event::MOUSE_UP, x, y, count);
        freecell->mouseReleased(up);
        up->release();
    }

    // A press on a card, a drag and a release at the point, as the pointer does it.
    void dragTo(int pile, int index, std::pair<int, int> to) {
        std::pair<int, int> from = freecellCardPoint(pile, index);
        pressOn(from.first, from.second);
        wait(300);
        window::Event* move = event(window::Event::MOUSE_MOVE, to.first, to.second);
        freecell->mouseMoved(move);
        move->release();
        releaseOn(to.first, to.second);
        settleFreecell();
    }

    // A click: press and release in place, quickly.
    void clickAt(std::pair<int, int> at, int count = 1) {
        pressOn(at.first, at.second, count);
        wait(50);
        releaseOn(at.first, at.second, count);
        settleFreecell();
    }

    ::testing::AssertionResult freecellSpritesAgree() {
        FreecellState* state = position();
        if (state == nullptr) {
            return ::testing::AssertionFailure() << "no position";
        }
        std::set<std::pair<int, int>> seen;
        for (int i = 0; i < freecell->getCardSpriteCount(); ++i) {
            sprite::RotateCardSprite* card = freecell->getCardSprite(i);
            if (card->pile < 0) {
                continue;
            }
            if (card->pile >= FreecellState::PILE_COUNT || card->index < 0 ||
                card->index >= state->getPileSize(card->pile)) {
                return ::testing::AssertionFailure() << "sprite " << i << " on " << card->pile
                                                     << "/" << card->index << " past its pile\n"
                                                     << freecell_fixture::text(*state);
            }
            if (!seen.insert({card->pile, card->index}).second) {
                return ::testing::AssertionFailure()
                       << "two sprites on " << card->pile << "/" << card->index;
            }
            int shown = state->getShownValue(card->pile, card->index);
            if (card->getColumn() == 0 || card->getRow() != shown / 13 ||
                card->getColumn() != shown % 13 + 1) {
                return ::testing::AssertionFailure()
                       << "sprite " << i << " on " << card->pile << "/" << card->index
                       << " shows row " << card->getRow() << " column " << card->getColumn()
                       << " for " << shown;
            }
            int x = 0;
            int y = 0;
            freecell->placeOf(card->pile, card->index, x, y);
            if (!card->isHeld() && (card->getX() != x || card->getY() != y || !card->isVisible())) {
                return ::testing::AssertionFailure()
                       << "sprite " << i << " on " << card->pile << "/" << card->index << " at "
                       << card->getX() << "," << card->getY() << ", its place is " << x << "," << y;
            }
        }
        int cards = 0;
        for (int pile = 0; pile < FreecellState::PILE_COUNT; ++pile) {
            cards += state->getPileSize(pile);
        }
        if (static_cast<int>(seen.size()) != cards) {
            return ::testing::AssertionFailure()
                   << seen.size() << " sprites placed for " << cards << " cards";
        }
        return ::testing::AssertionSuccess();
    }

    Freecell* freecell = nullptr;
};
