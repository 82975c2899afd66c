// Freecell's rules against the reference solver: solutions of seeded deals replay to a win in
// every rule set, and no position our end test calls lost has a solution.
#include "game/variants/FreecellState.h"

#include "tests/shell/FakeGameContext.h"
#include "tests/support/TempFolder.h"
#include "tests/variants/FreecellFixture.h"
#include "tests/variants/FreecellSolver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

using freecell_fixture::text;

// True tells the caller to skip, and each test has to do that itself, because GTEST_SKIP only
// returns from the function it stands in. With CI set to "true" a missing solver is also recorded
// as a failure, so the run cannot pass on skips alone.
bool solverMissing() {
    if (freecell_solver::available()) {
        return false;
    }
    // CI installs the test-only packages; only a local tree may lack the solver.
    const char* ci = std::getenv("CI");
    // The null check comes first, since building a std::string from a null pointer is undefined.
    EXPECT_FALSE(ci != nullptr && std::string(ci) == "true") << "fc-solve is not installed";
    return true;
}

TEST(FreecellSolverTest, SolutionsOfSeededDealsReplayToAWin) {
    if (solverMissing()) {
        GTEST_SKIP() << "fc-solve is not installed";
    }
    test_support::TempFolder folder("freecell-solver");
    FakeGameContext context;
    int solvedDeals = 0;
    for (int id : {7, 42, 43, 45}) {
        context.currentId = id;
        for (int seed = 1; seed <= 8; ++seed) {
            SCOPED_TRACE(testing::Message() << "id " << id << " seed " << seed);
            // One context serves all 32 deals, so both flags are cleared for each. Otherwise a win
            // from an earlier deal would satisfy the check on context.won below.
            context.won = false;
            context.lost = false;
            FreecellState* state = freecell_fixture::deal(seed * 7919);
            freecell_solver::Answer answer =
                freecell_solver::solve(*state, id, folder.file("board.txt"));
            ASSERT_TRUE(answer.ran) << answer.output;
            // An unsolved deal is no failure here; it only leaves the count lower for the minimum
            // checked at the end.
            if (answer.solved) {
                ++solvedDeals;
                std::string failure;
                // The replay plays on the state itself, so the two checks after it read the
                // position that the solution ends in.
                EXPECT_TRUE(freecell_solver::replay(*state, answer.moves, &failure)) << failure;
                EXPECT_TRUE(state->isWon()) << text(*state);
                EXPECT_TRUE(context.won);
            }
            state->release();
        }
    }
    // Most deals are solvable: a solver that never solves would prove nothing.
    EXPECT_GE(solvedDeals, 24);
    std::printf("%d of 32 deals solved and replayed\n", solvedDeals);
}

TEST(FreecellSolverTest, PositionsCalledLostHaveNoSolution) {
    if (solverMissing()) {
        GTEST_SKIP() << "fc-solve is not installed";
    }
    test_support::TempFolder folder("freecell-solver");
    FakeGameContext context;
    int lostPositions = 0;
    int confirmed = 0;
    for (int id : {7, 42, 45}) {
        context.currentId = id;
        // The count runs on across the ids and caps the solver calls at 60. Id 7 adds at most 40,
        // one for each seed, so id 42 plays at least 20 seeds.
        for (int seed = 1; seed <= 40 && lostPositions < 60; ++seed) {
            context.won = false;
            context.lost = false;
            FreecellState* state = freecell_fixture::deal(seed);
            // Seeded like the deal, so a failing id and seed play the same game again.
            std::mt19937 random(seed);
            // Random moves can shuffle cards back and forth without end, so a game that is neither
            // won nor lost is dropped after 400 steps.
            for (int step = 0; step < 400 && !context.lost && !context.won; ++step) {
                std::vector<freecell_solver::Move> moves;
                for (int from = 0; from < FreecellState::PILE_COUNT; ++from) {
                    for (int to = 0; to < FreecellState::PILE_COUNT; ++to) {
                        // Thirteen is the longest possible run, king down to ace.
                        for (int n = 1; n <= 13; ++n) {
                            if (state->canMove(from, to, n)) {
                                moves.push_back({from, to, n});
                            }
                        }
                    }
                }
                if (moves.empty()) {
                    break;
                }
                // Up when possible; the cells fill often, so that games run out of moves.
                std::vector<freecell_solver::Move> preferred;
                for (const freecell_solver::Move& move : moves) {
                    if (state->isFoundation(move.to)) {
                        // A foundation move throws out the cell moves gathered so far and ends the
                        // scan, so preferred then holds just this one.
                        preferred.assign(1, move);
                        break;
                    }
                    // A move from cell to cell is left out because it fills no further cell.
                    if (state->isFreeCell(move.to) && !state->isFreeCell(move.from)) {
                        preferred.push_back(move);
                    }
                }
                // A foundation move is taken whenever there is one. Cell moves are taken on about
                // half of the draws, and otherwise any legal move may come up. The pool cannot be
                // empty, since an empty move list has already ended the loop.
                const std::vector<freecell_solver::Move>& pool =
                    !preferred.empty() && (state->isFoundation(preferred[0].to) || random() % 2)
                        ? preferred
                        : moves;
                freecell_solver::Move move = pool[random() % pool.size()];
                state->moveCards(move.from, move.to, move.count);
            }
            if (context.lost) {
                ++lostPositions;
                SCOPED_TRACE(testing::Message() << "id " << id << " seed " << seed << "\n"
                                                << freecell_solver::board(*state));
                freecell_solver::Answer answer =
                    freecell_solver::solve(*state, id, folder.file("lost.txt"));
                ASSERT_TRUE(answer.ran) << answer.output;
                // Atomic solutions replay under our rules, so any solution at all proves the
                // verdict wrong; the replay shows where.
                if (answer.solved) {
                    // The replay runs on a clone, so the lost position itself stays as the solver
                    // saw it.
                    FreecellState* copy = static_cast<FreecellState*>(state->clone());
                    std::string failure;
                    context.lost = false;
                    bool replayed = freecell_solver::replay(*copy, answer.moves, &failure);
                    ADD_FAILURE() << "a position called lost is solvable; replayed "
                                  << (replayed && copy->isWon() ? "to a win" : failure);
                    copy->release();
                } else if (answer.exhausted) {
                    // Only a search that ran to its end confirms the verdict. An answer neither
                    // solved nor exhausted leaves the position counted as lost but unconfirmed.
                    ++confirmed;
                }
            }
            state->release();
        }
    }
    EXPECT_GE(lostPositions, 10);
    std::printf("%d positions called lost, %d of them confirmed unsolvable\n", lostPositions,
                confirmed);
}

} // namespace
