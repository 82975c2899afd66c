// Damaged saved games: every rule a record of one deck over Klondike's piles (0 to 12, card and
// shown value, five-value undo records) can break, each as a change to a good record's bytes and
// a piece of the reason the reader must give. Shared by the record's own tests and the game's.
#pragma once

#include "tests/shell/RecordBytes.h"

#include <functional>
#include <string>
#include <vector>

namespace damaged_records {

using record_bytes::Bytes;
using record_bytes::getInt;
using record_bytes::setInt;

// Offsets into a good record.
struct Layout {
    // Walks the record from front to back, because each part starts where the counts before it
    // end. The counts are used unchecked, so only a good record may be passed in; the offsets are
    // not valid for bytes that were already damaged.
    explicit Layout(const Bytes& bytes) {
        int n = getInt(bytes, 8);
        // The deck's cards start at byte 12 with four bytes each, so a deck of 52 puts the saved
        // count at 12 + 208 = 220.
        savedCount = 12 + 4 * n;
        // Skips the saved count and its cards: with 52 saved cards this is 220 + 4 + 208 = 432,
        // with none it is 224.
        common = savedCount + 4 + 4 * getInt(bytes, savedCount);
        // The common block is 17 values of four bytes; the clock, at index 16, is the last of
        // them.
        size_t at = common + 68;
        for (int pile = 0; pile <= 12; ++pile) {
            piles.push_back(at);
            // A pile is its count followed by two values per card, the card and its shown value,
            // so an empty pile still takes four bytes.
            at += 4 + 8 * getInt(bytes, at);
        }
        undo = at;
    }
    size_t savedCount;
    size_t common;
    std::vector<size_t> piles;
    // Offset of the undo count. Records of 17 bytes follow, four values and a flag byte, and the
    // last of them ends the record, which is why a row below finds it by counting back from the
    // end.
    size_t undo;
};

struct Row {
    std::string name;
    // Changes the bytes in place and may also change their number. The offsets were taken from the
    // good record, so each row needs a fresh copy of it.
    std::function<void(Bytes&)> damage;
    std::string reason;
};

// The rows for good, which must hold two piles with cards and an undo list that is not empty.
inline std::vector<Row> rows(const Bytes& good) {
    // The lambdas below that need the offsets capture them by value, so the rows stay usable after
    // this function has returned.
    Layout at(good);
    // Written over the second card of the deck, at byte 16, to make the first card appear twice.
    const int firstCard = getInt(good, 12);
    // Two piles with cards: the damage lands on their first cards.
    std::vector<size_t> filled;
    for (size_t pile : at.piles) {
        if (getInt(good, pile) > 0) {
            filled.push_back(pile);
        }
    }
    // The fallback to the first two piles only keeps the indexing in range; the rows that change a
    // card need piles that really hold one.
    const size_t pileA = filled.size() > 0 ? filled[0] : at.piles[0];
    const size_t pileB = filled.size() > 1 ? filled[1] : at.piles[1];
    // One more than this count claims a record for which no bytes are left.
    const int undoCount = getInt(good, at.undo);
    // Either 0 or 1, so that 1 - mode names the other mode both in the damage and in the expected
    // reason.
    const int mode = getInt(good, at.common + 5 * 4);
    return {
        {"negative deck position", [](Bytes& b) { setInt(b, 4, -1); }, "deck position -1"},
        {"deck position past the end", [](Bytes& b) { setInt(b, 4, 53); }, "deck position 53"},
        {"deck of another size", [](Bytes& b) { setInt(b, 8, 104); }, "deck of 104 cards"},
        {"card value 52 in the deck", [](Bytes& b) { setInt(b, 12, 52); }, "card 52"},
        {"card value -1 in the deck", [](Bytes& b) { setInt(b, 12, -1); }, "card -1"},
        {"a card twice in the deck", [=](Bytes& b) { setInt(b, 16, firstCard); },
         "more often than the deck"},
        {"saved order shorter than the deck", [=](Bytes& b) { setInt(b, at.savedCount, 51); },
         "saved order of 51"},
        {"saved order of 520", [=](Bytes& b) { setInt(b, at.savedCount, 520); },
         "saved order of 520"},
        {"card 100 in the saved order", [=](Bytes& b) { setInt(b, at.savedCount + 4, 100); },
         "card 100"},
        {"a card twice in the saved order",
         [=](Bytes& b) { setInt(b, at.savedCount + 8, getInt(b, at.savedCount + 4)); },
         "more often than the deck"},
        {"another game's id", [=](Bytes& b) { setInt(b, at.common + 6 * 4, 24); },
         "record of game 24"},
        {"a record of the other mode", [=](Bytes& b) { setInt(b, at.common + 5 * 4, 1 - mode); },
         "(challenge mode " + std::to_string(1 - mode) + ")"},
        {"decks field of two", [=](Bytes& b) { setInt(b, at.common + 10 * 4, 2); },
         "decks field 2"},
        // 637534209 x 52 wraps to 52 in 32 bits.
        {"decks field that wraps to the deck's size",
         [=](Bytes& b) { setInt(b, at.common + 10 * 4, 637534209); }, "decks field 637534209"},
        {"clock below -1", [=](Bytes& b) { setInt(b, at.common + 16 * 4, -2); }, "clock -2"},
        {"negative pile count", [=](Bytes& b) { setInt(b, at.piles[0], -1); }, "claims -1 cards"},
        {"pile count past the deck", [=](Bytes& b) { setInt(b, at.piles[0], 53); },
         "claims 53 cards"},
        {"pile count past the bytes", [=](Bytes& b) { setInt(b, at.piles[12], 40); },
         "claims 40 cards"},
        {"huge pile count", [=](Bytes& b) { setInt(b, at.piles[0], 0x7FFFFFFF); }, "claims"},
        {"card 60 on a pile", [=](Bytes& b) { setInt(b, pileA + 4, 60); }, "card 60"},
        {"card -1 on a pile",
         [=](Bytes& b) {
             setInt(b, pileA + 4, -1);
             // The shown value is changed along with the card, so that the two do not disagree and
             // the card itself is the reason given.
             setInt(b, pileA + 8, -1);
         },
         "card -1"},
        {"shown value of another card",
         [=](Bytes& b) { setInt(b, pileA + 8, (getInt(b, pileA + 4) + 1) % 52); }, "shows"},
        {"a card twice on the piles",
         [=](Bytes& b) {
             setInt(b, pileA + 4, getInt(b, pileB + 4));
             // Without this the old shown value would no longer belong to the copied card, and the
             // reader could complain about that instead of the duplicate.
             setInt(b, pileA + 8, -1);
         },
         "more often than the deck holds it"},
        {"negative undo count", [=](Bytes& b) { setInt(b, at.undo, -1); }, "claims -1 records"},
        {"undo count past the bytes", [=](Bytes& b) { setInt(b, at.undo, undoCount + 1); },
         "claims " + std::to_string(undoCount + 1) + " records"},
        {"undo from a pile outside the game", [=](Bytes& b) { setInt(b, at.undo + 4, 13); },
         "outside the game"},
        {"undo to pile -1", [=](Bytes& b) { setInt(b, at.undo + 8, -1); }, "outside the game"},
        {"undo of more cards than its pile holds",
         [=](Bytes& b) { setInt(b, b.size() - 17 + 8, 30); }, "more cards than its pile holds"},
        {"negative undo count of cards", [=](Bytes& b) { setInt(b, at.undo + 12, -3); },
         "moves -3 cards"},
        {"undo flag 2", [=](Bytes& b) { b[at.undo + 4 + 16] = 2; }, "undo flag 2"},
        {"bytes after the undo list", [](Bytes& b) { b.push_back(0); }, "1 bytes after"},
        {"bad magic", [](Bytes& b) { setInt(b, 0, 1956); }, "no saved game"},
        {"30001 bytes", [](Bytes& b) { b.resize(30001); }, "30001 bytes"},
    };
}

} // namespace damaged_records
