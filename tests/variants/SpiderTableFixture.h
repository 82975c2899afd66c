// Spider on a headless canvas over the built archive, started from the main menu as a player
// starts it: the canvas loads the program's own descriptions, and the test drives the game with
// the pointer events the window would send. One check serves every test: each card sprite's
// pile, index, face and place agree with the position.
#pragma once

#include "game/variants/Spider.h"
#include "game/variants/SpiderState.h"
#include "tests/variants/KlondikeTableFixture.h"
#include "tests/variants/MenuTableTestSupport.h"
#include "tests/variants/SpiderFixture.h"

#include <string>
#include <utility>

class SpiderTableFixture : public MenuTableTestSupport {
protected:
    static void SetUpTestSuite() {
        buildClasses({placeGameUnitGlobals, placeKlondikeGlobals, placeSpiderGlobals});
    }

    // The store stays open from one run of the program to the next.
    void TearDown() override {
        game = nullptr;
        stopProgram();
    }

    // A game chosen on the main menu (a button's name or a challenge's), its lights run out.
    void choose(const lang::String& name) { chooseGame(name.getBytes(), "Spider", game); }
    void chooseSpider() { choose(lang::String("bStartGame_Spider")); }

    // The console's deal button under the instructions, and the deal run to its end.
    void dealFromInstructions(int seed) {
        pressDeal(game, seed);
        framesWhileDealing(900);
        settle();
        framesWhileNotified(30);
        ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    }

    void settle() { framesWhileMoving(game, 300); }

    SpiderState* state() { return game != nullptr ? game->getSpiderState() : nullptr; }

    // A point on the card on pile `pile` at `index`: its top strip, which no later card hides.
    std::pair<int, int> cardPoint(int pile, int index) { return spritePoint(game, pile, index, 3); }

    // A point on a pile: on its top card, or in its rectangle when it is empty.
    std::pair<int, int> pilePoint(int pile) {
        int size = state()->getPileSize(pile);
        if (size > 0) {
            sprite::RotateCardSprite* card = game->spriteAt(pile, size - 1);
            if (card != nullptr) {
                return {card->getX() + game->getCardWidth() / 2,
                        card->getY() + game->getCardHeight() / 2};
            }
        }
        return pileMiddle(game, pile);
    }

    void press(int x, int y, int count = 1, int modifiers = 0) {
        pointerEvent(game, window::Event::MOUSE_DOWN, x, y, count, modifiers);
    }

    void release(int x, int y) { pointerEvent(game, window::Event::MOUSE_UP, x, y); }

    // A press and a quick release on the spot.
    void click(int x, int y, int count = 1) {
        press(x, y, count);
        wait(50);
        release(x, y);
        settle();
    }

    // A press on a card, a drag and a release on the point, as the pointer does it.
    void drag(int pile, int index, int toX, int toY) {
        dragPointer(game, cardPoint(pile, index), {toX, toY});
        settle();
    }

    ::testing::AssertionResult spritesAgree() {
        SpiderState* position = state();
        if (position == nullptr) {
            return ::testing::AssertionFailure() << "no position";
        }
        return cardSpritesAgree(
            {game, position, SpiderState::STOCK, SpiderState::COMPLETED,
             [this](int pile, int index, int& x, int& y) { game->placeOf(pile, index, x, y); },
             [position] { return spider_fixture::text(*position); }, false});
    }

    Spider* game = nullptr;
};
