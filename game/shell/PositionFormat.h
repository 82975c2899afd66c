// What a game's saved record and text notation need to know of its position: the pile range,
// how each card is written, and which undo form the game records.
#pragma once

struct PositionFormat {
    enum CardForm {
        // Per card its value and its shown value (every game but Freecell).
        CARD_AND_SHOWN,
        // Per card its shown value alone; every card lies face up (Freecell).
        SHOWN_ONLY,
    };
    enum UndoForm {
        // from, to, count, extra and a flag byte.
        FIVE_VALUES,
        // Pyramid's six ints: two piles, two cards, two indexes.
        SIX_VALUES,
    };

    int firstPile;
    int lastPile;
    CardForm cardForm;
    UndoForm undoForm;
};
