// Nestor's deal, pairs, undo, face-down turning and end test over small positions and seeded
// deals, and a small reference solver written from the rules alone that the game's verdicts
// must agree with.
#include "game/variants/NestorState.h"

#include "tests/shell/FakeGameContext.h"
#include "tests/variants/NestorFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using nestor_fixture::text;

// Deals each game id from one seed, then checks the pile sizes, which cards show, and where cards
// of the saved deck order landed.
TEST(NestorStateTest, DealsColumnsInPassesThenTheReserve) {
    FakeGameContext context;
    struct Case {
        int currentId;
        std::vector<int> sizes; // piles 0 to 16
        bool faceDown;
    } cases[] = {
        {2, {7, 7, 7, 7, 7, 7, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0}, false},
        {20, {7, 7, 7, 7, 7, 7, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0}, false},
        {22, {8, 8, 8, 8, 7, 7, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}, false},
        {23, {7, 7, 7, 7, 7, 7, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currentId);
        context.currentId = c.currentId;
        NestorState* state = nestor_fixture::deal(c.currentId, 33);
        const SolitaireDeck* deck = state->m_deck;
        for (int pile = 0; pile < NestorState::PILE_COUNT; ++pile) {
            // Fatal, so that the card checks below never index a pile of an unexpected size.
            ASSERT_EQ(state->getPileSize(pile), c.sizes[pile]) << "pile " << pile;
            for (int i = 0; i < state->getPileSize(pile); ++i) {
                bool top = i == state->getPileSize(pile) - 1;
                int card = state->getCard(pile, i);
                // A shown value of -1 means face down. Only covered cards of the face-down game
                // give it; a reserve pile of one card is all top, so its card shows.
                EXPECT_EQ(state->getShownValue(pile, i), c.faceDown && !top ? -1 : card);
            }
        }
        // In passes: the second card of the deck is column 1's bottom card, the seventh the
        // second card of column 0; the reserve follows the columns.
        EXPECT_EQ(state->getCard(1, 0), deck->savedCardAt(1));
        EXPECT_EQ(state->getCard(0, 1), deck->savedCardAt(6));
        // This is the deck index of the first reserve card: six columns of 7 use 42 cards, while
        // id 22 has four of 8 and two of 7, 32 + 14 = 46.
        int columnCards = c.currentId == 22 ? 46 : 42;
        EXPECT_EQ(state->getCard(6, 0), deck->savedCardAt(columnCards));
        // No column holds three of a rank: the deck is shuffled until the deal has none.
        for (int pile = 0; pile <= 5; ++pile) {
            std::map<int, int> ranks;
            for (int i = 0; i < state->getPileSize(pile); ++i) {
                // Card numbers modulo 13 give the rank. The count is raised before it is compared,
                // so a third card of a rank reads 3 and fails.
                EXPECT_LT(++ranks[state->getCard(pile, i) % 13], 3) << "column " << pile;
            }
        }
        EXPECT_TRUE(state->isWhole());
        EXPECT_EQ(state->getUndoCount(), 0);
        state->release();
    }
}

// Puts each position through the whole chain: getMove in both orders, isPairAvailable, removePair,
// and for a legal pair undoPair back to the starting text.
TEST(NestorStateTest, TwoTopsOfOneRankPairAndNothingElseDoes) {
    FakeGameContext context;
    struct Case {
        const char* position;
        int first;
        int second;
        bool legal;
    } cases[] = {
        {"0: 3c 7d\n1: 7h\n", 0, 1, true},
        {"0: 3c 7d\n1: 8h\n", 0, 1, false},
        {"0: 7d 3c\n1: 7h\n", 0, 1, false}, // the seven lies under the three
        {"0: 7d\n6: 7s\n", 0, 6, true},      // a reserve card pairs with a column
        {"9: Kd\n15: Ks\n", 9, 15, true},
        {"0: 7d\n16: 7s\n", 0, 16, false}, // the discard pile takes no part
        {"0: -7c 7d\n1: -7h\n", 0, 1, false}, // nor does a face-down top
        {"0: 7d 7c\n", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        NestorState* state = nestor_fixture::parse(c.position);
        EXPECT_EQ(state->getMove(c.first, c.second) == NestorState::PAIR, c.legal);
        EXPECT_EQ(state->getMove(c.second, c.first), state->getMove(c.first, c.second));
        // No case has more than two piles with cards, so whether any pair exists is the same
        // question as whether this one is legal.
        EXPECT_EQ(state->isPairAvailable(), c.legal);
        std::string before = text(*state);
        int discard = state->getPileSize(NestorState::DISCARD);
        ASSERT_EQ(state->removePair(c.first, c.second), c.legal);
        if (!c.legal) {
            // A refused pair must leave the position exactly as it was.
            EXPECT_EQ(text(*state), before);
        } else {
            EXPECT_EQ(state->getPileSize(NestorState::DISCARD), discard + 2);
            // One pair makes two undo records, one for each card, in the order the piles were
            // passed. Pairing piles 0 and 6 records 0 first, then 6.
            ASSERT_EQ(state->getUndoCount(), 2);
            EXPECT_EQ(state->getUndo(0)->m_from, c.first);
            EXPECT_EQ(state->getUndo(1)->m_from, c.second);
            // One undo takes back the whole pair.
            ASSERT_TRUE(state->undoPair());
            EXPECT_EQ(text(*state), before);
            EXPECT_EQ(state->getUndoCount(), 0);
        }
        state->release();
    }
}

// A minus in the notation marks a face-down card. Once the sevens go, 9c and 2h become tops and
// must show, while 5c, still covered by 9c, stays at -1.
TEST(NestorStateTest, TheFaceDownChallengeTurnsUncoveredCardsAndUndoHidesThemAgain) {
    FakeGameContext context;
    context.currentId = 23;
    NestorState* state = nestor_fixture::parse("0: -5c -9c 7d\n1: -2h 7h\n6: 4s\n");
    std::string before = text(*state);
    // The piles are passed higher number first, so the turning has to work on both whichever comes
    // first.
    ASSERT_TRUE(state->removePair(1, 0));
    EXPECT_EQ(state->getShownValue(0, 1), state->getCard(0, 1));
    EXPECT_EQ(state->getShownValue(0, 0), -1);
    EXPECT_EQ(state->getShownValue(1, 0), state->getCard(1, 0));
    ASSERT_TRUE(state->undoPair());
    EXPECT_EQ(text(*state), before);
    state->release();
}

TEST(NestorStateTest, TheEndTestTellsWonLostAndNotYet) {
    FakeGameContext context;
    std::string allDiscarded = "16:";
    for (int card = 0; card < 52; ++card) {
        allDiscarded += " " + PositionText::cardName(card);
    }
    allDiscarded += "\n";
    struct Case {
        const char* name;
        std::string position;
        // In these cases -1 leaves the verdict to the cards, while 0 loses the game even with a
        // pair still on the table.
        int clock;
        bool over;
        bool won;
        bool lost;
    } cases[] = {
        {"all 52 discarded", allDiscarded, -1, true, true, false},
        {"a pair left", "0: 7d\n1: 7h\n", -1, false, false, false},
        {"no pair left", "0: 7d\n1: 8h\n", -1, true, false, true},
        {"the clock has run out", "0: 7d\n1: 7h\n", 0, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One context serves all cases, so a verdict left from the case before would spoil this
        // one.
        context.won = false;
        context.lost = false;
        NestorState* state = nestor_fixture::parse(c.position);
        state->setClock(c.clock);
        EXPECT_EQ(state->checkEndGame(), c.over);
        EXPECT_EQ(context.won, c.won);
        EXPECT_EQ(context.lost, c.lost);
        EXPECT_EQ(state->m_wins, c.won ? 1 : 0);
        // A won game is reported and counted once: a second test of the same position returns
        // false and leaves m_wins at 1.
        if (c.won) {
            EXPECT_FALSE(state->checkEndGame());
            EXPECT_EQ(state->m_wins, 1);
        }
        state->release();
    }
    // Cards in flight hold the test off; it looks again four frames later.
    NestorState* state = nestor_fixture::parse("0: 7d\n1: 8h\n");
    context.lost = false;
    // The position is the one that counted as lost above, so only the moving cards can change the
    // answer.
    context.cardsMoving = true;
    // Drops whatever the earlier cases posted, so that the size check counts this call alone.
    context.posted.clear();
    EXPECT_FALSE(state->checkEndGame());
    ASSERT_EQ(context.posted.size(), 1u);
    EXPECT_EQ(context.posted[0].name, "Delay check for engame again");
    EXPECT_EQ(context.posted[0].delay, 4);
    state->release();
}

TEST(NestorStateTest, APositionIsWholeOnlyWithEachCardOnceAndPairedUndoRecords) {
    FakeGameContext context;
    context.currentId = 2;
    NestorState* state = nestor_fixture::deal(2, 4);
    EXPECT_TRUE(state->isWhole());
    // No card moves here, so the lone record is all that can make the position fail. removePair
    // writes two records for a pair.
    state->recordMove(0, NestorState::DISCARD, 1, true); // half a pair
    EXPECT_FALSE(state->isWhole());
    state->release();
    state = nestor_fixture::parse("6: 7d 8d\n");
    EXPECT_FALSE(state->isWhole()); // a reserve place holds one card
    state->release();
}

// The reference: piles as card lists, a pair is two tops of one rank on piles 0 to 15; memoised
// on the pile heights. Shares nothing with the game's code.
class ReferenceNestor {
public:
    // Expects 16 piles, each listed bottom card first, because pairs indexes 0 to 15 and takes the
    // last card below the height as the top.
    explicit ReferenceNestor(std::vector<std::vector<int>> piles) : m_piles(std::move(piles)) {}

    // Returns whether the deal can be cleared and hands back the winning pairs in playing order.
    // If it cannot, the line comes back empty, since search takes off each pair it gives up.
    // Clearing both members first lets solve be called again.
    bool solve(std::vector<std::pair<int, int>>* line) {
        std::vector<int> heights;
        for (const auto& pile : m_piles) {
            heights.push_back(int(pile.size()));
        }
        m_line.clear();
        m_dead.clear();
        bool won = search(heights);
        *line = m_line;
        return won;
    }

    // Works from heights alone, so the same function serves the search and the random play, which
    // passes in the game's own pile sizes. Starting b above a lists each pair once, lower pile
    // first.
    std::vector<std::pair<int, int>> pairs(const std::vector<int>& heights) const {
        std::vector<std::pair<int, int>> out;
        for (int a = 0; a < 16; ++a) {
            for (int b = a + 1; b < 16; ++b) {
                if (heights[a] > 0 && heights[b] > 0 &&
                    m_piles[a][heights[a] - 1] % 13 == m_piles[b][heights[b] - 1] % 13) {
                    out.push_back({a, b});
                }
            }
        }
        return out;
    }

private:
    // Depth-first search with backtracking. It changes heights in place: a failed call puts them
    // back as they were, while a successful one leaves them all at zero and the winning pairs in
    // m_line.
    bool search(std::vector<int>& heights) {
        bool empty = true;
        for (int h : heights) {
            empty = empty && h == 0;
        }
        if (empty) {
            return true;
        }
        // Cards leave only from the tops, so the heights say exactly which cards remain, whatever
        // the order of play. Taking piles 0 and 1 and then 2 and 3 leads to the same key as the
        // other way round, and that position is searched once.
        if (m_dead.count(heights)) {
            return false;
        }
        // The list is made once, before the loop changes heights, so the steps inside do not
        // disturb it.
        for (const auto& pair : pairs(heights)) {
            --heights[pair.first];
            --heights[pair.second];
            m_line.push_back(pair);
            if (search(heights)) {
                return true;
            }
            // Undoes the step in full, so that the next pair starts from the same position and the
            // key stored after the loop is the one this call began with.
            m_line.pop_back();
            ++heights[pair.first];
            ++heights[pair.second];
        }
        m_dead.insert({heights, true});
        return false;
    }

    // The piles as dealt; the search never changes them, only the heights that say how much of
    // each is left.
    std::vector<std::vector<int>> m_piles;
    std::vector<std::pair<int, int>> m_line;
    // Heights from which no win was found. Only the presence of a key is read, not its value.
    std::map<std::vector<int>, bool> m_dead;
};

// Copies piles 0 to 15 and leaves the discard pile out. It reads getCard rather than
// getShownValue, so face-down cards enter with their real ranks and the verdict is about the true
// deal.
ReferenceNestor referenceOf(const NestorState& state) {
    std::vector<std::vector<int>> piles(16);
    for (int pile = 0; pile < 16; ++pile) {
        for (int i = 0; i < state.getPileSize(pile); ++i) {
            piles[pile].push_back(state.getCard(pile, i));
        }
    }
    return ReferenceNestor(piles);
}

// Plays 25 seeds for each of three ids, 75 deals. Where the reference finds a win, its line is
// played through the game and must end won; where it finds none, random play must end lost.
TEST(NestorStateTest, TheGameAgreesWithTheReferenceSolver) {
    FakeGameContext context;
    int won = 0;
    int lost = 0;
    for (int id : {2, 22, 23}) {
        context.currentId = id;
        for (int seed = 1; seed <= 25; ++seed) {
            SCOPED_TRACE(testing::Message() << "id " << id << " seed " << seed);
            context.won = false;
            context.lost = false;
            NestorState* state = nestor_fixture::deal(id, seed);
            ReferenceNestor reference = referenceOf(*state);
            std::vector<std::pair<int, int>> line;
            if (reference.solve(&line)) {
                ++won;
                for (const auto& pair : line) {
                    // The piles go in reversed here, while the random play below passes them in
                    // order, so both orders are used over full games.
                    ASSERT_TRUE(state->removePair(pair.second, pair.first)) << text(*state);
                    state->checkEndGame();
                    // A loss declared partway along a winning line would mean that the end test
                    // missed a pair.
                    ASSERT_FALSE(context.lost) << text(*state);
                }
                EXPECT_TRUE(context.won);
                EXPECT_EQ(state->getPileSize(NestorState::DISCARD), 52);
            } else {
                // Random play through the game must end lost, its pairs the reference's.
                std::mt19937 random(seed);
                // 52 cards make at most 26 pairs, so 30 steps are more than a game can use, and
                // the loop ends by running out of pairs.
                for (int step = 0; step < 30 && !context.lost; ++step) {
                    std::vector<int> heights;
                    for (int pile = 0; pile < 16; ++pile) {
                        heights.push_back(state->getPileSize(pile));
                    }
                    auto pairs = reference.pairs(heights);
                    // Compares the game's answer with the reference at each position on the way,
                    // not just at the end.
                    ASSERT_EQ(state->isPairAvailable(), !pairs.empty());
                    if (pairs.empty()) {
                        // This call is what sets context.lost, which is checked after the loop.
                        EXPECT_TRUE(state->checkEndGame());
                        break;
                    }
                    auto pair = pairs[random() % pairs.size()];
                    ASSERT_TRUE(state->removePair(pair.first, pair.second));
                }
                EXPECT_TRUE(context.lost);
                EXPECT_FALSE(context.won);
                ++lost;
            }
            state->release();
        }
    }
    // Each branch must have run at least once, or half of the comparison would pass without
    // testing anything.
    EXPECT_GT(won, 0);
    EXPECT_GT(lost, 0);
}

} // namespace
