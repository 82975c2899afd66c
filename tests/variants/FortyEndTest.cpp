// Forty Thieves' end test: won, lost, not yet; and every loss the rules declare checked by a
// search over the moves the rules allow, so that no loss is declared with progress left.
#include "game/variants/FortyState.h"

#include "tests/shell/FakeGameContext.h"
#include "tests/variants/FortyFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using forty_fixture::text;

// Notation for a won position: all 104 cards on piles 0..7, each running from ace to king. The
// suit repeats every four piles, so piles 0 and 4 are both clubs and piles 3 and 7 both diamonds.
std::string completeFoundations() {
    std::string out;
    const char* suits = "cshd";
    for (int pile = 0; pile < 8; ++pile) {
        out += std::to_string(pile) + ":";
        for (const char* rank = "A23456789TJQK"; *rank != 0; ++rank) {
            out += std::string(" ") + *rank + suits[pile % 4];
        }
        out += "\n";
    }
    return out;
}

// Each row sets up a position, a clock and the reshuffles left, then states the return value of
// the end test and which of won and lost it reports. Several rows differ from a lost position by
// one detail, such as a reshuffle left or 8c on the discard that fits the 9c on pile 8. In the
// twin rows 5h can pass between two sixes of hearts; only the first has an open 7h for the 6h this
// uncovers.
TEST(FortyEndTest, EndOfGameTable) {
    struct Case {
        const char* what;
        std::string position;
        int clock;
        int remainingReshuffles;
        bool over;
        bool won;
        bool lost;
    } cases[] = {
        {"all eight foundations complete", completeFoundations(), -1, 0, true, true, false},
        {"a card in the stock is a move", "8: 9c\n9: 3d\n18: -4h\n", -1, 0, false, false, false},
        {"no move and an empty stock",
         "8: 9c\n9: 3d\n10: 5h\n11: Ks\n12: Kd\n13: 2c\n14: Qh\n"
         "15: 4s\n16: 7d\n17: 8s\n19: 5c\n",
         -1, 0, true, false, true},
        {"no loss while reshuffles remain",
         "8: 9c\n9: 3d\n10: 5h\n11: Ks\n12: Kd\n13: 2c\n"
         "14: Qh\n15: 4s\n16: 7d\n17: 8s\n",
         -1, 1, false, false, false},
        {"a tableau top that goes up",
         "2: Ah\n8: 9c 2h\n9: 3d\n10: 5h\n11: Ks\n12: Kd\n13: 2c\n"
         "14: Qh\n15: 4s\n16: 7d\n17: 8s\n",
         -1, 0, false, false, false},
        {"the discard's top onto a tableau pile",
         "8: 9c\n9: 3d\n10: 5h\n11: Ks\n12: Kd\n13: 2c\n"
         "14: Qh\n15: 4s\n16: 7d\n17: 8s\n19: 4d 8c\n",
         -1, 0, false, false, false},
        {"an empty tableau pile with a card to uncover", "8: 9c 3h\n18:\n", -1, 0, false, false,
         false},
        {"the clock ran out with moves left", "8: 9c\n9: 8c\n18: -4h\n", 0, 0, true, false, true},
        // Swapping a card between its two natural successors uncovers the twin, which has a
        // place to go: the game goes on.
        {"twin successors with a place for the uncovered card",
         "8: Kc 6h 5h\n9: Qd 7h 6h\n10: 7h\n11: 2s\n12: 2s\n13: 2d\n14: 2d\n15: 3c\n16: 3c\n"
         "17: 9s\n",
         -1, 0, false, false, false},
        {"twin successors and nothing beyond",
         "8: Kc 6h 5h\n9: Qd 7h 6h\n10: Jc\n11: 2s\n12: 2s\n"
         "13: 2d\n14: 2d\n15: 3c\n16: 3c\n17: 9s\n",
         -1, 0, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeGameContext context;
        context.remainingReshuffles = c.remainingReshuffles;
        FortyState* state = forty_fixture::parse(c.position);
        state->m_clock = c.clock;
        // Cleared because the end test decides differently while a change is pending, as the next
        // test shows.
        state->m_changed = false;
        int wins = state->m_wins;
        EXPECT_EQ(state->checkEndGame(), c.over);
        EXPECT_EQ(context.won, c.won);
        EXPECT_EQ(context.lost, c.lost);
        // The win counter belongs to the state, so it must rise by one on a win and stay put on a
        // loss or an undecided position.
        EXPECT_EQ(state->m_wins, wins + (c.won ? 1 : 0));
        // A clock that ran out is reset by the end test to -1, the value the rows without a clock
        // start from.
        if (c.clock == 0) {
            EXPECT_EQ(state->m_clock, -1);
        }
        state->release();
    }
}

// While cards move, the end test returns false and posts a delayed message instead of deciding,
// even on a complete position.
TEST(FortyEndTest, WaitsForTheCardsAndDecidesOnlyOnce) {
    FakeGameContext context;
    // Stays set for the whole test, so the later success shows that a pending change overrides the
    // wait for moving cards.
    context.cardsMoving = true;
    FortyState* state = forty_fixture::parse(completeFoundations());
    state->m_changed = false;
    EXPECT_FALSE(state->checkEndGame());
    ASSERT_EQ(context.posted.size(), 1u);
    EXPECT_EQ(context.posted[0].name, "Delay check for engame again");
    EXPECT_EQ(context.posted[0].delay, 4);
    EXPECT_FALSE(context.won);
    // After an undo the change decides at once; a game won stays won and counted once.
    state->m_changed = true;
    EXPECT_TRUE(state->checkEndGame());
    EXPECT_TRUE(context.won);
    EXPECT_FALSE(state->checkEndGame());
    EXPECT_EQ(state->m_wins, 1);
    state->release();
}

// Every position reachable from a stock-less position by the moves the rules allow, searched
// up to a bound: the most foundation cards any of them holds, or -1 past the bound.
int mostFoundationCards(const FortyState& start, size_t bound) {
    // Positions are compared by their text without undo records, so the same piles reached by
    // different moves count once. Without this a card passing back and forth between two piles
    // would keep the search going until the bound.
    std::set<std::string> seen;
    // Holds references the search owns: each state taken from the list or left on it at the bound
    // is released once. Starting from a clone leaves the caller's state untouched. Taking from the
    // back makes the search depth first.
    std::vector<SolitaireState*> open{start.clone()};
    int best = 0;
    while (!open.empty()) {
        auto* state = static_cast<FortyState*>(open.back());
        open.pop_back();
        if (!seen.insert(text(*state)).second) {
            state->release();
            continue;
        }
        // The current state has already left the list, so it is released apart from the ones still
        // waiting.
        if (seen.size() > bound) {
            state->release();
            for (SolitaireState* left : open) {
                left->release();
            }
            return -1;
        }
        int onFoundations = 0;
        for (int pile = 0; pile <= FortyState::LAST_FOUNDATION; ++pile) {
            onFoundations += state->getPileSize(pile);
        }
        best = std::max(best, onFoundations);
        for (int from = FortyState::FIRST_TABLEAU; from <= FortyState::DISCARD; ++from) {
            for (int to = 0; to <= FortyState::LAST_TABLEAU; ++to) {
                // Pile 18, the stock, lies between the tableau and the discard, so the range over
                // the source piles has to skip it. Each legal move is played on a fresh clone,
                // because the same position must serve for the remaining pairs.
                if (from != FortyState::STOCK && state->canMove(from, to, 1)) {
                    auto* next = static_cast<FortyState*>(state->clone());
                    next->moveCards(from, to, 1);
                    open.push_back(next);
                }
            }
        }
        state->release();
    }
    return best;
}

// Plays 40 seeded games for each of three ids and, after each declared loss, searches what could
// still be reached. The random player uses the deal's seed too, so a failing game can be repeated
// from the id and seed in the trace.
TEST(FortyEndTest, EveryDeclaredLossLeavesNoProgressToMake) {
    int losses = 0;
    for (int id : {8, 49, 50}) {
        for (int seed = 1; seed <= 40; ++seed) {
            SCOPED_TRACE(testing::Message() << "id " << id << " seed " << seed);
            FakeGameContext context;
            context.currentId = id;
            FortyState* state = forty_fixture::deal(seed);
            util::Random random;
            random.setSeed(seed);
            // Greedy random play: a card up when one goes, else a random legal move, else the
            // stock, until the rules call the game over.
            for (int step = 0; step < 2000 && !context.lost && !context.won; ++step) {
                state->m_changed = false;
                bool moved = false;
                for (int from = FortyState::FIRST_TABLEAU; from <= FortyState::DISCARD && !moved;
                     ++from) {
                    for (int to = 0; to <= FortyState::LAST_FOUNDATION && !moved; ++to) {
                        // The call makes the move as well as testing it; a refusal returns false
                        // and leaves the position alone, and the first success ends both loops.
                        moved = from != FortyState::STOCK && state->moveCards(from, to, 1);
                    }
                }
                for (int attempt = 0; attempt < 30 && !moved; ++attempt) {
                    // Draws piles 8..18 and rejects 18, so in this phase just tableau tops are
                    // moved; the discard's top leaves by the foundation loop above.
                    int from = 8 + random.nextInt(11);
                    moved = from != FortyState::STOCK &&
                            state->moveCards(from, 8 + random.nextInt(9), 1);
                }
                if (!moved && !state->turnStock()) {
                    // With no move found and the stock empty, the end test gets a last say. The
                    // game stops here either way, and if no loss was declared it is not counted.
                    state->checkEndGame();
                    break;
                }
            }
            if (context.lost) {
                ++losses;
                // An empty stock is what the search relies on, since it never turns cards; a loss
                // declared with stock left also fails here.
                ASSERT_EQ(state->getPileSize(FortyState::STOCK), 0);
                int now = 0;
                for (int pile = 0; pile <= FortyState::LAST_FOUNDATION; ++pile) {
                    now += state->getPileSize(pile);
                }
                // The search includes the starting position, so its result is at least the present
                // count, and equality means no further card can reach a foundation. Passing the
                // bound gives -1, which never equals a count, so an unfinished search fails the
                // test too.
                int best = mostFoundationCards(*state, 20000);
                EXPECT_EQ(best, now) << "a loss with progress left\n" << text(*state);
            }
            state->release();
        }
    }
    // Guards against an empty success: if the play hardly ever lost, the check above would prove
    // little.
    EXPECT_GT(losses, 10) << "the play should run into losses to check";
}

} // namespace
