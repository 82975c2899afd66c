// A small reference solver for Pyramid, written from the rules alone (the pyramid's rows, the
// three discard piles, pairs adding up to 13 and lone Kings) and sharing no code with the game.
// Seeded deals are checked against it: the moves the game offers are exactly the reference's at
// every step of random play, and every solution it finds replays through the game to a win.
#include "game/variants/PyramidState.h"

#include "tests/shell/FakeGameContext.h"
#include "tests/variants/PyramidFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// A move in the game's pile numbers: a turn of the stock, a King (b == a) or a pair.
struct Move {
    // When this is set, a and b are both -1 and mean nothing.
    bool turn;
    int a;
    int b;
};

// A position is three numbers: a bit for each place taken, a bit for each stock card taken, and
// the count of stock turns. Bit p of the places is pile p + 4. The discard piles are not stored;
// their cards follow from the turns made and the stock bits, so a move changes nothing but these
// numbers.
class ReferencePyramid {
public:
    // The deal as the game dealt it: 28 places, then the stock bottom first.
    ReferencePyramid(const std::vector<int>& places, const std::vector<int>& stock, bool upsideDown)
        : m_places(places), m_stock(stock), m_upsideDown(upsideDown) {
        // Places are numbered row by row, and both shapes come to 28: rows of 1 to 7 cards, or of
        // 7 down to 1. In the normal pyramid place 4 gets row 2, position 1, and that row starts
        // at place 3.
        int place = 0;
        for (int row = 0; row < 7; ++row) {
            int length = upsideDown ? 7 - row : row + 1;
            for (int k = 0; k < length; ++k) {
                m_row[place] = row;
                m_pos[place] = k;
                m_rowStart[row] = place - k;
                ++place;
            }
        }
    }

    // The search from the deal; true with a solution when one is found within the budget.
    bool solve(std::vector<Move>* solution, long budget) {
        // Everything left from an earlier search is dropped, so solve can be called again on the
        // same object.
        m_budget = budget;
        m_seen.clear();
        m_line.clear();
        bool found = search(0, 0, 0);
        if (found) {
            *solution = m_line;
        }
        return found;
    }

    // After a failed solve this tells the two reasons apart: true means the search was cut short,
    // false that every reachable position was tried without a win.
    bool exhausted() const { return m_budget < 0; }

    // The moves open in a position, in the game's pile numbers (pairs once, lower pile first).
    std::set<std::pair<int, int>> moves(uint32_t placesGone, uint32_t stockGone, int turns) const {
        std::vector<std::pair<int, int>> tops; // (pile, card)
        for (int p = 0; p < 28; ++p) {
            if (!(placesGone >> p & 1) && isFree(p, placesGone)) {
                tops.push_back({4 + p, m_places[p]});
            }
        }
        for (int d = 0; d < 3; ++d) {
            // Later turns lie on top of earlier ones, so the last card still present overwrites
            // the others and ends up as the pile's top.
            int card = -1;
            for (int t = 0; t < turns; ++t) {
                int s = stockIndex(t, d);
                if (s >= 0 && !(stockGone >> s & 1)) {
                    card = m_stock[s];
                }
            }
            if (card >= 0) {
                tops.push_back({1 + d, card});
            }
        }
        std::set<std::pair<int, int>> out;
        for (size_t i = 0; i < tops.size(); ++i) {
            // A card's remainder by 13 is its rank less one, so 12 is a King. Kings cannot slip
            // into the pair test below, because 13 plus any other rank is already too much; a
            // Queen and an Ace give 11 + 1 + 0 + 1 = 13.
            if (tops[i].second % 13 == 12) {
                out.insert({tops[i].first, tops[i].first});
            }
            for (size_t j = i + 1; j < tops.size(); ++j) {
                if (tops[i].second % 13 + 1 + tops[j].second % 13 + 1 == 13) {
                    // The tops list has the places before the discard piles, so its order is not
                    // the order of pile numbers, and the pair has to be sorted here.
                    out.insert({std::min(tops[i].first, tops[j].first),
                                std::max(tops[i].first, tops[j].first)});
                }
            }
        }
        return out;
    }

private:
    // The stock card turn t puts on discard pile d: the top first, onto pile 1.
    int stockIndex(int turn, int d) const {
        // The stock is held bottom first. With 24 cards, turn 0 deals indices 23, 22 and 21, and
        // turn 7 deals 2, 1 and 0. Past the end the result is negative, which callers must check
        // before shifting by it.
        int s = int(m_stock.size()) - 1 - 3 * turn - d;
        return s;
    }

    // Returns -1 for a position outside the pyramid, so cards at a row's end and in the last row
    // simply have fewer covers.
    int placeAt(int row, int k) const {
        int length = m_upsideDown ? 7 - row : row + 1;
        return row < 7 && k >= 0 && k < length ? m_rowStart[row] + k : -1;
    }

    bool isFree(int p, uint32_t gone) const {
        // In the normal pyramid place 0 lies under places 1 and 2. Upside down it lies under place
        // 7 alone, since position -1 does not exist. Whether p itself is still there is not looked
        // at; moves checks that first.
        int row = m_row[p];
        int k = m_pos[p];
        // The next row lies over this one: in the pyramid its cards k and k + 1, upside down
        // its cards k - 1 and k.
        int over[2] = {placeAt(row + 1, m_upsideDown ? k - 1 : k),
                       placeAt(row + 1, m_upsideDown ? k : k + 1)};
        for (int q : over) {
            if (q >= 0 && !(gone >> q & 1)) {
                return false;
            }
        }
        return true;
    }

    // The discard pile's card that a move takes, as a stock index.
    int discardTop(int d, uint32_t stockGone, int turns) const {
        int top = -1;
        for (int t = 0; t < turns; ++t) {
            int s = stockIndex(t, d);
            if (s >= 0 && !(stockGone >> s & 1)) {
                top = s;
            }
        }
        return top;
    }

    // The pile must be one that moves has just offered: an empty discard pile would give a top of
    // -1, which is no valid shift. The two cards of a pair can be taken one after the other,
    // because taking one never changes the top of another discard pile.
    void take(int pile, uint32_t& placesGone, uint32_t& stockGone, int turns) const {
        if (pile >= 4) {
            placesGone |= 1u << (pile - 4);
        } else {
            stockGone |= 1u << discardTop(pile - 1, stockGone, turns);
        }
    }

    bool search(uint32_t placesGone, uint32_t stockGone, int turns) {
        // The win is tested before the budget is charged, so reaching it costs nothing. The stock
        // must be gone as well as the pyramid, which also covers whatever lies on the discard
        // piles.
        if (placesGone == (1u << 28) - 1 && stockGone == (1u << m_stock.size()) - 1) {
            return true;
        }
        if (--m_budget < 0) {
            return false;
        }
        // The fields must not overlap: 28 bits of places, 24 bits of stock from bit 28, and the
        // turns from bit 52. A stock of more than 24 cards would run into the turns.
        uint64_t key = uint64_t(placesGone) | uint64_t(stockGone) << 28 | uint64_t(turns) << 52;
        // Each step takes cards or turns the stock, so no line of play returns to its own
        // position. One met again has therefore been searched already without success.
        if (!m_seen.insert(key).second) {
            return false;
        }
        for (const auto& move : moves(placesGone, stockGone, turns)) {
            // The masks are copied for each move, so backing out only has to shorten the line.
            uint32_t places = placesGone;
            uint32_t stock = stockGone;
            take(move.first, places, stock, turns);
            if (move.second != move.first) {
                take(move.second, places, stock, turns);
            }
            // The line always matches the path of the recursion. On success it is left as it
            // stands, and solve copies it out.
            m_line.push_back({false, move.first, move.second});
            if (search(places, stock, turns)) {
                return true;
            }
            m_line.pop_back();
        }
        // For 24 cards this allows turns 0 to 7, eight in all. Turning comes after the removals,
        // so a solution takes cards early where it can.
        if (3 * turns < int(m_stock.size())) {
            m_line.push_back({true, -1, -1});
            if (search(placesGone, stockGone, turns + 1)) {
                return true;
            }
            m_line.pop_back();
        }
        return false;
    }

    std::vector<int> m_places;
    std::vector<int> m_stock;
    bool m_upsideDown;
    int m_row[28];
    int m_pos[28];
    int m_rowStart[7];
    long m_budget = 0;
    std::unordered_set<uint64_t> m_seen;
    std::vector<Move> m_line;
};

// Only valid straight after the deal, while every place has its card and the stock is full. It
// reads getCard and not the shown value, which is -1 for a face-down card.
ReferencePyramid referenceOf(const PyramidState& state, bool upsideDown) {
    std::vector<int> places;
    for (int pile = 4; pile <= 31; ++pile) {
        places.push_back(state.getCard(pile, 0));
    }
    std::vector<int> stock;
    for (int i = 0; i < state.getPileSize(0); ++i) {
        stock.push_back(state.getCard(0, i));
    }
    return ReferencePyramid(places, stock, upsideDown);
}

std::set<std::pair<int, int>> gameMoves(const PyramidState& state) {
    std::set<std::pair<int, int>> out;
    // Starting b at a gives a King as (a, a) and each pair once with the lower pile first, the
    // form the reference uses.
    for (int a = 0; a < 32; ++a) {
        for (int b = a; b < 32; ++b) {
            if (state.getMove(a, b) == PyramidState::MOVE) {
                out.insert({a, b});
            }
        }
    }
    return out;
}

// Ids 3 and 27 share the normal shape. In 27 the upper places start face down, so agreement there
// also needs each place to turn up as soon as its covers are gone.
TEST(PyramidSolverTest, TheGameOffersExactlyTheReferenceMovesThroughRandomPlay) {
    FakeGameContext context;
    for (int id : {3, 26, 27}) {
        context.currentId = id;
        for (int seed = 1; seed <= 20; ++seed) {
            SCOPED_TRACE(testing::Message() << "id " << id << " seed " << seed);
            PyramidState* state = pyramid_fixture::deal(seed);
            ReferencePyramid reference = referenceOf(*state, id == 26);
            std::mt19937 random(seed);
            uint32_t placesGone = 0;
            uint32_t stockGone = 0;
            int turns = 0;
            // The stock is copied before the first turn, because its indices are the bit numbers
            // in stockGone and the game's own pile shrinks.
            std::vector<int> stock;
            for (int i = 0; i < state->getPileSize(0); ++i) {
                stock.push_back(state->getCard(0, i));
            }
            for (int step = 0; step < 60; ++step) {
                std::set<std::pair<int, int>> expected = reference.moves(placesGone, stockGone, turns);
                ASSERT_EQ(gameMoves(*state), expected) << pyramid_fixture::text(*state);
                ASSERT_EQ(state->isMoveAvailable(), !expected.empty());
                // About one step in four turns the stock even though a move is open, so that cards
                // pile up on the discards. If the stock is already empty, that choice ends the
                // game for this seed.
                if (expected.empty() || random() % 4 == 0) {
                    if (!state->turnStock()) {
                        break;
                    }
                    ++turns;
                    continue;
                }
                auto move = expected.begin();
                std::advance(move, random() % expected.size());
                // The reference's masks are brought up to date before the game moves, while
                // getVisibleTop still shows the card about to go. Searching the stock by value is
                // enough, since each card occurs once in the deck.
                for (int pile : {move->first, move->second}) {
                    if (pile >= 4) {
                        placesGone |= 1u << (pile - 4);
                    } else {
                        int card = state->getVisibleTop(pile);
                        for (size_t s = 0; s < stock.size(); ++s) {
                            if (stock[s] == card) {
                                stockGone |= 1u << s;
                            }
                        }
                    }
                    if (move->first == move->second) {
                        break;
                    }
                }
                if (move->first == move->second) {
                    ASSERT_TRUE(state->removeKing(move->first));
                } else {
                    // Either order of the two piles has to be accepted.
                    ASSERT_TRUE(random() % 2 ? state->removePair(move->first, move->second)
                                             : state->removePair(move->second, move->first));
                }
                ASSERT_TRUE(state->isWhole());
            }
            state->release();
        }
    }
}

TEST(PyramidSolverTest, EveryReferenceSolutionReplaysToAWin) {
    FakeGameContext context;
    int solved = 0;
    for (int id : {3, 26}) {
        context.currentId = id;
        for (int seed = 1; seed <= 40; ++seed) {
            SCOPED_TRACE(testing::Message() << "id " << id << " seed " << seed);
            // One context serves all deals, so a win or loss left from the last one must be
            // cleared.
            context.won = false;
            context.lost = false;
            PyramidState* state = pyramid_fixture::deal(seed);
            ReferencePyramid reference = referenceOf(*state, id == 26);
            std::vector<Move> solution;
            // A deal with no solution, or none within the budget, is passed over; the count after
            // the loops makes sure that not all of them were.
            if (!reference.solve(&solution, 400000)) {
                state->release();
                continue;
            }
            ++solved;
            for (const Move& move : solution) {
                bool done = move.turn       ? state->turnStock()
                            : move.a == move.b ? state->removeKing(move.a)
                                               : state->removePair(move.a, move.b);
                ASSERT_TRUE(done) << pyramid_fixture::text(*state);
                EXPECT_FALSE(context.lost);
                // The end test runs after every move, as an early verdict of lost would show up at
                // the next step. The last call is the one that has to report the win.
                state->checkEndGame();
            }
            EXPECT_TRUE(state->isCleared());
            EXPECT_TRUE(context.won);
            state->release();
        }
    }
    EXPECT_GT(solved, 0);
}

} // namespace
