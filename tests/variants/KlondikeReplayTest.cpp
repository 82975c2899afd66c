// A recorded game replayed: the deal of a recorded seed and the recorded actions must give the
// recorded position after every step (tests/variants/fixtures/klondike_replay.txt, in the
// position notation). FENNIMOOR_WRITE_REPLAY=1 records the file afresh from the test player,
// for a change of the rules that is meant; review its difference before committing it.
#include "game/variants/KlondikeState.h"

#include "tests/shell/FakeGameContext.h"
#include "tests/variants/KlondikeFixture.h"
#include "tests/variants/KlondikePlayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using klondike_fixture::text;
using klondike_player::Action;

const char kReplayFile[] = FENNIMOOR_SOURCE_DIR "/tests/variants/fixtures/klondike_replay.txt";
// A deal the test player wins with one card a turn and no limit on the passes.
const int kSeed = 30;
const int kDrawCount = 1;
// The recording takes back its tenth action once, so the replay covers an undo.
const int kUndoAfter = 10;

bool readAction(const std::string& line, Action& action) {
    std::istringstream in(line.substr(2));
    std::string word;
    in >> word;
    if (word == "turn") {
        action.kind = Action::TURN;
    } else if (word == "undo") {
        action.kind = Action::UNDO;
    } else if (word == "move") {
        action.kind = Action::MOVE;
        in >> action.from >> action.to >> action.index;
    } else {
        return false;
    }
    return !in.fail();
}

void record() {
    FakeGameContext context;
    KlondikeState* state = klondike_fixture::deal(kSeed, kDrawCount, -1);
    std::ofstream out(kReplayFile, std::ios::binary);
    out << "; A Klondike game replayed: the seed, the draw count and the deck-turn limit, then\n"
           "; each action with the position it leaves (undo list included).\n"
        << "seed " << kSeed << "\ndraw " << kDrawCount << "\nlimit -1\n> deal\n"
        << text(*state, true);
    klondike_player::GreedyPlayer player;
    Action action;
    for (int step = 0; !context.won && step < 1000; ++step) {
        if (step == kUndoAfter) {
            action.kind = Action::UNDO;
        } else if (!player.choose(*state, action)) {
            break;
        }
        klondike_player::apply(*state, action);
        out << "> " << action.describe() << "\n" << text(*state, true);
    }
    EXPECT_TRUE(context.won) << "the test player lost the recorded deal";
    state->release();
}

TEST(KlondikeReplayTest, RecordedGameReplaysToTheSamePositionsAndWins) {
    if (std::getenv("FENNIMOOR_WRITE_REPLAY") != nullptr) {
        record();
    }
    std::ifstream in(kReplayFile, std::ios::binary);
    ASSERT_TRUE(in.good()) << kReplayFile;
    FakeGameContext context;
    int seed = -1;
    int drawCount = 0;
    int limit = 0;
    KlondikeState* state = nullptr;
    std::string line;
    std::string expected;
    std::string step;
    int steps = 0;
    auto compare = [&]() {
        if (state != nullptr) {
            EXPECT_EQ(text(*state, true), expected) << "after " << step;
        }
        expected.clear();
    };
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == ';') {
            continue;
        }
        if (line.rfind("seed ", 0) == 0) {
            seed = std::atoi(line.c_str() + 5);
        } else if (line.rfind("draw ", 0) == 0) {
            drawCount = std::atoi(line.c_str() + 5);
        } else if (line.rfind("limit ", 0) == 0) {
            limit = std::atoi(line.c_str() + 6);
        } else if (line.rfind("> ", 0) == 0) {
            compare();
            step = line.substr(2);
            ++steps;
            if (step == "deal") {
                state = klondike_fixture::deal(seed, drawCount, limit);
                continue;
            }
            Action action;
            ASSERT_TRUE(readAction(line, action)) << line;
            ASSERT_NE(state, nullptr);
            klondike_player::apply(*state, action);
        } else {
            expected += line + "\n";
        }
    }
    compare();
    EXPECT_GT(steps, 50);
    EXPECT_TRUE(context.won);
    if (state != nullptr) {
        state->release();
    }
}

} // namespace
