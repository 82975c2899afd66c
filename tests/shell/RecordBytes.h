// Saved-game records for tests: positions dealt from seeded decks, and little-endian ints read
// and written at byte offsets.
#pragma once

#include "game/shell/PositionFormat.h"
#include "game/shell/SavedGameRecord.h"
#include "tests/shell/TableState.h"

#include <vector>

namespace record_bytes {

typedef std::vector<unsigned char> Bytes;

inline void putInt(Bytes& bytes, int value) {
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<unsigned char>((static_cast<unsigned>(value) >> shift) & 0xFF));
    }
}

inline void setInt(Bytes& bytes, size_t offset, int value) {
    for (int i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<unsigned char>((static_cast<unsigned>(value) >> (8 * i)));
    }
}

inline int getInt(const Bytes& bytes, size_t offset) {
    unsigned value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | bytes[offset + i];
    }
    return static_cast<int>(value);
}

inline Bytes toBytes(lang::ByteArray* array) {
    Bytes bytes(array->data, array->data + array->length);
    array->release();
    return bytes;
}

// Deals the whole deck over the format's piles, round after round, the last card of each pile
// face up and the rest face down, and records one move per pile pair so the undo list is not
// empty.
inline void dealAcross(SolitaireState& state, const PositionFormat& format, int moves) {
    state.initPiles(format.firstPile, format.lastPile);
    int piles = format.lastPile - format.firstPile + 1;
    int total = state.m_deck->getCardCount();
    for (int k = 0; k < total; ++k) {
        int pile = format.firstPile + k % piles;
        int card = state.m_deck->nextCard();
        bool up = format.cardForm == PositionFormat::SHOWN_ONLY || k + piles >= total;
        state.appendCard(pile, card, up ? card : -1);
    }
    for (int i = 0; i < moves; ++i) {
        int from = format.firstPile + i % piles;
        int to = format.firstPile + (i + 1) % piles;
        int card = state.getCard(from, state.getPileSize(from) - 1);
        // Moves only what the undo can give back: the card lands on top of "to".
        state.m_cardLists[from]->removeElementAt(state.getPileSize(from) - 1);
        state.m_shownLists[from]->removeElementAt(state.m_shownLists[from]->size() - 1);
        state.appendCard(to, card, card);
        state.recordMove(from, to, 1, i % 2 == 0);
    }
}

} // namespace record_bytes
