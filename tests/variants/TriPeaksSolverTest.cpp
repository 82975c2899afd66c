// TriPeaks against a small reference solver written here from the rules alone (its own cover
// relation, worked out from the rows of the three peaks): every solution it finds for a seeded
// deal replays move by move through the game's rules to a win, and no game the rules call lost
// has a solution.
#include "game/variants/TriPeaksState.h"

#include "tests/shell/FakeGameContext.h"
#include "tests/variants/TriPeaksFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <unordered_set>
#include <vector>

namespace {

// A position as the solver sees it: the 28 places (index 0 = pile 2; -1 once played), the stock
// bottom first with how many of its cards are turned, the discard's top card.
struct Board {
    std::array<int, 28> places;
    std::vector<int> stock;
    int turned;
    int top;
};

class ReferenceSolver {
public:
    static const int STOCK = -1;

    ReferenceSolver(const Board& board, bool wrap) : m_board(board), m_wrap(wrap) {
        // Rows of 3, 6, 9 and 10 places. A peak top k lies on places 2k and 2k+1 of row two;
        // place j of row two (peak j/2, side j%2) on places 3(j/2)+j%2 and the next of row three;
        // place j of row three on places j and j+1 of the bottom row.
        for (auto& pair : m_coveredBy) {
            pair = {-1, -1};
        }
        for (int k = 0; k < 3; ++k) {
            m_coveredBy[k] = {3 + 2 * k, 3 + 2 * k + 1};
        }
        for (int j = 0; j < 6; ++j) {
            int first = 9 + 3 * (j / 2) + j % 2;
            m_coveredBy[3 + j] = {first, first + 1};
        }
        for (int j = 0; j < 9; ++j) {
            m_coveredBy[9 + j] = {18 + j, 18 + j + 1};
        }
    }

    // True with the moves (pile numbers of the game, 0 for a stock turn) when a win exists;
    // solved is false when the search ran out of its budget.
    bool solve(std::vector<int>* moves, bool* solved) {
        m_nodes = 0;
        m_budgetSpent = false;
        m_dead.clear();
        uint32_t removed = 0;
        for (int i = 0; i < 28; ++i) {
            if (m_board.places[i] < 0) {
                removed |= 1u << i;
            }
        }
        moves->clear();
        bool won = search(removed, m_board.turned, m_board.top, moves);
        *solved = !m_budgetSpent;
        return won;
    }

private:
    bool fits(int card, int top) const {
        if (top < 0) {
            return false;
        }
        int a = card % 13;
        int b = top % 13;
        int apart = a > b ? a - b : b - a;
        return apart == 1 || (m_wrap && apart == 12);
    }

    bool search(uint32_t removed, int turned, int top, std::vector<int>* moves) {
        if (removed == (1u << 28) - 1) {
            return true;
        }
        if (++m_nodes > kBudget) {
            m_budgetSpent = true;
            return false;
        }
        uint64_t key = removed | uint64_t(turned) << 28 | uint64_t(top + 1) << 34;
        if (m_dead.count(key) != 0) {
            return false;
        }
        for (int i = 0; i < 28; ++i) {
            if ((removed & 1u << i) != 0 || !fits(m_board.places[i], top)) {
                continue;
            }
            int a = m_coveredBy[i][0];
            int b = m_coveredBy[i][1];
            if (a >= 0 && ((removed & 1u << a) == 0 || (removed & 1u << b) == 0)) {
                continue;
            }
            moves->push_back(i + 2);
            if (search(removed | 1u << i, turned, m_board.places[i], moves)) {
                return true;
            }
            moves->pop_back();
        }
        if (turned < static_cast<int>(m_board.stock.size())) {
            int next = m_board.stock[m_board.stock.size() - 1 - turned];
            moves->push_back(0);
            if (search(removed, turned + 1, next, moves)) {
                return true;
            }
            moves->pop_back();
        }
        if (!m_budgetSpent) {
            m_dead.insert(key);
        }
        return false;
    }

    static const int kBudget = 3000000;
    Board m_board;
    bool m_wrap;
    std::array<std::array<int, 2>, 28> m_coveredBy;
    std::unordered_set<uint64_t> m_dead;
    int m_nodes = 0;
    bool m_budgetSpent = false;
};

Board boardOf(const TriPeaksState& state) {
    Board board;
    for (int i = 0; i < 28; ++i) {
        board.places[i] = state.getPileSize(i + 2) > 0 ? state.getCard(i + 2, 0) : -1;
    }
    for (int i = 0; i < state.getPileSize(TriPeaksState::STOCK); ++i) {
        board.stock.push_back(state.getCard(TriPeaksState::STOCK, i));
    }
    board.turned = 0;
    board.top = state.getPileSize(1) > 0 ? state.getCard(1, state.getPileSize(1) - 1) : -1;
    return board;
}

TEST(TriPeaksSolverTest, ReferenceSolutionsReplayToAWinAndLostGamesHaveNone) {
    FakeGameContext context;
    int wins = 0;
    int solvedDeals = 0;
    for (int id : {4, 32}) {
        context.currentId = id;
        for (int seed = 1; seed <= 25; ++seed) {
            SCOPED_TRACE("id " + std::to_string(id) + " seed " + std::to_string(seed));
            context.won = false;
            context.lost = false;
            TriPeaksState* state = tripeaks_fixture::deal(seed);
            ASSERT_TRUE(state->afterDeal());
            ReferenceSolver solver(boardOf(*state), id != 32);
            std::vector<int> moves;
            bool solved = false;
            bool winnable = solver.solve(&moves, &solved);
            solvedDeals += solved ? 1 : 0;
            if (winnable) {
                ++wins;
                for (int pile : moves) {
                    ASSERT_NE(state->getMove(pile, TriPeaksState::DISCARD), -1)
                        << "refused: " << pile << "\n"
                        << tripeaks_fixture::text(*state);
                    if (pile == TriPeaksState::STOCK) {
                        ASSERT_TRUE(state->turnStock());
                    } else {
                        state->playCard(pile);
                    }
                }
                EXPECT_TRUE(state->checkEndGame());
                EXPECT_TRUE(context.won);
                EXPECT_FALSE(context.lost);
            } else if (solved) {
                // Any line of play the rules allow ends in a loss.
                std::mt19937 pick(seed);
                for (;;) {
                    std::vector<int> legal;
                    for (int pile = 0; pile <= TriPeaksState::LAST_PLACE; ++pile) {
                        if (state->getMove(pile, TriPeaksState::DISCARD) != -1) {
                            legal.push_back(pile);
                        }
                    }
                    if (legal.empty()) {
                        break;
                    }
                    int pile = legal[pick() % legal.size()];
                    if (pile == TriPeaksState::STOCK) {
                        state->turnStock();
                    } else {
                        state->playCard(pile);
                    }
                }
                EXPECT_TRUE(state->checkEndGame());
                EXPECT_TRUE(context.lost);
            }
            state->release();
        }
    }
    // Both verdicts are met: some deals are won, some are not, and the budget decides most.
    EXPECT_GT(wins, 0);
    EXPECT_LT(wins, 50);
    EXPECT_GT(solvedDeals, 40);
}

// Positions the rules call lost, reached by random play, have no win from there on.
TEST(TriPeaksSolverTest, EveryPositionCalledLostIsLost) {
    FakeGameContext context;
    int lost = 0;
    for (int seed = 100; seed < 160; ++seed) {
        SCOPED_TRACE(seed);
        context.won = false;
        context.lost = false;
        std::mt19937 pick(seed);
        TriPeaksState* state = tripeaks_fixture::deal(seed);
        state->afterDeal();
        while (!state->checkEndGame()) {
            std::vector<int> legal;
            for (int pile = 0; pile <= TriPeaksState::LAST_PLACE; ++pile) {
                if (state->getMove(pile, TriPeaksState::DISCARD) != -1) {
                    legal.push_back(pile);
                }
            }
            ASSERT_FALSE(legal.empty()) << "undecided without a move";
            int pile = legal[pick() % legal.size()];
            if (pile == TriPeaksState::STOCK) {
                state->turnStock();
            } else {
                state->playCard(pile);
            }
        }
        if (context.lost) {
            ++lost;
            ReferenceSolver solver(boardOf(*state), true);
            std::vector<int> moves;
            bool solved = false;
            EXPECT_FALSE(solver.solve(&moves, &solved)) << tripeaks_fixture::text(*state);
            EXPECT_TRUE(solved);
        }
        state->release();
    }
    EXPECT_GT(lost, 0);
}

} // namespace
