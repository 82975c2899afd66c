// The saved game shared by the card tables whose record is read whole.
#include "game/variants/TableSaves.h"

#include "game/shell/CardGame.h"
#include "game/shell/FennimoorCanvas.h"
#include "game/shell/SavedGameStore.h"
#include "lang/loadText.h"

namespace {

sprite::User* profileOf(CardGame* table) {
    FennimoorCanvas* canvas = getCanvas();
    return canvas != nullptr ? canvas->getProfileStore() : table->getUser();
}

} // namespace

bool TableSaves::load(CardGame* table, SolitaireState* state, const PositionFormat& format,
                      int game, const char* nameKey, bool current) {
    sprite::User* profile = profileOf(table);
    FennimoorCanvas* canvas = getCanvas();
    if (profile == nullptr || state == nullptr) {
        return false;
    }
    // A plain game takes back only its own record.
    if (canvas != nullptr && canvas->getChallengeMode() != 1 &&
        !canvas->getGameKey().equals(loadText(nameKey))) {
        return false;
    }
    SavedGameRecord::CommonBlock common;
    int id = canvas != nullptr ? canvas->getCurrentId() : game;
    if (!SavedGameStore::loadGame(profile, state, format, game, id, current, &common)) {
        return false;
    }
    if (current) {
        table->applyCommonState(common);
    }
    return true;
}
