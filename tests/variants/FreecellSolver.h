// The Freecell solver of the test-only packages (fc-solve) as an oracle: a position written as
// its board, the solver run with atomic moves under a budget, and its moves read back as
// (from, to, count) in our pile numbers (stack X is column 8 + X, free cell Y is cell Y, the
// foundations are the card's suit + 4).
#pragma once

#include "game/variants/FreecellState.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace freecell_solver {

struct Move {
    int from;
    int to;
    int count;
};

struct Answer {
    bool ran = false;       // the solver started and answered
    bool solved = false;    // it found a solution
    bool exhausted = false; // it searched everything and found none
    std::vector<Move> moves;
    std::string output;
};

inline bool available() {
    return std::system("command -v fc-solve > /dev/null 2>&1") == 0;
}

inline std::string cardName(int card) {
    static const char ranks[] = "A23456789TJQK";
    static const char suits[] = "CSHD";
    return std::string(1, ranks[card % 13]) + suits[card / 13];
}

// The board: foundations, free cells (the usable ones), then each column bottom first.
inline std::string board(const FreecellState& state) {
    static const char suits[] = "CSHD";
    std::ostringstream out;
    out << "Founds:";
    for (int suit = 0; suit < 4; ++suit) {
        int size = state.getPileSize(FreecellState::FIRST_FOUNDATION + suit);
        out << ' ' << suits[suit] << '-' << "0A23456789TJQK"[size];
    }
    out << "\nFC:";
    for (int cell = state.m_firstUsableCell; cell <= state.m_lastUsableCell; ++cell) {
        out << ' ' << (state.getPileSize(cell) > 0 ? cardName(state.getTopCard(cell)) : "-");
    }
    out << '\n';
    for (int pile = FreecellState::FIRST_COLUMN; pile <= FreecellState::LAST_COLUMN; ++pile) {
        out << ':';
        for (int i = 0; i < state.getPileSize(pile); ++i) {
            out << ' ' << cardName(state.getShownValue(pile, i));
        }
        out << '\n';
    }
    return out.str();
}

// Runs the solver over the position with the rules of the running challenge id. Its iteration
// budget bounds the search, so the answer does not hang on the machine's load; the time limit
// only guards against a solver that hangs. Foundation targets are left at -1: the replay takes
// the moving card's suit.
inline Answer solve(const FreecellState& state, int id, const std::string& scratchFile) {
    Answer answer;
    {
        std::ofstream file(scratchFile);
        file << board(state);
    }
    std::string options = "-m -sel -mi 300000 -to 01ABCDE";
    options +=
        " --freecells-num " + std::to_string(state.m_lastUsableCell - state.m_firstUsableCell + 1);
    if (id == 42) {
        options += " --empty-stacks-filled-by kings";
    }
    std::string command = "timeout 120 fc-solve " + options + " " + scratchFile + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return answer;
    }
    char buffer[512];
    while (fgets(buffer, sizeof(buffer), pipe) != nullptr) {
        answer.output += buffer;
    }
    int status = pclose(pipe);
    answer.ran = status != -1;
    answer.solved = answer.output.find("This game is solveable") != std::string::npos;
    answer.exhausted = answer.output.find("I could not solve this game") != std::string::npos;
    const std::regex stackToCell("Move a card from stack (\\d+) to freecell (\\d+)");
    const std::regex cellToStack("Move a card from freecell (\\d+) to stack (\\d+)");
    const std::regex stackUp("Move a card from stack (\\d+) to the foundations");
    const std::regex cellUp("Move a card from freecell (\\d+) to the foundations");
    const std::regex stackToStack("Move (\\d+) cards from stack (\\d+) to stack (\\d+)");
    const std::regex cellToCell("Move a card from freecell (\\d+) to freecell (\\d+)");
    std::istringstream lines(answer.output);
    std::string line;
    std::smatch m;
    while (std::getline(lines, line)) {
        if (std::regex_search(line, m, stackToCell)) {
            answer.moves.push_back({8 + std::stoi(m[1]), std::stoi(m[2]), 1});
        } else if (std::regex_search(line, m, cellToStack)) {
            answer.moves.push_back({std::stoi(m[1]), 8 + std::stoi(m[2]), 1});
        } else if (std::regex_search(line, m, stackUp)) {
            answer.moves.push_back({8 + std::stoi(m[1]), -1, 1});
        } else if (std::regex_search(line, m, cellUp)) {
            answer.moves.push_back({std::stoi(m[1]), -1, 1});
        } else if (std::regex_search(line, m, stackToStack)) {
            answer.moves.push_back({8 + std::stoi(m[2]), 8 + std::stoi(m[3]), std::stoi(m[1])});
        } else if (std::regex_search(line, m, cellToCell)) {
            answer.moves.push_back({std::stoi(m[1]), std::stoi(m[2]), 1});
        }
    }
    return answer;
}

// Replays the solver's moves through the rules; false with the refused move and the position in
// *failure when one is refused.
inline bool replay(FreecellState& state, const std::vector<Move>& moves, std::string* failure) {
    for (size_t k = 0; k < moves.size(); ++k) {
        Move move = moves[k];
        if (move.to == -1) {
            int card = state.getTopCard(move.from);
            move.to = card < 0 ? -1 : FreecellState::FIRST_FOUNDATION + card / 13;
        }
        if (!state.moveCards(move.from, move.to, move.count)) {
            std::ostringstream out;
            out << "move " << k << " (" << move.from << " -> " << move.to << ", " << move.count
                << " cards) refused on\n"
                << board(state);
            *failure = out.str();
            return false;
        }
    }
    return true;
}

} // namespace freecell_solver
