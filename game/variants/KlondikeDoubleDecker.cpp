// The double decker's layout names, small-card placement and class object.
#include "game/variants/KlondikeDoubleDecker.h"

#include "game/shell/CardPlacement.h"
#include "game/shell/FennimoorCanvas.h"
#include "game/variants/KlondikeState.h"

#include <algorithm>
#include <cstring>

lang::StartupGlobal<KlondikeDoubleDecker::KlondikeDoubleDeckerClass>
    KlondikeDoubleDecker::classObject;

lang::Object* KlondikeDoubleDecker::KlondikeDoubleDeckerClass::newInstance() {
    return new KlondikeDoubleDecker();
}

void placeKlondikeDoubleDeckerGlobals(lang::StartupTable& table) {
    table.place(lang::globalEntry<KlondikeDoubleDecker::classObject>(
        lang::StartupRun::GameUnits, lang::startup::KlondikeDoubleDeckerClass,
        "KlondikeDoubleDecker"));
}

const char* const KlondikeDoubleDecker::DD_PILE_RECT_NAMES[DD_RECT_COUNT] = {
    "istockpilerect",           "idiscardpilerect",       "iclubsfoundationrect",
    "ispadesfoundationrect",    "iheartsfoundationrect",  "idiamondsfoundationrect",
    "iclubsfoundationrect1",    "ispadesfoundationrect1", "iheartsfoundationrect1",
    "idiamondsfoundationrect1", "itableauonerect",        "itableautworect",
    "itableauthreerect",        "itableaufourrect",       "itableaufiverect",
    "itableausixrect",          "itableausevenrect",      "itableaueightrect",
    "itableauninerect",
};

namespace {

// The stock's and foundations' cards stand out a pixel right and up for every sixth card, the
// discard's a pixel right for every fifth.
const int kPileStep = 6;
const int kDiscardStep = 5;
// The small cards' column steps.
const CardPlacement::ColumnFan kColumn = {14, 16, 220, 4, true};

} // namespace

bool KlondikeDoubleDecker::isInstanceOf(const char* className) const {
    return std::strcmp(className, "Klondike") == 0 || Klondike::isInstanceOf(className);
}

void KlondikeDoubleDecker::placeOf(int pile, int index, int& x, int& y) {
    CardGame::placeOf(pile, index, x, y);
    KlondikeState* state = getKlondikeState();
    int count = state != nullptr ? state->getPileSize(pile) : index + 1;
    if (state != nullptr ? state->isTableau(pile) : pile >= 10) {
        int faceDown = state != nullptr ? std::min(state->firstFaceUpIndex(pile), count) : 0;
        y += CardPlacement::columnOffset(kColumn, count, faceDown, index);
    } else if (pile == KlondikeState::DISCARD) {
        x += index / kDiscardStep;
        if (count >= 3 && index > count - 4) {
            x += DD_DISCARD_FAN_START + (index - count) * DD_DISCARD_FAN;
        } else if (count == 2 && index == 1) {
            x += DD_DISCARD_FAN;
        }
    } else {
        x += index / kPileStep;
        y -= index / kPileStep;
    }
}

void KlondikeDoubleDecker::rebuildCardSprites() {
    // Piles brought forward bottom card first, so each column's cards lie in order over the
    // cards of the columns before it.
    if (KlondikeState* state = getKlondikeState()) {
        showPosition(state->m_firstPile, state->m_lastPile, true);
    }
    FennimoorCanvas* canvas = getCanvas();
    if (canvas != nullptr) {
        canvas->updateUndoButton();
    }
}
