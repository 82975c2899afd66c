// TableSaves: the saved game of a card table whose record is read whole: stored under the
// game's value names in the profile's store, and taken back only by the game that wrote it.
#pragma once

#include "game/shell/PositionFormat.h"

class CardGame;
class SolitaireState;

class TableSaves {
public:
    // The stored record read into the state; outside the challenge mode only while the running
    // game's name is the text of nameKey. The common block of a current record goes to the table.
    static bool load(CardGame* table, SolitaireState* state, const PositionFormat& format,
                     int game, const char* nameKey, bool current);
};
