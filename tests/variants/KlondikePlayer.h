// A simple Klondike player for tests and scripts: it reads only the move table and the piles,
// as a person at the table would. Greedy: cards to the foundations first, then moves that
// uncover a face-down card, then the discard onto the columns, then the stock. It stops after a
// few passes through the stock without progress.
#pragma once

#include "game/variants/KlondikeState.h"

#include <string>

namespace klondike_player {

struct Action {
    enum Kind { MOVE, TURN, UNDO };
    Kind kind = TURN;
    int from = -1;
    int to = -1;
    int index = -1;

    std::string describe() const {
        switch (kind) {
        case MOVE:
            return "move " + std::to_string(from) + " " + std::to_string(to) + " " +
                   std::to_string(index);
        case TURN:
            return "turn";
        case UNDO:
            return "undo";
        }
        return "";
    }
};

// Carries out an action on the position as the game does, end test included.
inline void apply(KlondikeState& state, const Action& action) {
    switch (action.kind) {
    case Action::MOVE:
        state.moveCards(action.from, action.to, action.index);
        break;
    case Action::TURN:
        state.turnStock();
        break;
    case Action::UNDO:
        state.undoMove();
        break;
    }
    state.checkEndGame();
}

class GreedyPlayer {
public:
    // The next action, false when the player gives up.
    bool choose(const KlondikeState& state, Action& action) {
        if (state.findFoundationMove(action.from, action.to)) {
            return move(state, action);
        }
        if (findUncoveringMove(state, action) || findDiscardMove(state, action)) {
            return move(state, action);
        }
        if (!state.canTurnStock()) {
            return false;
        }
        if (state.getPileSize(KlondikeState::STOCK) == 0 && ++m_idlePasses > 3) {
            return false;
        }
        action = Action();
        action.kind = Action::TURN;
        return true;
    }

private:
    bool move(const KlondikeState& state, Action& action) {
        action.kind = Action::MOVE;
        action.index = state.getMove(action.from, action.to);
        m_idlePasses = 0;
        return true;
    }

    static bool findUncoveringMove(const KlondikeState& state, Action& action) {
        int best = 0;
        for (int from = state.m_firstTableau; from <= state.m_lastTableau; ++from) {
            for (int to = state.m_firstTableau; to <= state.m_lastTableau; ++to) {
                int index = state.getMove(from, to);
                // Only moves that bring a hidden card up; more hidden cards first.
                if (index <= 0 || state.getShownValue(from, index - 1) != -1 || index <= best) {
                    continue;
                }
                best = index;
                action.from = from;
                action.to = to;
            }
        }
        return best > 0;
    }

    static bool findDiscardMove(const KlondikeState& state, Action& action) {
        for (int to = state.m_firstTableau; to <= state.m_lastTableau; ++to) {
            if (state.getMove(KlondikeState::DISCARD, to) != KlondikeState::NO_MOVE) {
                action.from = KlondikeState::DISCARD;
                action.to = to;
                return true;
            }
        }
        return false;
    }

    int m_idlePasses = 0;
};

} // namespace klondike_player
