// La Belle Lucie's rules over small positions and seeded deals: the deal and its challenge form,
// the move table, moves and undo, the redeal, the end test and the saved game.
#include "game/variants/LaBelleLucieState.h"

#include "game/shell/SavedGameRecord.h"
#include "tests/shell/FakeGameContext.h"
#include "tests/variants/LaBelleLucieFixture.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using lbl_fixture::text;
// Drives a LaBelleLucieState directly, with no table or sprites. A test fills a FakeGameContext,
// gets a state from a written position or a seed, calls the rules on it and compares the result,
// mostly as text. The context is not passed to the state, yet the end test's verdict is read from
// its won and lost flags, so its fields are set before the calls that depend on them. Cards are
// numbers, thirteen to a suit from the ace up, in the order clubs, spades, hearts, diamonds. Piles
// 0 to 3 are the foundations, 4 to 19 the fans.
typedef LaBelleLucieState S;

TEST(LaBelleLucieStateTest, DealPutsTheAcesUpAndSixteenFansOfThree) {
    FakeGameContext context;
    context.currentId = 1;
    context.remainingReshuffles = 3;
    for (int seed : {3, 41, 977}) {
        SCOPED_TRACE(seed);
        S* state = lbl_fixture::deal(seed);
        EXPECT_TRUE(lbl_fixture::holdsEveryCardOnce(*state));
        for (int suit = 0; suit < 4; ++suit) {
            ASSERT_EQ(state->getPileSize(suit), 1);
            // With suit * 13 as the ace's number the foundations hold cards 0, 13, 26 and 39, so
            // pile and suit share one index. The ASSERT above keeps this from reading an empty
            // pile.
            EXPECT_EQ(state->getCard(suit, 0), suit * 13) << "the ace of its suit";
        }
        // The count comes out even: 52 cards less four aces leave 48, which is sixteen fans of
        // three.
        EXPECT_EQ(lbl_fixture::fanSizes(*state), std::vector<int>(16, 3));
        EXPECT_EQ(state->getUndoCount(), 0);
        // The deck's saved order is the order dealt: the same deal again from it.
        std::string dealt = text(*state);
        state->newDeal();
        EXPECT_EQ(text(*state), dealt);
        state->release();
    }
}

TEST(LaBelleLucieStateTest, AcesNotRemovedDealsFourToTheFirstFans) {
    FakeGameContext context;
    // The id chooses the form of the deal, so it has to be in the context before deal() runs.
    context.currentId = S::ACES_NOT_REMOVED_ID;
    S* state = lbl_fixture::deal(12);
    EXPECT_TRUE(lbl_fixture::holdsEveryCardOnce(*state));
    for (int foundation = 0; foundation < 4; ++foundation) {
        EXPECT_EQ(state->getPileSize(foundation), 0);
    }
    // No ace is taken out, so 52 cards go to sixteen fans. Threes would use 48, and the four left
    // over make the first four fans one larger: 4 * 4 + 12 * 3 = 52.
    std::vector<int> expected = {4, 4, 4, 4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
    EXPECT_EQ(lbl_fixture::fanSizes(*state), expected);
    // The first cards of the deck are dealt as they come, aces included.
    EXPECT_EQ(state->getCard(S::FIRST_FAN, 0), state->m_deck->savedCardAt(0));
    state->release();
}

// Each case is a position with one from/to pair. A legal pair must both be listed in the table and
// be carried out by moveCards; an illegal one must be missing from the table and refused without
// changing the piles, so table and move cannot drift apart. The ace cases guard the suit borders:
// Kc is 12 and As is 13, neighbours as numbers though not as cards.
TEST(LaBelleLucieStateTest, MoveTableBuildsDownBySuitOntoShortFansAndUpOnFoundations) {
    FakeGameContext context;
    context.currentId = 1;
    struct Case {
        const char* what;
        const char* position;
        int from;
        int to;
        bool legal;
    } cases[] = {
        {"down by suit onto a fan", "4: 5h 7c\n5: 8c\n", 4, 5, true},
        {"not in another suit", "4: 7h\n5: 8c\n", 4, 5, false},
        {"not two ranks down", "4: 6c\n5: 8c\n", 4, 5, false},
        {"not up", "4: 9c\n5: 8c\n", 4, 5, false},
        {"only the top card moves", "4: 7c 2d\n5: 8c\n", 4, 5, false},
        {"an empty fan takes nothing", "4: Kd\n", 4, 5, false},
        {"a fan of six still takes", "4: 7c\n5: 2d 3d 4d 5d 6d 8c\n", 4, 5, true},
        {"a fan of seven takes nothing", "4: 7c\n5: 2d 3d 4d 5d 6d 9s 8c\n", 4, 5, false},
        {"a King never goes on the next suit's ace", "4: Kc\n5: As\n", 4, 5, false},
        {"nor a Queen on the King of the suit before", "4: Qs\n5: Kc\n", 4, 5, false},
        {"a Queen on its King", "4: Qc\n5: Kc\n", 4, 5, true},
        {"an ace to its own foundation", "4: As\n", 4, 1, true},
        {"not to another suit's", "4: As\n", 4, 0, false},
        {"the next card of the suit goes up", "0: Ac\n4: 2c\n", 4, 0, true},
        {"not a card of another suit", "0: Ac\n4: 2s\n", 4, 0, false},
        {"not a two on an empty foundation", "4: 2h\n", 4, 2, false},
        {"nothing leaves a foundation", "0: Ac 2c\n4: 3c\n", 0, 4, false},
        {"a fan card that fits two places is listed for both", "1: As\n4: 2s\n5: 3s\n", 4, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        S* state = lbl_fixture::parse(c.position);
        int entry = state->getMove(c.from, c.to);
        if (c.legal) {
            // The table entry is the index of the card that moves, not a yes or no. For "5h 7c"
            // the fan holds two cards and the entry is 1, the 7c on top.
            EXPECT_EQ(entry, state->getPileSize(c.from) - 1);
            // The move is made on a clone, so the untouched state still gives the sizes and the
            // top card to compare against.
            S* moved = static_cast<S*>(state->clone());
            EXPECT_TRUE(moved->moveCards(c.from, c.to));
            EXPECT_EQ(moved->getPileSize(c.to), state->getPileSize(c.to) + 1);
            EXPECT_EQ(moved->getTopCard(c.to), state->getTopCard(c.from));
            moved->release();
        } else {
            EXPECT_EQ(entry, S::NO_MOVE);
            std::string before = text(*state);
            EXPECT_FALSE(state->moveCards(c.from, c.to));
            EXPECT_EQ(text(*state), before);
        }
        state->release();
    }
}

// Plays one move to a foundation and one between fans, then takes both back. The positions are
// compared with their undo lists, so a move that places the card rightly but records it wrongly
// fails too.
TEST(LaBelleLucieStateTest, MoveAndUndoRecordAndGiveBackThePosition) {
    FakeGameContext context;
    context.currentId = 1;
    context.remainingReshuffles = 1;
    const char* start = "0: Ac\n4: 3d 2c\n5: 4d\n";
    S* state = lbl_fixture::parse(start);
    ASSERT_TRUE(state->moveCards(4, 0));
    ASSERT_TRUE(state->moveCards(4, 5));
    // The expected position is written with its history, oldest move first; each entry opens with
    // the from and to piles, here 4 to 0 and then 4 to 5.
    S* expected = lbl_fixture::parse("0: Ac 2c\n5: 4d 3d\nundo: 4 0 1 0 0; 4 5 1 0 1\n");
    EXPECT_EQ(text(*state, true), text(*expected, true));
    expected->release();
    // The emptied fan is left without a top card: nothing can land on it.
    EXPECT_EQ(state->getMove(5, 4), S::NO_MOVE);
    // The flag is set by hand, since nothing in this position loses the game; the undo has to
    // clear it in the context.
    context.lost = true;
    ASSERT_TRUE(state->undoLastMove());
    EXPECT_FALSE(context.lost) << "an undo takes the loss back";
    EXPECT_TRUE(state->m_changed);
    ASSERT_TRUE(state->undoLastMove());
    S* original = lbl_fixture::parse(start);
    EXPECT_EQ(text(*state, true), text(*original, true));
    original->release();
    // Fan 4 is back to "3d 2c" and the foundation to its ace, so the 2c at index 1 may go up
    // again.
    EXPECT_EQ(state->getMove(4, 0), 1) << "the table is rebuilt after an undo";
    // Both recorded moves are used up, so a further undo reports false.
    EXPECT_FALSE(state->undoLastMove());
    state->release();
}

// A redeal gathers the fan cards, leaves the foundations alone and deals threes from the first fan
// on. The awkward count is a remainder of one: 13 cards would give 3, 3, 3, 3, 1, and the last two
// fans become 2 and 2 instead. With the aces kept in, 51 cards make three fans of four and
// thirteen of three, 12 + 39 = 51. The fans here may be longer than play allows, because only the
// number of cards matters.
TEST(LaBelleLucieStateTest, RedealShufflesTheFansBackInThreesWithoutALoneCard) {
    FakeGameContext context;
    struct Case {
        int id;
        const char* what;
        const char* position;
        std::vector<int> sizes;
    } cases[] = {
        {1, "thirteen cards: the three and one become two twos",
         "0: Ac 2c 3c 4c 5c 6c 7c 8c 9c Tc Jc Qc Kc\n1: As 2s 3s 4s 5s 6s 7s 8s 9s Ts Js Qs Ks\n"
         "2: Ah 2h 3h 4h 5h 6h 7h 8h 9h Th Jh Qh\n3: Ad\n"
         "7: Kd Qd Jd\n9: Td 9d 8d 7d 6d 5d 4d 3d 2d Kh\n",
         {3, 3, 3, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {1, "twelve cards: four threes",
         "0: Ac 2c 3c 4c 5c 6c 7c 8c 9c Tc Jc Qc Kc\n1: As 2s 3s 4s 5s 6s 7s 8s 9s Ts Js Qs Ks\n"
         "2: Ah 2h 3h 4h 5h 6h 7h 8h 9h Th Jh Qh Kh\n3: Ad\n"
         "5: Kd Qd Jd Td 9d 8d\n19: 7d 6d 5d 4d 3d 2d\n",
         {3, 3, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {1, "one card stays a fan of one",
         "0: Ac 2c 3c 4c 5c 6c 7c 8c 9c Tc Jc Qc Kc\n1: As 2s 3s 4s 5s 6s 7s 8s 9s Ts Js Qs Ks\n"
         "2: Ah 2h 3h 4h 5h 6h 7h 8h 9h Th Jh Qh Kh\n3: Ad 2d 3d 4d 5d 6d 7d 8d 9d Td Jd Qd\n"
         "12: Kd\n",
         {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {S::ACES_NOT_REMOVED_ID, "aces kept in: one card up gives three fans of four",
         "0: Ac\n4: 2c 3c 4c 5c 6c 7c 8c 9c Tc Jc Qc Kc\n"
         "5: As 2s 3s 4s 5s 6s 7s 8s 9s Ts Js Qs Ks\n6: Ah 2h 3h 4h 5h 6h 7h 8h 9h Th Jh Qh Kh\n"
         "7: Ad 2d 3d 4d 5d 6d 7d 8d 9d Td Jd Qd Kd\n",
         {4, 4, 4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        context.currentId = c.id;
        S* state = lbl_fixture::parse(c.position);
        // A made-up history entry, so that the undo count of 0 checked below shows the redeal
        // clearing it rather than a list that was empty all along.
        state->recordMove(4, 5, 1, false);
        std::vector<int> foundations;
        for (int pile = 0; pile < 4; ++pile) {
            foundations.push_back(state->getPileSize(pile));
        }
        util::Random random;
        // The seed fixes the order of the cards; the sizes expected here follow from the count and
        // the id alone.
        random.setSeed(77);
        ASSERT_TRUE(state->redealShuffle(random));
        EXPECT_EQ(lbl_fixture::fanSizes(*state), c.sizes) << text(*state);
        for (int pile = 0; pile < 4; ++pile) {
            EXPECT_EQ(state->getPileSize(pile), foundations[pile]) << "foundations stay";
        }
        EXPECT_TRUE(lbl_fixture::holdsEveryCardOnce(*state));
        EXPECT_EQ(state->getUndoCount(), 0) << "a redeal cannot be taken back";
        state->release();
    }
    context.currentId = 1;
    // With only a foundation card there is nothing on the fans, and the redeal reports false.
    S* empty = lbl_fixture::parse("0: Ac\n");
    EXPECT_FALSE(empty->redealShuffle()) << "nothing to redeal";
    empty->release();
}

// Covers how the verdict depends on reshuffles and clock. A full set of foundations wins whatever
// is left; otherwise a reshuffle in hand keeps the game open, even with the clock at zero. Without
// one, either no legal move or a clock at zero loses. A count of -1 reshuffles acts like 0 here,
// and a clock of -1 does not end the game.
TEST(LaBelleLucieStateTest, EndTestWinsLosesOrWaits) {
    const char* complete =
        "0: Ac 2c 3c 4c 5c 6c 7c 8c 9c Tc Jc Qc Kc\n1: As 2s 3s 4s 5s 6s 7s 8s 9s Ts Js Qs Ks\n"
        "2: Ah 2h 3h 4h 5h 6h 7h 8h 9h Th Jh Qh Kh\n3: Ad 2d 3d 4d 5d 6d 7d 8d 9d Td Jd Qd Kd\n";
    // Stuck because the foundation wants the 2c and neither card fits on the other: 3c would need
    // a 4c below it.
    const char* stuck = "0: Ac\n4: 3c\n5: 5c\n";
    const char* playable = "0: Ac\n4: 2c\n";
    struct Case {
        const char* what;
        const char* position;
        int reshuffles;
        int clock;
        bool over;
        bool won;
        bool lost;
    } cases[] = {
        {"every card up wins, reshuffles or not", complete, 2, -1, true, true, false},
        {"stuck with no reshuffle left is lost", stuck, 0, -1, true, false, true},
        {"stuck with none configured is lost", stuck, -1, -1, true, false, true},
        {"stuck with a reshuffle left goes on", stuck, 1, -1, false, false, false},
        {"a move left goes on", playable, 0, -1, false, false, false},
        {"the clock at zero loses with moves left", playable, 0, 0, true, false, true},
        {"but not while a reshuffle is left", playable, 2, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new context for each case, so that a won or lost flag set by one case cannot show up
        // in the next.
        FakeGameContext context;
        context.currentId = 17;
        context.remainingReshuffles = c.reshuffles;
        S* state = lbl_fixture::parse(c.position);
        state->setClock(c.clock);
        int wins = state->m_wins;
        EXPECT_EQ(state->checkEndGame(), c.over);
        EXPECT_EQ(context.won, c.won);
        EXPECT_EQ(context.lost, c.lost);
        // Only a win adds to the counter; a loss and a game that goes on leave it as it was.
        EXPECT_EQ(state->m_wins, wins + (c.won ? 1 : 0));
        if (c.lost && c.clock == 0) {
            EXPECT_EQ(state->getClock(), -1) << "the run-out clock is spent";
        }
        state->release();
    }
}

// The position is stuck, but while cards are moving the test may not decide: it returns false,
// leaves the lost flag alone and posts one delayed event to ask again.
TEST(LaBelleLucieStateTest, EndTestWaitsForTheCardsToLand) {
    FakeGameContext context;
    context.cardsMoving = true;
    S* state = lbl_fixture::parse("0: Ac\n4: 3c\n5: 5c\n");
    EXPECT_FALSE(state->checkEndGame());
    ASSERT_EQ(context.posted.size(), 1u);
    EXPECT_EQ(context.posted[0].name, "Delay check for engame again");
    EXPECT_EQ(context.posted[0].delay, 4);
    EXPECT_FALSE(context.lost);
    state->release();
}

// Random play over seeded deals, redeals included: every card stays once, an undo gives back
// the position before the move, a saved game reads back equal, and a game our end test calls
// lost has no move that the rules (written out again here) allow.
TEST(LaBelleLucieStateTest, RandomPlayKeepsCardsUndoesAndOnlyLosesWhenStuck) {
    FakeGameContext context;
    context.currentId = 1;
    // The generator's sequence is fixed by the standard, and the pick below uses a plain modulo
    // instead of a library distribution, whose results may differ between platforms. The same
    // games are thus played everywhere.
    std::mt19937 pick(5);
    // Restates the rules without using the move table, so the two can disagree. On a foundation
    // 3s, number 15, needs pile 15 / 13 = 1 and a top card of 14; an empty one takes only a card
    // with remainder 0. On a fan the top must be one rank higher in the same suit, and an empty
    // fan or one of seven takes nothing.
    auto fits = [](const S& s, int card, int to) {
        int size = s.getPileSize(to);
        if (to < 4) {
            int top = size > 0 ? s.getCard(to, size - 1) : -1;
            return card / 13 == to && (size == 0 ? card % 13 == 0 : top + 1 == card);
        }
        if (size == 0 || size >= 7) {
            return false;
        }
        int top = s.getCard(to, size - 1);
        return top / 13 == card / 13 && top % 13 == card % 13 + 1;
    };
    int lostGames = 0;
    for (int game = 0; game < 200; ++game) {
        context.lost = false;
        context.won = false;
        context.remainingReshuffles = 2;
        S* state = lbl_fixture::deal(1000 + game);
        state->setRedealSeed(game + 1);
        for (int step = 0; step < 200 && !context.lost && !context.won; ++step) {
            std::vector<std::pair<int, int>> moves;
            for (int from = S::FIRST_FAN; from <= S::LAST_FAN; ++from) {
                for (int to = 0; to < S::PILE_COUNT; ++to) {
                    if (state->getMove(from, to) != S::NO_MOVE) {
                        moves.push_back({from, to});
                    }
                }
            }
            // The test spends the reshuffle itself before redealing. Once none is left,
            // checkEndGame sets the lost flag that ends the step loop. A redeal that leaves no
            // move after the last reshuffle is therefore lost in the same step.
            if (moves.empty()) {
                if (context.remainingReshuffles > 0) {
                    --context.remainingReshuffles;
                    ASSERT_TRUE(state->redealShuffle());
                    EXPECT_TRUE(lbl_fixture::holdsEveryCardOnce(*state));
                }
                state->checkEndGame();
                continue;
            }
            std::string before = text(*state, true);
            std::pair<int, int> move = moves[pick() % moves.size()];
            ASSERT_TRUE(state->moveCards(move.first, move.second));
            ASSERT_TRUE(lbl_fixture::holdsEveryCardOnce(*state));
            if (step % 7 == 0) {
                S* copy = static_cast<S*>(state->clone());
                // The clone shares the context with the game in play, and undoing clears the lost
                // flag there, so the flag is saved and put back.
                bool lost = context.lost;
                copy->undoLastMove();
                EXPECT_EQ(text(*copy, true), before);
                context.lost = lost;
                copy->release();
            }
            // Once a game, if a move was made at that step, the position goes through a saved
            // record into a new state; the undo list is compared as well.
            if (step == 20) {
                lang::ByteArray* record = SavedGameRecord::write(state, state->getFormat());
                S* loaded = new S();
                SavedGameRecord::CommonBlock common;
                ASSERT_TRUE(SavedGameRecord::read(record->data, record->length, loaded,
                                                  loaded->getFormat(), 1, &common));
                EXPECT_EQ(text(*loaded, true), text(*state, true));
                record->release();
                loaded->release();
            }
        }
        if (context.lost) {
            ++lostGames;
            for (int from = S::FIRST_FAN; from <= S::LAST_FAN; ++from) {
                int size = state->getPileSize(from);
                // The size test in the loop condition skips empty fans, which would otherwise be
                // read at index -1.
                for (int to = 0; to < S::PILE_COUNT && size > 0; ++to) {
                    EXPECT_FALSE(to != from && fits(*state, state->getCard(from, size - 1), to))
                        << "lost with " << from << " to " << to << " open\n"
                        << text(*state);
                }
            }
        }
        state->release();
    }
    // Without one lost game the check above would never have run and would prove nothing.
    EXPECT_GT(lostGames, 0) << "random play should get stuck now and then";
}

// Each damaged record is read into a state that holds a different position from the record's, so a
// read that fails after filling in part of it would show in the text.
TEST(LaBelleLucieStateTest, DamagedRecordsAreRefusedAndLeaveThePositionAlone) {
    FakeGameContext context;
    context.currentId = 1;
    S* state = lbl_fixture::deal(9);
    int from = -1;
    int to = -1;
    // Takes the first move the table lists, so that the record is made from a game with a move in
    // its history.
    for (int f = S::FIRST_FAN; f <= S::LAST_FAN && from < 0; ++f) {
        for (int t = 0; t < S::PILE_COUNT; ++t) {
            if (state->getMove(f, t) != S::NO_MOVE) {
                from = f;
                to = t;
                break;
            }
        }
    }
    ASSERT_GE(from, 0);
    state->moveCards(from, to);
    lang::ByteArray* record = SavedGameRecord::write(state, state->getFormat());
    // The bytes are copied before the record is released, and each case below gets its own copy to
    // damage.
    std::vector<unsigned char> good(record->data, record->data + record->length);
    record->release();
    // The piles start after the fixed part of one deck; pile 0's count comes first.
    const int piles = 500;
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"cut short", std::vector<unsigned char>(good.begin(), good.begin() + good.size() / 2)},
        {"a card above 100", good},
        {"a pile count past the record", good},
        {"one byte", {7}},
    };
    // Pile 0's count takes four bytes, so this lands on its first card.
    cases[1].bytes[piles + 4] = 200;
    // Read low byte first, these two bytes make 0x7FFF, a count of 32767, where pile 0 held one or
    // two cards.
    cases[2].bytes[piles] = 0xFF;
    cases[2].bytes[piles + 1] = 0x7F;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        S* target = lbl_fixture::parse("0: Ac\n4: 2c\n");
        std::string before = text(*target, true);
        SavedGameRecord::CommonBlock common;
        EXPECT_FALSE(SavedGameRecord::read(c.bytes.data(), static_cast<int>(c.bytes.size()),
                                           target, target->getFormat(), 1, &common));
        EXPECT_EQ(text(*target, true), before);
        target->release();
    }
    state->release();
}

} // namespace
