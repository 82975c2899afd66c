// SavedGameRecord: the byte format of a saved game and the pieces that write and read it. All
// ints are 32-bit little-endian: 1955, the deck (position, N cards, M saved cards), the 17-int
// common block, the piles of the game's range, the undo list. A lone zero byte means no game.
// Each game gives only its pile range and forms (PositionFormat). A record is read whole and
// checked before anything is taken from it, so a refused record changes nothing.
#pragma once

#include "game/shell/PositionFormat.h"
#include "game/shell/SolitaireState.h"
#include "io/ByteArrayInputStream.h"
#include "io/ByteArrayOutputStream.h"
#include "lang/ByteArray.h"

#include <string>

class SavedGameRecord {
public:
    static const int MAGIC = 1955;
    // Room the writer starts with, and the most a reader accepts.
    static const int MAX_BYTES = 30000;
    static const int COMMON_INTS = 17;

    // The common block, in record order; the canvas's fields are 5, 6, 8 and 9 (from 0).
    struct CommonBlock {
        enum Field {
            CARD_BACK,
            SPARE1,
            DEAD_ENDS,
            WINS,
            SPARE2,
            CHALLENGE_MODE,
            CURRENT_ID,
            DRAW_COUNT,
            CONFIGURED_RESHUFFLES,
            REMAINING_RESHUFFLES,
            DECKS,
            LAYOUT_VALUE_A,
            DECK_TURN_LIMIT,
            SPARE3,
            SPARE4,
            SPARE5,
            CLOCK,
        };
        int values[COMMON_INTS];
    };

    // The record of a game: the empty record when no move was made, the game is lost, or there
    // is no state or deck; otherwise the full record, its oldest undo records left out when it
    // would pass MAX_BYTES. The caller releases the array.
    static lang::ByteArray* write(SolitaireState* state, const PositionFormat& format);
    // The one zero byte of "no saved game".
    static lang::ByteArray* emptyRecord();
    // Checks the whole record against the state's deck (made for deckGameId when missing), the
    // format and the running game (id and challenge mode), then takes it into the state. False
    // with one debug line naming the reason on anything amiss; the state then keeps its piles,
    // fields and undo list (a deck made for it stays).
    // common receives the block for the caller (the reshuffle counts are the game's to apply).
    // source names the store value the bytes came from in the refusal line.
    static bool read(const unsigned char* data, int length, SolitaireState* state,
                     const PositionFormat& format, int deckGameId, CommonBlock* common,
                     const char* source = nullptr);
    // The one debug line of a refused record: "Saved game "<source>" refused: <reason>".
    static void refusal(const char* source, const std::string& reason);

    // The record's pieces, for games that chain them themselves.
    static bool writeDeck(io::ByteArrayOutputStream* out, SolitaireDeck* deck);
    // Reads and checks fields 2 to 6 into the deck; the deck is left alone when they fail.
    static bool readDeck(io::ByteArrayInputStream* in, SolitaireDeck* deck);
    // The 17 ints over the state and the running game's canvas fields.
    static void writeCommonBlock(io::ByteArrayOutputStream* out, SolitaireState* state);
    // The block's position fields into the state (the canvas's fields are the game's to apply).
    static void applyCommonBlock(const CommonBlock& common, SolitaireState* state);
    static void writePiles(io::ByteArrayOutputStream* out, SolitaireState* state,
                           const PositionFormat& format);
    static void writeUndoList(io::ByteArrayOutputStream* out, SolitaireState* state,
                              const PositionFormat& format);
    // Reads and checks an undo block against the state's piles and deck, then replaces the
    // state's undo list with it.
    static bool readUndoList(io::ByteArrayInputStream* in, SolitaireState* state,
                             const PositionFormat& format);
};
