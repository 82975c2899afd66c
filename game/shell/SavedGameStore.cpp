// Saved games in the profile store, under the value names of the running mode.
#include "game/shell/SavedGameStore.h"

#include "game/shell/ChallengeLadder.h"
#include "game/shell/FennimoorCanvas.h"
#include "game/shell/GameContext.h"
#include "lang/loadText.h"
#include "sprite/User.h"

#include <string>

const char* const SavedGameStore::CHALLENGE_SAVE_KEY = "ChallengeModeSavedGame";

lang::String SavedGameStore::valueName(int game, bool current) {
    lang::String name;
    if (GameContext::get().isChallengeMode()) {
        name = FennimoorCanvas::getChallengeSaveKey();
    } else if (game >= 0 && game < ChallengeLadder::GAME_COUNT) {
        name = loadText(ChallengeLadder::GAME_REG_KEYS[game]);
    }
    return name.append(current ? "_Current" : "_SameDeal");
}

void SavedGameStore::store(sprite::User* profile, int game, bool current,
                           const lang::ByteArray& record) {
    GameContext& context = GameContext::get();
    if (context.isChallengeMode()) {
        // The empty record saves no game: the challenge menu must not offer it for resuming.
        bool empty = record.length <= 1;
        if (!empty) {
            profile->setInt(FennimoorCanvas::getChallengeSaveKey(), context.getCurrentId());
        } else if (current) {
            profile->setInt(FennimoorCanvas::getChallengeSaveKey(), -1);
        }
    }
    profile->setBinary(valueName(game, current), record);
}

bool SavedGameStore::lookUp(sprite::User* profile, int game, bool current,
                            lang::ByteArray* record) {
    GameContext& context = GameContext::get();
    if (context.isChallengeMode()) {
        int stored = profile->getInt(FennimoorCanvas::getChallengeSaveKey(), -1);
        if (stored == -1) {
            return false;
        }
        // Two challenges of one deck size would read each other's piles: only the challenge
        // that saved the record may load it.
        if (stored != context.getCurrentId()) {
            SavedGameRecord::refusal(valueName(game, current).getBytes(),
                                     "stored for challenge " + std::to_string(stored) +
                                         ", playing " + std::to_string(context.getCurrentId()));
            return false;
        }
    }
    return profile->getBinary(valueName(game, current), record);
}

bool SavedGameStore::saveGame(sprite::User* profile, SolitaireState* state,
                              const PositionFormat& format, int game, bool current) {
    lang::ByteArray* record = SavedGameRecord::write(state, format);
    store(profile, game, current, *record);
    bool kept = record->length > 1;
    record->release();
    return kept;
}

bool SavedGameStore::loadGame(sprite::User* profile, SolitaireState* state,
                              const PositionFormat& format, int game, int deckGameId, bool current,
                              SavedGameRecord::CommonBlock* common) {
    lang::ByteArray record;
    if (!lookUp(profile, game, current, &record)) {
        return false;
    }
    return SavedGameRecord::read(record.data, record.length, state, format, deckGameId, common,
                                 valueName(game, current).getBytes());
}
