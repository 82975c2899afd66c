// SolitaireDeck: pinned deals, the cards each deck kind holds, Nestor's re-shuffle, replay,
// exhaustion and the aces-and-twos order.
#include "game/shell/SolitaireDeck.h"

#include "tests/shell/FakeGameContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

std::vector<int> workingOrder(const SolitaireDeck& deck) {
    std::vector<int> cards;
    for (int i = 0; i < deck.getCardCount(); ++i) {
        cards.push_back(deck.cardAt(i));
    }
    return cards;
}

std::vector<int> savedOrder(const SolitaireDeck& deck) {
    std::vector<int> cards;
    for (int i = 0; i < deck.getSavedCount(); ++i) {
        cards.push_back(deck.savedCardAt(i));
    }
    return cards;
}

// Expected orders come from a separate short program (Python, about 90 lines, written from the
// description of the generator and the shuffle alone and sharing no code with ours): the
// runtime generator seeding ISAAC with right rotations, draws from index 255 down, the bounded
// draw by arithmetic shift, mask and rejection, then 30000 swaps of two draws from 0..count-1,
// and for Nestor the column test over the first 42 (or 46) cards repeated until it passes. The
// same program reproduces the pinned draws of util::Random's own test.
TEST(SolitaireDeckTest, DealsArePinnedBySeed) {
    FakeGameContext context;
    struct Case {
        int seed;
        int decks;
        int gameId;
        int currentId;
        int suitMode;
        std::vector<int> expected;
    } cases[] = {
        {1, 1, 0, 0, 4, {13, 31, 1,  24, 43, 6,  7,  14, 21, 16, 38, 40, 42, 26, 28, 3,  36, 37,
                         17, 27, 25, 5,  50, 12, 22, 46, 0,  20, 2,  48, 49, 8,  34, 47, 39, 30,
                         23, 11, 33, 45, 10, 32, 9,  41, 44, 4,  18, 19, 29, 35, 51, 15}},
        {12345, 1, 7, 7, 4, {27, 51, 6,  46, 13, 40, 11, 31, 23, 28, 18, 12, 19, 29, 7,  10, 26, 36,
                             20, 32, 34, 44, 39, 4,  8,  5,  9,  14, 0,  41, 48, 30, 37, 16, 33, 35,
                             3,  42, 50, 17, 43, 38, 25, 45, 21, 47, 49, 24, 1,  22, 15, 2}},
        {-7, 1, 3, 3, 4, {42, 4,  22, 25, 30, 2,  41, 12, 3,  44, 32, 24, 46, 19, 11, 18, 5, 23,
                          43, 36, 50, 13, 37, 10, 49, 35, 47, 38, 28, 1,  27, 40, 6,  20, 7, 14,
                          33, 51, 48, 0,  34, 8,  9,  31, 16, 45, 29, 26, 39, 17, 21, 15}},
        // Seed 10 fails Nestor's column test on its first shuffle, and the 42-card and 46-card
        // tests part ways.
        {10, 1, 0, 0, 4, {30, 10, 34, 44, 11, 4,  38, 50, 20, 8,  39, 3,  31, 12, 21, 46, 0,  41,
                          47, 25, 1,  48, 18, 37, 42, 9,  40, 27, 2,  17, 23, 45, 16, 5,  51, 28,
                          15, 6,  22, 24, 14, 43, 35, 26, 32, 29, 36, 33, 49, 7,  19, 13}},
        {10, 1, 2, 2, 4, {32, 42, 14, 47, 11, 30, 19, 2,  21, 37, 4,  49, 7,  16, 34, 46, 36, 35,
                          20, 9,  25, 22, 33, 26, 13, 10, 40, 27, 0,  38, 1,  5,  17, 50, 29, 15,
                          39, 23, 3,  28, 6,  44, 45, 18, 48, 12, 31, 51, 24, 8,  41, 43}},
        {10, 1, 2, 22, 4, {48, 4,  17, 5,  21, 32, 2,  18, 12, 16, 11, 15, 26, 47, 45, 3,  24, 43,
                           7,  46, 22, 49, 13, 14, 50, 0,  19, 40, 30, 44, 23, 20, 34, 10, 6,  36,
                           38, 42, 27, 39, 28, 31, 33, 51, 25, 35, 37, 29, 1,  41, 9,  8}},
        {77, 2, 9, 52, 1, {9,  5,  0,  2,  0,  12, 9,  8,  7,  7,  0,  8,  10, 10, 2, 2,  6,  4,
                           11, 0,  8,  0,  5,  7,  2,  6,  11, 9,  8,  2,  11, 5,  1, 4,  5,  12,
                           10, 7,  7,  4,  4,  7,  6,  10, 3,  5,  7,  10, 8,  7,  6, 9,  12, 1,
                           3,  4,  12, 11, 10, 12, 8,  9,  6,  3,  1,  3,  9,  5,  4, 2,  3,  9,
                           5,  11, 9,  10, 0,  3,  12, 6,  2,  8,  3,  4,  0,  1,  3, 10, 11, 4,
                           1,  1,  5,  6,  12, 0,  6,  12, 2,  11, 11, 8,  1,  1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "seed " << c.seed << " game " << c.gameId << " current " << c.currentId);
        context.currentId = c.currentId;
        SolitaireDeck* deck = new SolitaireDeck(c.decks, c.gameId, c.suitMode, c.seed);
        EXPECT_EQ(deck->getSeed(), c.seed);
        EXPECT_EQ(deck->getPosition(), 0);
        EXPECT_EQ(workingOrder(*deck), c.expected);
        EXPECT_EQ(savedOrder(*deck), c.expected);
        deck->release();
    }
}

TEST(SolitaireDeckTest, EveryDealHoldsTheCardsOfItsDeckKind) {
    FakeGameContext context;
    struct Case {
        int decks;
        int suitMode;
        // How often each value occurs; values not listed never do.
        std::map<int, int> counts;
    } cases[] = {
        {1, 4, {}}, {2, 4, {}}, {3, 4, {}}, {1, 2, {}}, {2, 2, {}}, {2, 1, {}}, {3, 1, {}},
    };
    for (Case& c : cases) {
        for (int value = 0; value < 52; ++value) {
            bool inSuits = c.suitMode == 1   ? value < 13
                           : c.suitMode == 2 ? value < 13 || (value >= 26 && value < 39)
                                             : true;
            if (inSuits) {
                c.counts[value] = c.decks * 52 / (c.suitMode == 1 ? 13 : c.suitMode == 2 ? 26 : 52);
            }
        }
    }
    for (const Case& c : cases) {
        for (int seed : {3, 1000, -55}) {
            SCOPED_TRACE(testing::Message()
                         << c.decks << " decks, suit mode " << c.suitMode << ", seed " << seed);
            SolitaireDeck* deck = new SolitaireDeck(c.decks, 9, c.suitMode, seed);
            std::map<int, int> counts;
            for (int card : workingOrder(*deck)) {
                ++counts[card];
            }
            EXPECT_EQ(counts, c.counts);
            deck->release();
        }
    }
}

// Nestor's deal puts card k on column k % 6: 42 cards, or 46 in challenge 22, whose eight
// passes give columns 0-3 an eighth card. No column may get three cards of one rank. The deck is
// built for the base game, as the game builds it; the challenge is the canvas's current id.
class NestorDealTest : public testing::TestWithParam<int> {};

TEST_P(NestorDealTest, NoColumnGetsThreeOfARankOverTenThousandSeeds) {
    FakeGameContext context;
    context.currentId = GetParam();
    int dealt = GetParam() == 22 ? 46 : 42;
    int failures = 0;
    for (int seed = 0; seed < 10000; ++seed) {
        SolitaireDeck* deck = new SolitaireDeck(1, 2, 4, seed);
        int counts[6][13] = {};
        for (int k = 0; k < dealt; ++k) {
            if (++counts[k % 6][deck->cardAt(k) % 13] >= 3) {
                ++failures;
                break;
            }
        }
        deck->release();
    }
    EXPECT_EQ(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(CurrentId, NestorDealTest, testing::Values(2, 22));

TEST(SolitaireDeckTest, ResetDeckReplaysTheSavedOrder) {
    SolitaireDeck* deck = new SolitaireDeck(1, 0, 4, 99);
    std::vector<int> dealt;
    for (int i = 0; i < 52; ++i) {
        dealt.push_back(deck->nextCard());
    }
    EXPECT_EQ(dealt, savedOrder(*deck));
    deck->shuffle();
    EXPECT_NE(workingOrder(*deck), savedOrder(*deck));
    deck->resetDeck();
    EXPECT_EQ(deck->getPosition(), 0);
    std::vector<int> replayed;
    for (int i = 0; i < 52; ++i) {
        replayed.push_back(deck->nextCard());
    }
    EXPECT_EQ(replayed, dealt);
    deck->release();
}

TEST(SolitaireDeckTest, TheFiftyThirdCardComesFromANewShuffleAndKeepsTheSavedOrder) {
    SolitaireDeck* deck = new SolitaireDeck(1, 0, 4, 4242);
    std::vector<int> saved = savedOrder(*deck);
    for (int i = 0; i < 52; ++i) {
        deck->nextCard();
    }
    int card = deck->nextCard();
    EXPECT_EQ(deck->getPosition(), 1);
    EXPECT_EQ(card, deck->cardAt(0));
    EXPECT_NE(workingOrder(*deck), saved);
    EXPECT_EQ(savedOrder(*deck), saved);
    deck->release();
}

TEST(SolitaireDeckTest, StackAcesAndTwosPutsThemFirstInTheOrderMet) {
    for (int decks : {1, 2}) {
        SCOPED_TRACE(testing::Message() << decks << " decks");
        SolitaireDeck* deck = new SolitaireDeck(decks, 7, 4, 31 + decks);
        std::vector<int> before = workingOrder(*deck);
        std::vector<int> aces;
        std::vector<int> twos;
        std::vector<int> rest;
        for (int card : before) {
            (card % 13 == 0 ? aces : card % 13 == 1 ? twos : rest).push_back(card);
        }
        ASSERT_EQ(aces.size(), 4u * decks);
        deck->stackAcesAndTwos();
        std::vector<int> expected = aces;
        expected.insert(expected.end(), twos.begin(), twos.end());
        expected.insert(expected.end(), rest.begin(), rest.end());
        EXPECT_EQ(workingOrder(*deck), expected);
        deck->release();
    }
}

} // namespace
