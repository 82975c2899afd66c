// Fuzz target for the saved-game reader: the first byte picks a game (pile range, card form,
// undo form, deck and the running game's id and mode), the rest is the record. A record that
// loads must write back to the same bytes and load again.
#include "game/shell/GameContext.h"
#include "game/shell/SavedGameRecord.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct Game {
    PositionFormat format;
    int deckGameId;
    int currentId;
    bool challenge;
};

const Game kGames[] = {
    {{0, 12, PositionFormat::CARD_AND_SHOWN, PositionFormat::FIVE_VALUES}, 0, 0, false},
    {{0, 15, PositionFormat::SHOWN_ONLY, PositionFormat::FIVE_VALUES}, 7, 43, true},
    {{0, 31, PositionFormat::CARD_AND_SHOWN, PositionFormat::SIX_VALUES}, 3, 3, false},
    {{0, 11, PositionFormat::CARD_AND_SHOWN, PositionFormat::FIVE_VALUES}, 9, 51, true},
    {{0, 11, PositionFormat::CARD_AND_SHOWN, PositionFormat::FIVE_VALUES}, 54, 54, true},
    {{0, 18, PositionFormat::CARD_AND_SHOWN, PositionFormat::FIVE_VALUES}, 0, 12, true},
};

class RunningGame : public GameContext {
public:
    int getCurrentId() const override { return game->currentId; }
    bool isChallengeMode() const override { return game->challenge; }
    int getConfiguredReshuffles() const override { return configured; }
    int getRemainingReshuffles() const override { return remaining; }
    bool isGameWon() const override { return false; }
    bool isGameLost() const override { return false; }
    bool isGameInProgress() const override { return true; }
    bool isDebugMode() const override { return false; }
    bool areCardsMoving() const override { return false; }
    void notifyIn(int, const lang::String&, int) override {}
    void setGameWon(bool) override {}
    void setGameLost(bool) override {}

    const Game* game = nullptr;
    int configured = 0;
    int remaining = 0;
};

class FuzzState : public SolitaireState {
public:
    bool redealShuffle() override { return false; }
    SolitaireState* clone() const override { return nullptr; }
};

RunningGame runningGame;

// One deck per game for the whole run: a shuffle per input would cost more than the read. A
// record that loads only reorders the deck, so what it holds stays the same.
SolitaireDeck* deckOf(const Game& game) {
    static SolitaireDeck* decks[sizeof(kGames) / sizeof(kGames[0])] = {};
    size_t index = static_cast<size_t>(&game - kGames);
    if (decks[index] == nullptr) {
        int count = game.currentId == 12    ? 2
                    : game.deckGameId == 54 ? 3
                    : game.deckGameId == 9  ? 2
                                            : 1;
        int suitMode = game.currentId == 51 ? 2 : 4;
        decks[index] = new SolitaireDeck(count, game.deckGameId, suitMode, 1);
    }
    return decks[index];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 40000) {
        return 0;
    }
    const Game& game = kGames[data[0] % (sizeof(kGames) / sizeof(kGames[0]))];
    runningGame.game = &game;
    GameContext::install(&runningGame);
    FuzzState* state = new FuzzState();
    state->m_decks = deckOf(game)->getCardCount() / 52;
    state->m_deck = deckOf(game);
    state->m_deck->addRef();
    SavedGameRecord::CommonBlock common;
    if (SavedGameRecord::read(data + 1, static_cast<int>(size - 1), state, game.format,
                              game.deckGameId, &common)) {
        // The game takes the reshuffle counts back to the canvas, which writes them again.
        runningGame.configured = common.values[SavedGameRecord::CommonBlock::CONFIGURED_RESHUFFLES];
        runningGame.remaining = common.values[SavedGameRecord::CommonBlock::REMAINING_RESHUFFLES];
        lang::ByteArray* again = SavedGameRecord::write(state, game.format);
        if (again->length != static_cast<int>(size - 1) ||
            std::memcmp(again->data, data + 1, size - 1) != 0) {
            std::abort(); // a loaded record must write back unchanged
        }
        FuzzState* second = new FuzzState();
        second->m_decks = state->m_decks;
        second->m_deck = deckOf(game);
        second->m_deck->addRef();
        if (!SavedGameRecord::read(again->data, again->length, second, game.format, game.deckGameId,
                                   nullptr)) {
            std::abort();
        }
        second->release();
        again->release();
    }
    state->release();
    GameContext::install(nullptr);
    return 0;
}
