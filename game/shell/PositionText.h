// A text notation for positions, read by test fixtures and printed by failing tests and solver
// harnesses. One line per pile of the format's range, bottom card first, then an optional undo
// line:
//   0: -Kc -3h 7d        (a card is rank A23456789TJQK and suit c s h d; "-" lies face down)
//   1:
//   undo: 6 2 1 0 1; 0 1 3 0 0
// A line may be left out for an empty pile. Pyramid's undo records have six numbers each.
#pragma once

#include "game/shell/PositionFormat.h"
#include "game/shell/SolitaireState.h"

#include <string>

class PositionText {
public:
    // Every pile of the range; the undo line only when asked for.
    static std::string format(const SolitaireState& state, const PositionFormat& layout,
                              bool withUndo);
    // Fills the range's piles (and, with an undo line, the undo list) from the text; false with
    // a message naming the line on anything it cannot read.
    static bool parse(const std::string& text, SolitaireState& state, const PositionFormat& layout,
                      std::string* error);

    // "Kc", "Th", "??" for a value outside 0..51.
    static std::string cardName(int card);
    // The value of a card name, or -1.
    static int cardValue(const std::string& name);
};
