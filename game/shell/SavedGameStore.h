// SavedGameStore: where saved games live in a profile's store. A plain game keeps its game in
// progress and its deal as dealt under the text of its registry key followed by "_Current" and
// "_SameDeal"; the whole challenge ladder shares "ChallengeModeSavedGame_Current" and
// "_SameDeal", with the int "ChallengeModeSavedGame" naming the challenge they belong to (-1
// none). A record is taken back only for the game that is running.
#pragma once

#include "game/shell/SavedGameRecord.h"

namespace sprite {
class User;
}

class SavedGameStore {
public:
    // The base of the challenge-mode value names, and the int naming the stored challenge.
    static const char* const CHALLENGE_SAVE_KEY;

    // The value name for a base game (0..9) in the running mode: current = the game in
    // progress, else the deal as dealt.
    static lang::String valueName(int game, bool current);
    // Stores a record; in challenge mode the stored challenge becomes the current id first.
    static void store(sprite::User* profile, int game, bool current, const lang::ByteArray& record);
    // The stored record of the running game, or false: none stored, or (challenge mode) one of
    // another challenge, which is named in a debug line.
    static bool lookUp(sprite::User* profile, int game, bool current, lang::ByteArray* record);

    // Writes the state's record (the empty one when nothing is to be saved) and stores it;
    // true when a game was stored (not the empty record).
    static bool saveGame(sprite::User* profile, SolitaireState* state, const PositionFormat& format,
                         int game, bool current);
    // Looks the record up and reads it into the state (see SavedGameRecord::read). Nothing in
    // the store changes, whatever the record holds. refused, when given, says whether a stored
    // record was turned down (not a missing or empty one, nor one of another challenge).
    static bool loadGame(sprite::User* profile, SolitaireState* state, const PositionFormat& format,
                         int game, int deckGameId, bool current,
                         SavedGameRecord::CommonBlock* common, bool* refused = nullptr);

    // Where a record the game could not take back is kept: its value name + "_Unreadable".
    static lang::String asideName(int game, bool current);
    // Copies the stored record, byte for byte, to asideName, so that the next save (which
    // writes over the record) loses nothing a later mend could recover; one debug line says
    // where. True when the copy is new: the same bytes kept there already are no news.
    static bool keepAside(sprite::User* profile, int game, bool current);
    // In challenge mode, after the game in progress was refused: the challenge it belongs to is
    // kept beside its copy (CHALLENGE_SAVE_KEY + "_Unreadable") and the ladder holds no game in
    // progress any more (-1), so that it is not offered for resuming again. Returns that
    // challenge's id; -1 and nothing changed in plain mode.
    static int forgetRefusedChallenge(sprite::User* profile);
};
