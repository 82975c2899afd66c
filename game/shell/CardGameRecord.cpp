// CardGame: the saved game. Every game stores its positions here, under the value names of its
// base game; the common block is read back with what it changes on the screen: the reshuffle
// counts, the clock and the highlights.
#include "game/shell/CardGame.h"

#include "game/shell/ChallengeLadder.h"
#include "game/shell/FennimoorCanvas.h"
#include "game/shell/SavedGameStore.h"
#include "game/shell/SolitaireState.h"
#include "io/ByteArrayInputStream.h"
#include "io/ByteArrayOutputStream.h"
#include "lang/loadText.h"

void CardGame::writeCommonState(io::ByteArrayOutputStream* out) {
    FennimoorCanvas* canvas = getCanvas();
    if (canvas != nullptr)
        canvas->showSavingSign();
    if (hasState())
        SavedGameRecord::writeCommonBlock(out, m_state);
}

void CardGame::readCommonState(io::ByteArrayInputStream* in) {
    SavedGameRecord::CommonBlock common;
    for (int& value : common.values)
        value = in->getLength() - in->getPosition() >= 4 ? in->readInt() : -1;
    if (hasState())
        SavedGameRecord::applyCommonBlock(common, m_state);
    applyCommonState(common);
}

void CardGame::applyCommonState(const SavedGameRecord::CommonBlock& common) {
    typedef SavedGameRecord::CommonBlock Block;
    m_configuredReshuffles = common.values[Block::CONFIGURED_RESHUFFLES];
    FennimoorCanvas* canvas = getCanvas();
    if (canvas != nullptr) {
        canvas->setConfiguredReshuffles(m_configuredReshuffles);
        canvas->setRemainingReshuffles(common.values[Block::REMAINING_RESHUFFLES]);
    }
    int clock = common.values[Block::CLOCK];
    if (clock > 0) {
        if (canvas != nullptr)
            canvas->setConsoleClock(clock);
        m_gameTimer.start();
        m_accumulatedSeconds = 0.0;
        m_clockRestartPending = false;
    }
    resetHighlights();
}

void CardGame::saveGame(SolitaireState* state, bool current) {
    FennimoorCanvas* canvas = getCanvas();
    sprite::User* profile = canvas != nullptr ? canvas->getProfileStore() : getUser();
    int game = getSavedGameId();
    if (profile == nullptr || game < 0)
        return;
    if (state != nullptr && !state->isInstanceOf(getStateClassName()))
        state = nullptr;
    // Without a position the format goes unused: the record is the empty one.
    PositionFormat format = state != nullptr ? state->getFormat() : PositionFormat{};
    bool kept = SavedGameStore::saveGame(profile, state, format, game, current);
    if (kept && current && canvas != nullptr)
        canvas->showSavingSign();
}

bool CardGame::loadGame(SolitaireState* state, bool current) {
    FennimoorCanvas* canvas = getCanvas();
    sprite::User* profile = canvas != nullptr ? canvas->getProfileStore() : getUser();
    int game = getSavedGameId();
    if (profile == nullptr || game < 0 || state == nullptr ||
        !state->isInstanceOf(getStateClassName()))
        return false;
    // A plain game takes back only its own record.
    if (canvas != nullptr && canvas->getChallengeMode() != 1 &&
        !canvas->getGameKey().equals(loadText(ChallengeLadder::GAME_NAME_KEYS[game])))
        return false;
    SavedGameRecord::CommonBlock common;
    bool refused = false;
    const bool read = SavedGameStore::loadGame(profile, state, state->getFormat(), game,
                                               getDeckGameId(), current, &common, &refused);
    if (!read || !acceptLoadedState(state, current)) {
        // A record read whole and then turned down by the game is refused as much as a damaged one.
        if (refused || read)
            keepRefusedRecord(profile, game, current);
        return false;
    }
    if (current)
        applyCommonState(common);
    return true;
}

namespace {

// What the player is told of their game in progress that cannot be read, by the name they know
// it by: the base game's, or the challenge's (its game and its rule) in challenge mode.
lang::String unreadableNotice(int game, int challengeId) {
    lang::String gameName;
    lang::String ruleName;
    lang::String text;
    if (challengeId >= 0 && ChallengeLadder::getChallengeTexts(challengeId, gameName, ruleName))
        text = loadOptionalText("IDS_SAVEDCHALLENGE_UNREADABLE");
    if (text.isEmpty()) {
        gameName = loadText(ChallengeLadder::GAME_NAME_KEYS[game]);
        text = loadText("IDS_SAVEDGAME_UNREADABLE");
    }
    return text.substitute("%", gameName.getBytes(), ruleName.getBytes(), nullptr);
}

} // namespace

void CardGame::keepRefusedRecord(sprite::User* profile, int game, bool current) {
    // The game starts afresh and its next save writes over the record: a copy keeps it, and the
    // player hears once that the game in progress is lost (a deal as dealt going costs nothing
    // they see).
    const bool news = SavedGameStore::keepAside(profile, game, current);
    if (!current)
        return;
    // A challenge that cannot be continued must not be offered for resuming again.
    const int challengeId = SavedGameStore::forgetRefusedChallenge(profile);
    if (!news)
        return;
    if (FennimoorCanvas* canvas = getCanvas())
        canvas->noteUnreadableSavedGame(unreadableNotice(game, challengeId));
}

int CardGame::getDeckGameId() const {
    FennimoorCanvas* canvas = getCanvas();
    return canvas != nullptr ? canvas->getCurrentId() : getSavedGameId();
}

void CardGame::refuseRecord(bool current, const char* reason) const {
    SavedGameRecord::refusal(SavedGameStore::valueName(getSavedGameId(), current).getBytes(),
                             reason);
}
