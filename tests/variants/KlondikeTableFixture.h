// Klondike on a headless canvas over the built archive: the canvas loads the program's own
// description, "klondikegame" becomes the running game, and the test drives it with the pointer
// events the window would send. The canvas answers the rules' questions as the game context.
// One check serves every test: each card sprite's pile, index, face and place agree with the
// position.
#pragma once

#include "game/variants/Klondike.h"
#include "game/variants/KlondikeState.h"
#include "tests/variants/KlondikeFixture.h"
#include "tests/variants/TableTestSupport.h"

#include <string>
#include <utility>

// Puts a position on the table as if it had been played to.
inline void setPosition(Klondike* game, const char* text) {
    KlondikeState* position = game->getKlondikeState();
    std::string error;
    ASSERT_TRUE(PositionText::parse(text, *position, position->getFormat(), &error)) << error;
    position->clearUndoList();
    position->buildMoveTable();
    game->rebuildCardSprites();
}

// One card short of the win: every foundation full but the hearts', whose king lies alone on
// the last column.
constexpr const char* OneKingShortOfTheWin = "2: Ac 2c 3c 4c 5c 6c 7c 8c 9c Tc Jc Qc Kc\n"
                                             "3: As 2s 3s 4s 5s 6s 7s 8s 9s Ts Js Qs Ks\n"
                                             "4: Ah 2h 3h 4h 5h 6h 7h 8h 9h Th Jh Qh\n"
                                             "5: Ad 2d 3d 4d 5d 6d 7d 8d 9d Td Jd Qd Kd\n"
                                             "6: Kh\n";

class KlondikeTableFixture : public TableTestSupport {
protected:
    static void SetUpTestSuite() { buildClasses({placeDealerGlobals, placeKlondikeGlobals}); }
    // Every dialog with its own class, as the program places them, so the main menu has its
    // lights: for tests that start from the menu as a player does.
    static void SetUpProgramTestSuite() {
        buildClasses({placeGameUnitGlobals, placeKlondikeGlobals});
    }

    // Klondike running on the table, no game dealt yet.
    void SetUp() override {
        TableTestSupport::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        canvas->setCurrentId(0);
        canvas->setChallengeMode(0);
        canvas->setGameName(0);
        runOnTable("klondikegame", "Klondike", game);
        hideDialogs();
    }

    // A new game of the seed, dealt as the game start deals it, and its deal run to the end.
    void deal(int seed, bool hurry = false) {
        game->setDeckSeed(seed);
        canvas->enterGame(FennimoorCanvas::STATE_DEALING);
        for (int i = 0; i < 600 && canvas->getState() == FennimoorCanvas::STATE_DEALING; ++i) {
            if (hurry && i == 40) {
                game->hurryDeal();
            }
            frame();
        }
        settle();
        // The deal's closing notices ("Finished dealing cards" comes 10 frames after the last
        // card) land before the test goes on, as they do before a player can act.
        framesWhileNotified(30);
    }

    void settle() { framesWhileMoving(game, 300); }

    KlondikeState* state() { return game->getKlondikeState(); }

    // The middle of the card on pile `pile` at `index`.
    std::pair<int, int> cardPoint(int pile, int index) { return spritePoint(game, pile, index, 5); }

    // A press on a card, a drag and a release on the point, as the pointer does it.
    void drag(int pile, int index, int toX, int toY) {
        dragPointer(game, cardPoint(pile, index), {toX, toY});
        settle();
    }

    void press(int x, int y, int count = 1) {
        pointerEvent(game, window::Event::MOUSE_DOWN, x, y, count);
    }

    void click(int x, int y, int count = 1) {
        clickPointer(game, {x, y}, count);
        settle();
    }

    // A point on a pile: inside its rectangle, or below a column's cards.
    std::pair<int, int> pilePoint(int pile) {
        std::pair<int, int> middle = pileMiddle(game, pile);
        int below = state()->isTableau(pile) ? state()->getPileSize(pile) * 12 : 0;
        return {middle.first, middle.second + below};
    }

    ::testing::AssertionResult spritesAgree() {
        KlondikeState* position = state();
        if (position == nullptr) {
            return ::testing::AssertionFailure() << "no position";
        }
        return cardSpritesAgree(
            {game, position, position->m_firstPile, position->m_lastPile,
             [this](int pile, int index, int& x, int& y) { game->placeOf(pile, index, x, y); },
             [position] { return klondike_fixture::text(*position); }, true});
    }

    Klondike* game = nullptr;
};
