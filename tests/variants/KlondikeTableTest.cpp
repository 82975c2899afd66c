// Klondike on the real canvas, headless: deals, drags, clicks, double clicks, undo, autoplay,
// the drop ratings and the resume of a saved game, with the card sprites checked against the
// position after each of them.
#include "tests/variants/KlondikeTableFixture.h"

#include "game/shell/SavedGameRecord.h"
#include "game/shell/SavedGameStore.h"
#include "platform/kernel/kernel_testing.h"
#include "sprite/ButtonMixin.h"
#include "tests/variants/KlondikePlayer.h"

#include <vector>

namespace {

using klondike_player::Action;

// The deal the test player wins, also recorded in fixtures/klondike_replay.txt.
const int kWinningSeed = 30;

TEST_F(KlondikeTableFixture, DealsAndHurriedDealsPlaceEverySprite) {
    deal(kWinningSeed);
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    EXPECT_EQ(state()->getPileSize(KlondikeState::STOCK), 24);
    EXPECT_TRUE(spritesAgree());
    deal(kWinningSeed + 1, true);
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    EXPECT_TRUE(spritesAgree());
}

TEST_F(KlondikeTableFixture, PlayerWinsByDragsAndClicksWithUndoDoubleClickAndAutoplay) {
    deal(kWinningSeed);
    // The same game played on a bare position alongside: the table must keep up with it.
    KlondikeState* shadow = klondike_fixture::deal(kWinningSeed, state()->m_drawCount, -1);
    ASSERT_EQ(klondike_fixture::text(*state()), klondike_fixture::text(*shadow));
    klondike_player::GreedyPlayer player;
    Action action;
    bool undone = false;
    bool doubleClicked = false;
    bool autoplayed = false;
    for (int step = 0; step < 400 && !canvas->isGameWon(); ++step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(player.choose(*state(), action)) << klondike_fixture::text(*state());
        if (!undone && step == 12) {
            // The console's undo, then the same action again.
            klondike_player::apply(*shadow, action);
            if (action.kind == Action::TURN) {
                click(pilePoint(KlondikeState::STOCK).first, pilePoint(0).second);
            } else {
                drag(action.from, action.index, pilePoint(action.to).first,
                     pilePoint(action.to).second);
            }
            game->undo();
            settle();
            shadow->undoMove();
            ASSERT_EQ(klondike_fixture::text(*state(), true),
                      klondike_fixture::text(*shadow, true));
            ASSERT_TRUE(spritesAgree());
            undone = true;
        }
        int cardsLeft = 52;
        for (int f = 2; f <= 5; ++f) {
            cardsLeft -= state()->getPileSize(f);
        }
        if (cardsLeft <= 8 && state()->getPileSize(KlondikeState::STOCK) == 0 &&
            state()->getPileSize(KlondikeState::DISCARD) == 0 && state()->hasAnyMove() &&
            state()->findFoundationMove(action.from, action.to)) {
            // The end: autoplay takes the cards home one a step.
            while (game->autoplayStep()) {
                int from = -1;
                int to = -1;
                ASSERT_TRUE(shadow->findFoundationMove(from, to));
                shadow->moveCards(from, to, shadow->getPileSize(from) - 1);
                settle();
                ASSERT_TRUE(spritesAgree());
            }
            autoplayed = true;
            continue;
        }
        klondike_player::apply(*shadow, action);
        if (action.kind == Action::TURN) {
            click(pilePoint(KlondikeState::STOCK).first, pilePoint(KlondikeState::STOCK).second);
        } else if (state()->isFoundation(action.to) && !doubleClicked) {
            std::pair<int, int> point = cardPoint(action.from, action.index);
            click(point.first, point.second, 2);
            doubleClicked = true;
        } else {
            std::pair<int, int> target = pilePoint(action.to);
            drag(action.from, action.index, target.first, target.second);
        }
        ASSERT_EQ(klondike_fixture::text(*state(), true), klondike_fixture::text(*shadow, true))
            << action.describe();
        ASSERT_TRUE(spritesAgree()) << action.describe();
    }
    for (int i = 0; i < 20; ++i) {
        frame();
    }
    EXPECT_TRUE(undone);
    EXPECT_TRUE(doubleClicked);
    EXPECT_TRUE(autoplayed);
    EXPECT_TRUE(canvas->isGameWon());
    EXPECT_TRUE(state()->areFoundationsComplete());
    shadow->release();
}

TEST_F(KlondikeTableFixture, DropRatings) {
    deal(kWinningSeed);
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(game->getPileRect(9, left, top, width, height));
    struct Case {
        const char* what;
        int pile;
        int x;
        int y;
        int rating;
    } cases[] = {
        {"inside a column's rectangle", 9, left + 5, top + 5, 100},
        {"far below a column, within its width", 9, left + width - 1, top + 300, 100},
        {"below a column, past its width", 9, left + width + 1, top + 300, -1},
        {"above a column", 9, left + 5, top - 20, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game->rateDropTarget(c.pile, c.x, c.y), c.rating) << c.what;
    }
    ASSERT_TRUE(game->getPileRect(3, left, top, width, height));
    EXPECT_EQ(game->rateDropTarget(3, left + 5, top + 5), 100);
    EXPECT_EQ(game->rateDropTarget(3, left + 5, top + height + 40), -1)
        << "a foundation takes only drops on its rectangle";
}

TEST_F(KlondikeTableFixture, RefusedDropsPutTheCardsBack) {
    deal(kWinningSeed);
    struct Case {
        const char* what;
        const char* position;
        int pile;
        int index;
        int target;
    } cases[] = {
        {"two cards to a foundation", "2: Ac\n3: As\n6: -Kd 2c Ah\n7: 5d\n", 6, 1, 2},
        {"onto a column whose top shows its back", "6: 6h\n7: Qd -7s\n", 6, 0, 7},
        {"onto a card of the same colour", "6: 6h\n7: 7d\n", 6, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setPosition(game, c.position);
        std::string before = klondike_fixture::text(*state(), true);
        std::pair<int, int> target = pilePoint(c.target);
        drag(c.pile, c.index, target.first, target.second);
        EXPECT_EQ(klondike_fixture::text(*state(), true), before);
        EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
        EXPECT_FALSE(game->hasHeldCards());
        EXPECT_TRUE(spritesAgree());
    }
}

TEST_F(KlondikeTableFixture, AClickPicksUpAndTheNextPressPutsDown) {
    deal(kWinningSeed);
    setPosition(game, "6: 6h\n7: 7s\n");
    std::pair<int, int> card = cardPoint(6, 0);
    click(card.first, card.second);
    ASSERT_TRUE(game->hasHeldCards());
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_CARDS_MOVING);
    std::pair<int, int> target = pilePoint(7);
    press(target.first, target.second);
    settle();
    EXPECT_FALSE(game->hasHeldCards());
    EXPECT_EQ(state()->getPileSize(7), 2);
    EXPECT_TRUE(spritesAgree());
}

TEST_F(KlondikeTableFixture, AFaceDownTopTurnsOnAPress) {
    deal(kWinningSeed);
    setPosition(game, "0: -4c\n6: 5d -6h\n7: 7s\n");
    std::pair<int, int> card = cardPoint(6, 1);
    click(card.first, card.second);
    EXPECT_EQ(state()->getTopCard(6), state()->getCard(6, 1));
    EXPECT_FALSE(game->hasHeldCards());
    EXPECT_NE(state()->getMove(6, 7), -1);
    EXPECT_TRUE(spritesAgree());
}

TEST_F(KlondikeTableFixture, ResumeTakesTheSavedGameOrStartsWithInstructions) {
    deal(kWinningSeed);
    klondike_player::GreedyPlayer player;
    Action action;
    for (int step = 0; step < 15; ++step) {
        ASSERT_TRUE(player.choose(*state(), action));
        if (action.kind == Action::TURN) {
            click(pilePoint(KlondikeState::STOCK).first, pilePoint(KlondikeState::STOCK).second);
        } else {
            drag(action.from, action.index, pilePoint(action.to).first,
                 pilePoint(action.to).second);
        }
    }
    ASSERT_TRUE(canvas->isGameInProgress());
    std::string played = klondike_fixture::text(*state(), true);
    game->saveGame(state(), true);
    game->saveGame(game->getState(), false);
    // Another session: the table comes back from the store into state 11.
    canvas->setState(FennimoorCanvas::STATE_MAIN_MENU);
    ASSERT_TRUE(game->resumeGame());
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    EXPECT_EQ(klondike_fixture::text(*state(), true), played);
    EXPECT_TRUE(spritesAgree());
    // With the empty record stored, nothing is resumed: the game starts with its instructions.
    lang::ByteArray* empty = SavedGameRecord::emptyRecord();
    SavedGameStore::store(canvas->getProfileStore(), 0, true, *empty);
    empty->release();
    canvas->setState(FennimoorCanvas::STATE_MAIN_MENU);
    ASSERT_TRUE(game->resumeGame());
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_INSTRUCTIONS);
    // Refused while the canvas is still loading.
    canvas->setState(FennimoorCanvas::STATE_LOADING);
    EXPECT_FALSE(game->resumeGame());
}

TEST_F(KlondikeTableFixture, BeatTheClockRunsOnlyWhileTheTableIsLiveAndLosesAtZero) {
    canvas->setCurrentId(14);
    canvas->setChallengeMode(1);
    deal(kWinningSeed);
    state()->setClock(3);
    sprite::SpriteBase* timer = canvas->getConsoleTimerIcon();
    ASSERT_NE(timer, nullptr);
    timer->setVisible(true);
    // Under the dimmer the clock stands still.
    canvas->getDimSprite()->setVisible(true);
    for (int i = 0; i < 10; ++i) {
        clock.advanceMilliseconds(1000);
        frame();
    }
    EXPECT_EQ(state()->getClock(), 3);
    canvas->getDimSprite()->setVisible(false);
    for (int i = 0; i < 40 && !canvas->isGameLost(); ++i) {
        clock.advanceMilliseconds(500);
        frame();
    }
    EXPECT_TRUE(canvas->isGameLost());
    EXPECT_EQ(state()->getClock(), 0);
}

// A beat-the-clock game that ran out left its clock at 0 in the running position, and the next
// plain game of the same table was lost at its first turn of the stock.
TEST_F(KlondikeTableFixture, AClockThatRanOutLosesNoLaterGame) {
    canvas->setCurrentId(14);
    canvas->setChallengeMode(1);
    deal(kWinningSeed);
    state()->setClock(1);
    sprite::SpriteBase* timer = canvas->getConsoleTimerIcon();
    ASSERT_NE(timer, nullptr);
    timer->setVisible(true);
    canvas->getDimSprite()->setVisible(false);
    for (int i = 0; i < 10 && !canvas->isGameLost(); ++i) {
        clock.advanceMilliseconds(500);
        frame();
    }
    ASSERT_TRUE(canvas->isGameLost());

    // Back at the menus, a plain game of the same table.
    timer->setVisible(false);
    canvas->resetGameOutcome();
    canvas->setCurrentId(0);
    canvas->setChallengeMode(0);
    deal(kWinningSeed);
    EXPECT_EQ(state()->getClock(), -1) << "a plain game has no clock";
    for (int turn = 0; turn < 3; ++turn) {
        click(pilePoint(KlondikeState::STOCK).first, pilePoint(KlondikeState::STOCK).second);
        frames(5);
        EXPECT_FALSE(canvas->isGameLost()) << "turn " << turn;
    }
}

} // namespace

namespace {

// Offsets from the pile's first place of each card's place, as x or y.
std::vector<int> offsets(Klondike* game, int pile, int count, bool vertical) {
    std::vector<int> result;
    int x0 = 0;
    int y0 = 0;
    game->placeOf(pile, 0, x0, y0);
    for (int i = 0; i < count; ++i) {
        int x = 0;
        int y = 0;
        game->placeOf(pile, i, x, y);
        result.push_back(vertical ? y - y0 : x - x0);
    }
    return result;
}

TEST_F(KlondikeTableFixture, PlacementKeepsColumnsShortAndFansTheDiscardsLastThree) {
    deal(kWinningSeed);
    // Six hidden cards and twelve face up: 18 x 18 pixels would pass 220.
    setPosition(game, "1: 2c 3c 4c 5c 6c\n"
                      "6: -Kc -Qc -Jc -Tc -9c -8c Kh Qs Jh Ts 9h 8s 7h 6s 5h 4s 3h 2s\n"
                      "7: -Kd 9d 8c\n"
                      "8: 2h 3d\n");
    std::vector<int> column = offsets(game, 6, 18, true);
    // Hidden steps shrink to 4, then face-up ones to 16: 6 x 4 + 12 x 16 = 216.
    EXPECT_EQ(column.back(), 6 * 4 + 11 * 16);
    for (int i = 1; i < 18; ++i) {
        EXPECT_GT(column[i], column[i - 1]) << i;
    }
    // A short column keeps the full steps: 15 under a hidden card, 18 under a face-up one.
    EXPECT_EQ(offsets(game, 7, 3, true), (std::vector<int>{0, 15, 33}));
    EXPECT_EQ(offsets(game, 1, 5, false), (std::vector<int>{0, 0, 0, 16, 31}));
    setPosition(game, "1: 2c 3c\n");
    EXPECT_EQ(offsets(game, 1, 2, false), (std::vector<int>{0, 15}));
    EXPECT_TRUE(spritesAgree());
}

TEST_F(KlondikeTableFixture, SameDealDealsTheDealtPositionAgain) {
    deal(kWinningSeed);
    std::string dealt = klondike_fixture::text(*state());
    click(pilePoint(KlondikeState::STOCK).first, pilePoint(KlondikeState::STOCK).second);
    ASSERT_NE(klondike_fixture::text(*state()), dealt);
    lang::String name("Delay same deal");
    game->onNamedEvent(&name);
    for (int i = 0; i < 600 && canvas->getState() == FennimoorCanvas::STATE_DEALING; ++i) {
        frame();
    }
    settle();
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    EXPECT_EQ(klondike_fixture::text(*state(), true), dealt + "undo:\n");
    EXPECT_TRUE(spritesAgree());
}

TEST_F(KlondikeTableFixture, CheatMovesSomethingHelpfulOrTurnsTheStockAndComesBack) {
    deal(kWinningSeed);
    setPosition(game, "0: -9d\n2: Ac\n6: 2c\n7: 5h\n");
    ASSERT_TRUE(game->cheatToEndgame());
    settle();
    EXPECT_EQ(state()->getPileSize(2), 2);
    EXPECT_TRUE(spritesAgree());
    // Nothing but the stock is left to do: it turns, and the shortcut is asked for again.
    setPosition(game, "0: -9d\n7: 5h\n");
    ASSERT_TRUE(game->cheatToEndgame());
    settle();
    EXPECT_EQ(state()->getPileSize(KlondikeState::DISCARD), 1);
    EXPECT_TRUE(spritesAgree());
}

} // namespace

namespace {

int pendingNamed(FennimoorCanvas* canvas, const char* name) {
    int count = 0;
    for (int i = 0; i < canvas->notifications.size(); ++i) {
        auto* notify =
            static_cast<sprite::GameCanvas3::FrameNotify*>(canvas->notifications.elementAt(i));
        if (notify->name.equals(name))
            ++count;
    }
    return count;
}

} // namespace

// Space starts autoplay, and each later step comes from the "Autoplay" notification; every step
// that moves a card asks for the autoplay sound once.
TEST_F(KlondikeTableFixture, EachAutoplayStepAsksForItsSoundOnce) {
    deal(kWinningSeed);
    klondike_player::GreedyPlayer player;
    Action action;
    // How many steps autoplay could take from here, counted on a copy of the position.
    auto foundationMoves = [&] {
        auto* copy = static_cast<KlondikeState*>(state()->clone());
        copy->buildMoveTable();
        int moves = 0;
        int from = -1;
        int to = -1;
        while (moves < 2 && copy->findFoundationMove(from, to)) {
            copy->moveCards(from, to, copy->getPileSize(from) - 1);
            copy->buildMoveTable();
            ++moves;
        }
        copy->release();
        return moves;
    };
    for (int step = 0; step < 300 && foundationMoves() < 2; ++step) {
        ASSERT_TRUE(player.choose(*state(), action));
        if (action.kind == Action::TURN) {
            click(pilePoint(KlondikeState::STOCK).first, pilePoint(KlondikeState::STOCK).second);
        } else {
            drag(action.from, action.index, pilePoint(action.to).first,
                 pilePoint(action.to).second);
        }
    }
    ASSERT_GE(foundationMoves(), 2) << klondike_fixture::text(*state());

    canvas->notifications.removeAllElements();
    game->keyPressed(' ');
    EXPECT_TRUE(game->isAutoplayOn());
    EXPECT_EQ(pendingNamed(canvas, "Sound: autoplay"), 1);
    EXPECT_EQ(pendingNamed(canvas, "Autoplay"), 1);
    canvas->notifications.removeAllElements();
    settle();

    lang::String next("Autoplay");
    game->onNamedEvent(&next);
    EXPECT_EQ(pendingNamed(canvas, "Sound: autoplay"), 1);
    EXPECT_EQ(pendingNamed(canvas, "Autoplay"), 1) << "the next step is asked for";
}

TEST_F(KlondikeTableFixture, ADoubleClickAsThePointerSendsItSendsTheCardHome) {
    deal(kWinningSeed);
    // The first press picks the card up (a click carries it); the second press of the double
    // click comes while it is held and must send it to its foundation, not put it back.
    setPosition(game, "6: 5c Ah\n7: 7s\n");
    std::pair<int, int> card = cardPoint(6, 1);
    click(card.first, card.second, 1);
    ASSERT_TRUE(game->hasHeldCards());
    click(card.first, card.second, 2);
    EXPECT_FALSE(game->hasHeldCards());
    EXPECT_EQ(state()->getPileSize(2 + 2), 1) << klondike_fixture::text(*state());
    EXPECT_EQ(state()->getPileSize(6), 1);
    EXPECT_TRUE(spritesAgree());
}

// The table with the program's dialogs, the console among them.
class KlondikeConsoleTest : public KlondikeTableFixture {
protected:
    static void SetUpTestSuite() { SetUpProgramTestSuite(); }
};

TEST_F(KlondikeConsoleTest, UndoingTheLastMoveTurnsTheUndoButtonOff) {
    deal(kWinningSeed);
    sprite::DialogSprite* console = canvas->getConsoleDialog();
    ASSERT_NE(console, nullptr);
    console->setVisible(true);
    auto* undo = dynamic_cast<sprite::ButtonMixin*>(console->getSprite("btn_undo"));
    ASSERT_NE(undo, nullptr);
    click(pilePoint(KlondikeState::STOCK).first, pilePoint(KlondikeState::STOCK).second);
    click(pilePoint(KlondikeState::STOCK).first, pilePoint(KlondikeState::STOCK).second);
    ASSERT_NE(undo->getState(), sprite::ButtonMixin::DISABLED);
    game->undo();
    settle();
    EXPECT_NE(undo->getState(), sprite::ButtonMixin::DISABLED) << "one turn is left to take back";
    game->undo();
    settle();
    EXPECT_EQ(state()->getUndoCount(), 0);
    EXPECT_EQ(undo->getState(), sprite::ButtonMixin::DISABLED);
    EXPECT_TRUE(spritesAgree());
}
