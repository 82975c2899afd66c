// Stock-less four-suit Spider endgames against an independent solver (fc-solve's Simple Simon
// game: the same moves as Spider once every card lies face up and the stock is out). Each board
// is cut from eight complete runs; a solution the solver finds must replay move by move through
// our rules and end in a win. Skipped without fc-solve, except on CI.
#include "game/variants/SpiderState.h"
#include "tests/shell/FakeGameContext.h"
#include "tests/support/TempFolder.h"
#include "tests/variants/SpiderFixture.h"
#include "util/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char kSolver[] = "/usr/bin/fc-solve";

bool solverAvailable() {
    std::ifstream probe(kSolver);
    return probe.good();
}

// Eight runs of King to Ace (two of each suit), each cut into five pieces at random places, the
// forty pieces shuffled and dealt round the ten columns, all face up.
std::vector<std::vector<int>> cutRuns(int seed) {
    util::Random random;
    random.setSeed(seed);
    std::vector<std::vector<int>> pieces;
    for (int run = 0; run < 8; ++run) {
        int suit = run % 4;
        std::vector<int> cuts;
        while (cuts.size() < 4) {
            int cut = 1 + random.nextInt(11);
            if (std::find(cuts.begin(), cuts.end(), cut) == cuts.end()) {
                cuts.push_back(cut);
            }
        }
        std::sort(cuts.begin(), cuts.end());
        cuts.push_back(13);
        int from = 0;
        for (int cut : cuts) {
            std::vector<int> piece;
            for (int k = from; k < cut; ++k) {
                piece.push_back(suit * 13 + 12 - k); // King first
            }
            pieces.push_back(piece);
            from = cut;
        }
    }
    for (int i = static_cast<int>(pieces.size()) - 1; i > 0; --i) {
        std::swap(pieces[i], pieces[random.nextInt(i)]);
    }
    std::vector<std::vector<int>> columns(10);
    for (size_t i = 0; i < pieces.size(); ++i) {
        columns[i % 10].insert(columns[i % 10].end(), pieces[i].begin(), pieces[i].end());
    }
    return columns;
}

std::string solverCard(int card) {
    static const char ranks[] = "A23456789TJQK";
    static const char suits[] = "CSHD";
    return std::string(1, ranks[card % 13]) + suits[card / 13];
}

std::string runSolver(const std::string& boardFile) {
    std::string command = std::string(kSolver) +
                          " -g simple_simon --decks-num 2 --stacks-num 10 -sel -mi 300000 -m " +
                          boardFile + " 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    std::array<char, 512> buffer;
    while (fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
        output += buffer.data();
    }
    pclose(pipe);
    return output;
}

// The sizes of the same-suit runs that make up the top n cards of the pile, lowest first.
std::vector<int> runsOnTop(const SpiderState& state, int pile, int n) {
    std::vector<int> runs;
    int size = state.getPileSize(pile);
    for (int i = size - n; i < size; ++i) {
        bool sameRun =
            i > size - n && state.getCard(pile, i) / 13 == state.getCard(pile, i - 1) / 13;
        if (sameRun) {
            ++runs.back();
        } else {
            runs.push_back(1);
        }
    }
    return runs;
}

// The solver moves a descending sequence of several runs at once, parking runs in empty
// columns on the way; here it is taken apart into the single-run moves a player makes.
bool moveSequence(SpiderState& state, int from, int to, int n, std::vector<int> empties) {
    std::vector<int> runs = runsOnTop(state, from, n);
    if (runs.size() == 1) {
        return state.moveCards(from, to, n);
    }
    if (empties.empty()) {
        return false;
    }
    int parking = empties.back();
    empties.pop_back();
    int above = n - runs[0];
    return moveSequence(state, from, parking, above, empties) &&
           state.moveCards(from, to, runs[0]) && moveSequence(state, parking, to, above, empties);
}

std::vector<int> emptyColumnsBut(const SpiderState& state, int from, int to) {
    std::vector<int> empties;
    for (int pile = SpiderState::FIRST_COLUMN; pile <= SpiderState::LAST_COLUMN; ++pile) {
        if (pile != from && pile != to && state.getPileSize(pile) == 0) {
            empties.push_back(pile);
        }
    }
    return empties;
}

// Replays the solver's moves; false with the first refused move in *failure.
bool replay(SpiderState& state, const std::string& solution, std::string* failure, bool* capOnly) {
    std::istringstream lines(solution);
    std::string line;
    *capOnly = false;
    while (std::getline(lines, line)) {
        int count = 0;
        int from = 0;
        int to = 0;
        bool ok = true;
        std::string before = spider_fixture::text(state);
        if (std::sscanf(line.c_str(), "Move %d cards from stack %d to stack %d", &count, &from,
                        &to) == 3) {
            ok = moveSequence(state, 1 + from, 1 + to, count,
                              emptyColumnsBut(state, 1 + from, 1 + to));
            if (!ok && state.getPileSize(1 + to) + count > SpiderState::COLUMN_CAP) {
                *capOnly = true;
            }
        } else if (std::sscanf(line.c_str(), "Move the sequence on top of Stack %d", &from) == 1) {
            ok = state.moveCards(1 + from, SpiderState::COMPLETED, SpiderState::RUN_LENGTH);
        } else {
            continue;
        }
        if (!ok) {
            *failure = line + "\n" + before;
            return false;
        }
    }
    return true;
}

TEST(SpiderSolverTest, SolverSolutionsReplayToAWinThroughOurRules) {
    if (!solverAvailable()) {
        if (std::getenv("CI") != nullptr && std::string(std::getenv("CI")) == "true") {
            FAIL() << "fc-solve is missing";
        }
        GTEST_SKIP() << "fc-solve is not installed";
    }
    test_support::TempFolder folder("spider-solver");
    int solved = 0;
    int exhausted = 0;
    for (int seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        FakeGameContext context;
        context.currentId = 9;
        std::vector<std::vector<int>> columns = cutRuns(seed);
        // The solver reads at most twenty cards a column.
        bool tooTall = false;
        for (const std::vector<int>& column : columns) {
            tooTall = tooTall || column.size() > 20;
        }
        if (tooTall) {
            continue;
        }
        std::string board;
        std::string position;
        for (int column = 0; column < 10; ++column) {
            position += std::to_string(column + 1) + ":";
            for (size_t i = 0; i < columns[column].size(); ++i) {
                board += (i == 0 ? "" : " ") + solverCard(columns[column][i]);
                position += " " + PositionText::cardName(columns[column][i]);
            }
            board += "\n";
            position += "\n";
        }
        std::string file = folder.file("board" + std::to_string(seed) + ".txt");
        std::ofstream(file) << board;
        std::string output = runSolver(file);
        SpiderState* state = spider_fixture::parse(position);
        if (output.find("This game is solveable") != std::string::npos) {
            std::string failure;
            bool capOnly = false;
            bool replayed = replay(*state, output, &failure, &capOnly);
            if (!replayed && capOnly) {
                // The solver knows no column cap; our rules keep 25 cards to a column.
                state->release();
                continue;
            }
            EXPECT_TRUE(replayed) << failure;
            EXPECT_TRUE(context.won) << spider_fixture::text(*state);
            EXPECT_EQ(state->getPileSize(SpiderState::COMPLETED), 104);
            ++solved;
        } else if (output.find("I could not solve this game") != std::string::npos) {
            ++exhausted;
        } else {
            ADD_FAILURE() << "unexpected solver answer:\n" << output.substr(0, 400);
        }
        state->release();
    }
    EXPECT_GT(solved, 3) << "too few boards solved to check the rules";
    RecordProperty("solved", solved);
    RecordProperty("exhausted", exhausted);
}

} // namespace
