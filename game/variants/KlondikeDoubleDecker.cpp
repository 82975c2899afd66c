// The double decker's layout names, small-card placement and class object.
#include "game/variants/KlondikeDoubleDecker.h"

#include "game/shell/FennimoorCanvas.h"
#include "game/variants/KlondikeState.h"
#include "sprite/RotateCardSprite.h"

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

} // namespace

bool KlondikeDoubleDecker::isInstanceOf(const char* className) const {
    return std::strcmp(className, "KlondikeDoubleDecker") == 0 || Klondike::isInstanceOf(className);
}

void KlondikeDoubleDecker::placeOf(int pile, int index, int& x, int& y) {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    getPileRect(pile, left, top, width, height);
    x = left - PILE_ORIGIN_DX + getCardWidth() / 2;
    y = top - PILE_ORIGIN_DY + getCardHeight() / 2;
    KlondikeState* state = getKlondikeState();
    int count = state != nullptr ? state->getPileSize(pile) : index + 1;
    if (state != nullptr ? state->isTableau(pile) : pile >= 10) {
        int faceDown = state != nullptr ? std::min(state->firstFaceUpIndex(pile), count) : 0;
        y +=
            columnOffset(count, faceDown, index, DD_FACE_DOWN_STEP, DD_FACE_UP_STEP, COLUMN_HEIGHT);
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
    Klondike::rebuildCardSprites();
    // Piles brought forward bottom card first, so each column's cards lie in order over the
    // cards of the columns before it.
    KlondikeState* state = getKlondikeState();
    for (int pile = 0; state != nullptr && pile <= state->m_lastPile; ++pile) {
        for (int index = 0; index < state->getPileSize(pile); ++index) {
            sprite::RotateCardSprite* card = spriteAt(pile, index);
            if (card != nullptr && !isHeld(card)) {
                add(card);
            }
        }
    }
    FennimoorCanvas* canvas = getCanvas();
    if (canvas != nullptr) {
        canvas->updateUndoButton();
    }
}
