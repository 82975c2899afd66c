// Saved games in the profile store, under the value names of the running mode.
#include "game/shell/SavedGameStore.h"

#include "game/shell/ChallengeLadder.h"
#include "game/shell/FennimoorCanvas.h"
#include "game/shell/GameContext.h"
#include "lang/loadText.h"
#include "platform/kernel/kernel.h"
#include "sprite/User.h"

#include <algorithm>
#include <string>

// Chooses the value name a record is stored under and decides whether a stored record may go to
// the running game, while SavedGameRecord builds and checks the bytes. Saving writes a record and
// passes it to store; loading fetches one through lookUp and hands it to the reader. After a
// refusal, keepAside copies the bytes and forgetRefusedChallenge clears the stored challenge. The
// names depend on the mode and current id in GameContext, so both must still be those of the
// refused load when these two run.
const char* const SavedGameStore::CHALLENGE_SAVE_KEY = "ChallengeModeSavedGame";

namespace {
// What is kept beside a value the game could not take back is named after it, with this after.
const char* const asideSuffix = "_Unreadable";
} // namespace

// In challenge mode the game number plays no part in the name. In plain mode a number outside the
// ladder's range adds no base, so such games would share one name.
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
            // Only an empty game in progress clears the id. An empty same-deal record leaves it
            // alone, because the one int serves both values and a game in progress may still
            // depend on it.
            profile->setInt(FennimoorCanvas::getChallengeSaveKey(), -1);
        }
    }
    // The empty record is written as well, so that it replaces an older game under the same name.
    profile->setBinary(valueName(game, current), record);
}

bool SavedGameStore::lookUp(sprite::User* profile, int game, bool current,
                            lang::ByteArray* record) {
    GameContext& context = GameContext::get();
    if (context.isChallengeMode()) {
        // The default of -1 makes a profile that never stored a challenge look the same as one
        // whose game was cleared.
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
    // The length has to be read before the release, which gives up the reference that write handed
    // over.
    bool kept = record->length > 1;
    record->release();
    return kept;
}

bool SavedGameStore::loadGame(sprite::User* profile, SolitaireState* state,
                              const PositionFormat& format, int game, int deckGameId, bool current,
                              SavedGameRecord::CommonBlock* common, bool* refused) {
    if (refused != nullptr) {
        *refused = false;
    }
    lang::ByteArray record;
    if (!lookUp(profile, game, current, &record)) {
        return false;
    }
    if (SavedGameRecord::read(record.data, record.length, state, format, deckGameId, common,
                              valueName(game, current).getBytes())) {
        return true;
    }
    // A single zero byte means that no game was saved, so it is not reported as refused. A stored
    // value of length 0 is reported.
    if (refused != nullptr) {
        *refused = !(record.length == 1 && record.data[0] == 0);
    }
    return false;
}

lang::String SavedGameStore::asideName(int game, bool current) {
    return valueName(game, current).append(asideSuffix);
}

bool SavedGameStore::keepAside(sprite::User* profile, int game, bool current) {
    const lang::String name = valueName(game, current);
    const lang::String aside = asideName(game, current);
    lang::ByteArray record;
    if (profile == nullptr || !profile->getBinary(name, &record)) {
        return false;
    }
    lang::ByteArray kept;
    if (profile->getBinary(aside, &kept) && kept.length == record.length &&
        std::equal(record.data, record.data + record.length, kept.data)) {
        return false;
    }
    // There is one copy for each value name, so a different refused record replaces the one kept
    // earlier.
    profile->setBinary(aside, record);
    OutputDebugStringA((std::string("The refused record \"") + name.getBytes() +
                        "\" is kept, unchanged, as \"" + aside.getBytes() + "\" beside it, in " +
                        profile->keyPath() + " of the settings store\n")
                           .c_str());
    return true;
}

int SavedGameStore::forgetRefusedChallenge(sprite::User* profile) {
    GameContext& context = GameContext::get();
    if (profile == nullptr || !context.isChallengeMode()) {
        return -1;
    }
    const lang::String key = FennimoorCanvas::getChallengeSaveKey();
    // Only the challenge that saved the record may read it (lookUp): the one being played.
    const int challenge = context.getCurrentId();
    // The suffix goes onto a copy of the name, since key is needed unchanged for the next write.
    profile->setInt(lang::String(key).append(asideSuffix), challenge);
    profile->setInt(key, -1);
    return challenge;
}
