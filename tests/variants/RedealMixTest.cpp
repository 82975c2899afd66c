// The two games that redeal mix the cards they gather the way the deck shuffles. A seeded
// redeal of a seeded deal is pinned here, so a change to that mix shows in either game.
#include "game/shell/PositionText.h"
#include "game/variants/AddictionState.h"
#include "game/variants/LaBelleLucieState.h"
#include "tests/shell/FakeGameContext.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One line: the piles of the game's format, "|" between them.
std::string piles(const SolitaireState& state, const PositionFormat& format) {
    std::string out;
    for (char c : PositionText::format(state, format, false)) {
        out += c == '\n' ? '|' : c;
    }
    return out;
}

// The deal of the seed, one move played so that the undo list has something to clear, then the
// redeal on a generator of the redeal seed.
template <typename State>
std::string redealt(int gameId, int dealSeed, int redealSeed) {
    State* state = new State();
    state->newDeck(gameId, dealSeed);
    state->newDeal();
    state->recordMove(4, 5, 1, false);
    util::Random random;
    random.setSeed(redealSeed);
    EXPECT_TRUE(state->redealShuffle(random));
    EXPECT_EQ(state->getUndoCount(), 0);
    std::string out = piles(*state, state->getFormat());
    state->release();
    return out;
}

TEST(RedealMixTest, SeededRedealDealsThePinnedOrder) {
    FakeGameContext context;
    struct Case {
        const char* game;
        int id;
        std::string (*redeal)(int, int, int);
        std::string expected;
    } cases[] = {
        {"La Belle Lucie", 1, redealt<LaBelleLucieState>,
         "0: Ac|1: As|2: Ah|3: Ad|4: 9d 3d 5c|5: Jh 9s 7c|6: 6d Qc 7h|7: Kc 6h Qd|8: 3c Kd 8d|"
         "9: 4d 9c 3h|10: 3s 4c 7d|11: 7s 4h 5s|12: 2d 2c Qs|13: Kh Qh 2s|14: Th 5d 6c|"
         "15: 8c 2h Ks|16: Jd Tc 9h|17: 6s 8h 8s|18: Js 5h 4s|19: Jc Td Ts|"},
        {"Addiction", 5, redealt<AddictionState>,
         "0: 2d|1:|2: 4d|3: 7c|4: 5d|5: 2h|6: 5c|7: 3c|8: Th|9: 8c|10: 2c|11: Js|12: Qs|13: Jh|"
         "14: 6s|15: 5h|16: Tc|17: 9d|18: 4h|19: Ks|20: Qc|21: 3s|22: 8h|23: 9s|24: 4s|25: 7d|"
         "26: Jc|27: 7s|28: 6c|29: 9c|30: 6h|31: Kh|32:|33: Td|34: 3d|35: Kc|36: 8s|37: 5s|38:|"
         "39: 3h|40: Qd|41: 6d|42: 8d|43: 4c|44: Qh|45:|46: Kd|47: 7h|48: 2s|49: Ts|50: 9h|51: Jd|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game);
        context.currentId = c.id;
        EXPECT_EQ(c.redeal(c.id, 41, 77), c.expected);
    }
}

} // namespace
