// TriPeaks on a headless canvas over the built archive, started from the main menu as a player
// starts it: the canvas loads the program's own descriptions, "tripeaksgame" becomes the running
// game, and the test drives it with the pointer events the window would send. One check serves
// every test: each card sprite's pile, index, face and place agree with the position.
#pragma once

#include "game/variants/TriPeaks.h"
#include "game/variants/TriPeaksState.h"
#include "tests/variants/MenuTableTestSupport.h"
#include "tests/variants/TriPeaksFixture.h"

#include <algorithm>
#include <string>

class TriPeaksTableFixture : public MenuTableTestSupport {
protected:
    static void SetUpTestSuite() { buildClasses({placeGameUnitGlobals, placeTriPeaksGlobals}); }

    void backToMenu() { showMainMenu(); }

    // A game chosen on the main menu (a button's name or a challenge name), its lights run out.
    void choose(const char* name) { chooseGame(name, "TriPeaks", game); }

    // The console's deal button under the instructions, and the deal run to its end with the
    // first stock card turned.
    void dealFromInstructions(int seed) {
        pressDeal(game, seed);
        framesWhileDealing(600);
        ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
        for (int i = 0; i < 40 && (canvas->notifications.size() > 0 || anyCardMoving(game)); ++i) {
            frame();
        }
    }

    // Frames until the notifications are spent and no card moves.
    void settle() {
        for (int i = 0; i < 60 && (canvas->notifications.size() > 0 || anyCardMoving(game)); ++i) {
            frame();
        }
    }

    TriPeaksState* state() { return game->getTriPeaksState(); }

    void press(int x, int y) { pointerEvent(game, window::Event::MOUSE_DOWN, x, y); }

    void click(int x, int y) {
        clickPointer(game, {x, y});
        settle();
    }

    // A click on the card of a place (its visible top strip) or on the stock.
    void clickPile(int pile) {
        int x = 0;
        int y = 0;
        game->placeOf(pile, std::max(0, state()->getPileSize(pile) - 1), x, y);
        click(x + game->getCardWidth() / 2, y + 5);
    }

    // Besides the one check, no sprite off the piles shows.
    ::testing::AssertionResult spritesAgree() {
        TriPeaksState* position = state();
        if (position == nullptr) {
            return ::testing::AssertionFailure() << "no position";
        }
        for (int i = 0; i < game->getCardSpriteCount(); ++i) {
            sprite::RotateCardSprite* card = game->getCardSprite(i);
            if (card->pile < 0 && card->isVisible()) {
                return ::testing::AssertionFailure() << "sprite " << i << " shown off the piles";
            }
        }
        return cardSpritesAgree(
            {game, position, TriPeaksState::STOCK, TriPeaksState::LAST_PLACE,
             [this](int pile, int index, int& x, int& y) { game->placeOf(pile, index, x, y); },
             [position] { return tripeaks_fixture::text(*position); }, false});
    }

    std::string valueName(const char* suffix) {
        return std::string(loadText("IDS_TRIPEAKS_REG").getBytes()) + suffix;
    }

    TriPeaks* game = nullptr;
};
