// Canfield's end of game, autoplay choice and random play: won, lost and not yet over fixtures,
// the pass through the stock, and seeded games in which every undo restores the position before
// and no game is lost while a move is left.
#include "game/variants/CanfieldState.h"

#include "tests/shell/FakeGameContext.h"
#include "tests/variants/CanfieldFixture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using canfield_fixture::text;

// Red Kings and Queens on the tableau take nothing and go nowhere; the reserve's Nine neither.
const std::string kStuck = "0: -3s 9s\n1: 5c\n5: Kh\n6: Qh\n7: Kd\n8: Qd\n";
const std::string kStuckWithStock = kStuck + "9: -2d\n";
const std::string kStuckWithDiscard = kStuck + "10: 6c Jh\n";
const std::string kPlayableDiscard = kStuck + "10: Jh 6c\n";
const std::string kEmptyPile = "0:\n1: 5c\n5: Kh\n6: Qh\n7: Kd\n10: Jh\n";

TEST(CanfieldEndTest, WonWithEveryCardOnTheFoundations) {
    FakeGameContext context;
    CanfieldState* state = canfield_fixture::parse(
        "0: 4c\n1: 5c 6c 7c 8c 9c Tc Jc Qc Kc Ac 2c 3c\n"
        "2: 5s 6s 7s 8s 9s Ts Js Qs Ks As 2s 3s 4s\n"
        "3: 5h 6h 7h 8h 9h Th Jh Qh Kh Ah 2h 3h 4h\n"
        "4: 5d 6d 7d 8d 9d Td Jd Qd Kd Ad 2d 3d 4d\n",
        5);
    EXPECT_FALSE(state->checkEndGame());
    ASSERT_TRUE(state->moveCards(CanfieldState::RESERVE, 1, 1));
    EXPECT_TRUE(context.won);
    EXPECT_FALSE(context.lost);
    EXPECT_EQ(state->m_wins, 1);
    // Decided once only.
    EXPECT_FALSE(state->checkEndGame());
    EXPECT_EQ(state->m_wins, 1);
    state->release();
}

struct EndCase {
    const char* what;
    int currentId;
    std::string position;
    int deckTurnLimit;
    bool moveMark;
    bool lost;
};

TEST(CanfieldEndTest, LostOnlyWhenNoMoveAndNoTurnOfTheStockCanHelp) {
    FakeGameContext context;
    const EndCase cases[] = {
        {"nothing left anywhere", 6, kStuck, -1, true, true},
        {"a card still in the stock", 6, kStuckWithStock, -1, false, false},
        // A deeper discard card that fits came up in the pass: turning back brings it again.
        {"recycling allowed after a pass that found a move", 6, kStuckWithDiscard, -1, true,
         false},
        {"a whole pass without a move", 6, kStuckWithDiscard, -1, false, true},
        {"the one-deck-turn challenge cannot recycle", 40, kStuckWithDiscard, 1, true, true},
        {"nor can a limit of one", 6, kStuckWithDiscard, 1, true, true},
        {"the discard's top still plays", 40, kPlayableDiscard, 1, false, false},
        {"an empty tableau pile with the discard to fill it", 6, kEmptyPile, -1, false, false},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.what);
        context.currentId = c.currentId;
        context.lost = false;
        CanfieldState* state = canfield_fixture::parse(c.position, 5, 1, c.deckTurnLimit);
        state->setMoveMark(c.moveMark);
        EXPECT_EQ(state->checkEndGame(), c.lost);
        EXPECT_EQ(context.lost, c.lost);
        EXPECT_FALSE(context.won);
        state->release();
    }
}

// The pass itself sets the mark: the Six of clubs shows while the stock is turned, so the turn
// that empties the stock does not end the game, and the next pass starts with it on top.
TEST(CanfieldEndTest, APassThatShowedAMoveKeepsTheGameGoing) {
    FakeGameContext context;
    CanfieldState* state = canfield_fixture::parse(kStuck + "9: -Jh -6c\n", 5, 1);
    ASSERT_TRUE(state->turnStock());
    EXPECT_TRUE(state->isMoveMarkSet());
    ASSERT_TRUE(state->turnStock());
    EXPECT_FALSE(context.lost);
    EXPECT_FALSE(state->checkEndGame());
    ASSERT_TRUE(state->turnStock());
    EXPECT_EQ(state->getTopCard(CanfieldState::DISCARD), 5); // the Six of clubs
    EXPECT_TRUE(state->moveCards(CanfieldState::DISCARD, 1, 1));
    EXPECT_FALSE(context.lost);
    state->release();
}

TEST(CanfieldEndTest, ClockAtZeroLosesAndUndoClearsTheLoss) {
    FakeGameContext context;
    CanfieldState* state = canfield_fixture::parse("0: 9d\n1: 5c\n5: Ts\n9: -2h\n", 5, 1);
    state->setClock(0);
    EXPECT_TRUE(state->checkEndGame());
    EXPECT_TRUE(context.lost);
    EXPECT_EQ(state->getClock(), -1);
    state->setClock(30);
    context.lost = false;
    ASSERT_TRUE(state->moveCards(CanfieldState::RESERVE, 5, 1));
    context.lost = true;
    ASSERT_TRUE(state->undoMove());
    EXPECT_FALSE(context.lost);
    state->release();
}

// The autoplay takes the first card that its own suit's foundation takes: a base-rank card in
// front of an empty foundation of another suit is not offered there.
TEST(CanfieldEndTest, AutoplayOffersOnlyMovesTheFoundationsTake) {
    FakeGameContext context;
    CanfieldState* state =
        canfield_fixture::parse("0: 5h\n1: 5c\n5: 6c\n6: Kh\n7: Kh\n8: Kh\n10: 7s\n", 5);
    int from = -1;
    int to = -1;
    ASSERT_TRUE(state->findAutoplayMove(from, to));
    EXPECT_EQ(from, CanfieldState::RESERVE);
    EXPECT_EQ(to, 3);
    EXPECT_EQ(state->getMove(CanfieldState::RESERVE, 1), CanfieldState::NO_MOVE);
    EXPECT_EQ(state->getMove(5, 1), 1);
    EXPECT_EQ(state->getMove(CanfieldState::DISCARD, 2), CanfieldState::NO_MOVE);
    ASSERT_TRUE(state->moveCards(from, to, 1));
    ASSERT_TRUE(state->findAutoplayMove(from, to));
    EXPECT_EQ(from, 5);
    EXPECT_EQ(to, 1);
    state->release();
}

struct Action {
    int from;
    int to;
    int count; // 0: a turn of the stock
};

std::vector<Action> legalActions(const CanfieldState& state) {
    std::vector<Action> actions;
    if (state.canTurnStock()) {
        actions.push_back({CanfieldState::STOCK, CanfieldState::DISCARD, 0});
    }
    for (int from = CanfieldState::RESERVE; from <= CanfieldState::DISCARD; ++from) {
        for (int to = CanfieldState::FIRST_FOUNDATION; to <= CanfieldState::LAST_TABLEAU; ++to) {
            int size = state.getPileSize(from);
            std::vector<int> counts = {1};
            if (size > 1) {
                counts.push_back(size);
            }
            for (int count : counts) {
                if (state.canMove(from, to, count)) {
                    actions.push_back({from, to, count});
                }
            }
        }
    }
    return actions;
}

// Seeded random games in every rule set: after each action one undo gives back the position
// before it, every card lies once, and a lost game has no move and no turn left that helps.
TEST(CanfieldEndTest, RandomGamesUndoStepByStepAndAreNeverLostEarly) {
    FakeGameContext context;
    int decided = 0;
    for (int id : {6, 37, 40}) {
        context.currentId = id;
        for (int seed = 1; seed <= 60; ++seed) {
            SCOPED_TRACE(::testing::Message() << "id " << id << " seed " << seed);
            context.lost = false;
            context.won = false;
            CanfieldState* state = canfield_fixture::deal(seed, id == 40 ? 1 : 3, id == 40 ? 1 : -1);
            std::mt19937 random(seed);
            for (int step = 0; step < 400 && !context.lost && !context.won; ++step) {
                std::vector<Action> actions = legalActions(*state);
                if (actions.empty()) {
                    // A check right after an undo waits for the next one.
                    EXPECT_TRUE(state->checkEndGame()) << text(*state);
                    break;
                }
                // Moves to the foundations first, so that games come to an end.
                Action action = actions[random() % actions.size()];
                for (const Action& a : actions) {
                    if (a.count == 1 && state->isFoundation(a.to) && random() % 3 != 0) {
                        action = a;
                        break;
                    }
                }
                std::string before = text(*state, true);
                int recordsBefore = state->getUndoCount();
                bool moved = action.count == 0 ? state->turnStock()
                                               : state->moveCards(action.from, action.to,
                                                                  action.count);
                ASSERT_TRUE(moved);
                ASSERT_TRUE(canfield_fixture::holdsEveryCardOnce(*state));
                if (step % 7 == 0 && !context.won) {
                    std::string after = text(*state, true);
                    // A click that recycles leaves two records: the recycle and the turn.
                    int undos = action.count == 0 ? state->getUndoCount() - recordsBefore : 1;
                    for (int i = 0; i < undos; ++i) {
                        ASSERT_TRUE(state->undoMove());
                    }
                    ASSERT_EQ(text(*state, true), before);
                    ASSERT_FALSE(context.lost);
                    moved = action.count == 0 ? state->turnStock()
                                               : state->moveCards(action.from, action.to,
                                                                  action.count);
                    ASSERT_TRUE(moved);
                    ASSERT_EQ(text(*state, true), after);
                }
            }
            if (context.lost) {
                ++decided;
                EXPECT_EQ(state->getPileSize(CanfieldState::STOCK), 0) << text(*state);
                for (const Action& a : legalActions(*state)) {
                    bool relocation = a.count > 0 && state->isTableau(a.from) &&
                                      state->getPileSize(a.to) == 0 &&
                                      a.count == state->getPileSize(a.from);
                    EXPECT_TRUE(a.count == 0 || relocation)
                        << "lost with a move " << a.from << " -> " << a.to << "\n"
                        << text(*state);
                }
            }
            decided += context.won ? 1 : 0;
            state->release();
        }
    }
    EXPECT_GT(decided, 30);
}

} // namespace
