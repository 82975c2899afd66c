// Canfield's card table: layout, deal order, card placement, saved games, named events, new deal. The pointer's work (press, drop, stock, autoplay) is in CanfieldInput.cpp.
#include "game/variants/Canfield.h"

#include "game/shell/CardPlacement.h"
#include "game/shell/FennimoorCanvas.h"
#include "game/variants/CanfieldState.h"
#include "platform/kernel/kernel.h"
#include "sprite/AnimateSprite.h"
#include "sprite/RotateCardSprite.h"

#include <algorithm>
#include <string>

// Sets up the Canfield table and keeps its card sprites in step with the position held by
// CanfieldState. Loading the layout places the piles, finds the base-rank markers and then resumes
// a game; a new deal prepares the state first and then queues the cards to be dealt. After an
// undo, a resume or a settling event, syncCardsToState redraws the piles from the position, so the
// state is the authority and the sprites follow. placeOf turns a pile and index into a screen
// place, and placeCardSprite flies or sets a card there.
lang::StartupGlobal<Canfield::CanfieldClass> Canfield::classObject;

lang::Object* Canfield::CanfieldClass::newInstance() {
    return new Canfield();
}

void placeCanfieldGlobals(lang::StartupTable& table) {
    table.place(lang::globalEntry<Canfield::classObject>(lang::StartupRun::GameUnits,
                                                         lang::startup::CanfieldClass, "Canfield"));
}

// The index is the pile number, so the order must match CanfieldState's piles: the stock's
// rectangle is at 9, the number getStockPile returns.
const char* const Canfield::PILE_RECT_NAMES[PILE_COUNT] = {
    "ireservepilerect",      "iclubsfoundationrect", "ispadesfoundationrect",
    "iheartsfoundationrect", "idiamondsfoundationrect", "itableauonerect",
    "itableautworect",       "itableauthreerect",    "itableaufourrect",
    "istockpilerect",        "idiscardpilerect",
};

namespace {

const char kOwnBoard[] = "icanfieldtable";
// A tableau pile's face-down and face-up steps and the height it keeps to.
const CardPlacement::ColumnFan kColumn = {15, 18, 220, 4, false};

} // namespace

Canfield::Canfield() {
    // The array has no initial value, and the markers are only looked up in childrenLoaded; until
    // then null tells the other methods to pass them over.
    for (sprite::AnimateSprite*& marker : m_markers) {
        marker = nullptr;
    }
}

CanfieldState* Canfield::getCanfieldState() const {
    return static_cast<CanfieldState*>(runningState());
}

// ---- Layout ----------------------------------------------------------------------------------

void Canfield::childrenLoaded(sprite::DataLoader* nested) {
    CardGame::childrenLoaded(nested);
    layOutTable(nested, PILE_RECT_NAMES, PILE_COUNT,
                {"icardsparkle_foundationcomplete", "fpo_canfield"});
    for (int i = 0; i < MARKER_COUNT; ++i) {
        // The layout counts the markers from 1, so m_markers[0] is "cardsuitid1".
        std::string name = "cardsuitid" + std::to_string(i + 1);
        sprite::SpriteBase* marker = getSprite(name.c_str());
        // The class test guards the cast: a sprite of another class counts as missing, and the
        // table works on without that marker.
        m_markers[i] = marker != nullptr && marker->isInstanceOf("AnimateSprite")
                           ? static_cast<sprite::AnimateSprite*>(marker)
                           : nullptr;
        if (m_markers[i] == nullptr) {
            OutputDebugStringA(("Canfield: no base-rank marker \"" + name + "\"\n").c_str());
        }
    }
    // Resuming comes last because a loaded game shows its base rank on the markers and its cards
    // on the piles set up above.
    resumeGame();
}

void Canfield::showBaseRank(int frame) {
    for (sprite::AnimateSprite* marker : m_markers) {
        // A negative frame leaves the markers as they are, neither changed nor hidden.
        if (marker != nullptr && frame >= 0) {
            marker->setFrame(frame);
            marker->setVisible(true);
        }
    }
}

int Canfield::getMarkerFrame() const {
    // The first marker speaks for all, since showBaseRank gives the same frame to each one
    // present.
    return m_markers[0] != nullptr ? m_markers[0]->getFrame() : -1;
}

void Canfield::placeOf(int pile, int index, int& x, int& y) {
    CardGame::placeOf(pile, index, x, y);
    CanfieldState* state = getCanfieldState();
    // Without a position the card is taken as the top one of its pile.
    int count = state != nullptr ? state->getPileSize(pile) : index + 1;
    if (pile >= CanfieldState::FIRST_TABLEAU && pile <= CanfieldState::LAST_TABLEAU) {
        // The face-down count is capped at the pile size, so an empty or wholly face-down pile
        // never reports more hidden cards than it holds.
        int faceDown = state != nullptr ? std::min(state->firstFaceUpIndex(pile), count) : 0;
        y += CardPlacement::columnOffset(kColumn, count, faceDown, index);
    } else if (pile == CanfieldState::DISCARD && state != nullptr && state->m_drawCount != 1) {
        // The discard fans out only when more than one card is turned at a time; with a draw count
        // of 1 it is stacked like the other piles below.
        x += CardPlacement::discardOffset(count, index, DISCARD_FAN);
    } else {
        // Whole-number division shifts the stack one pixel right and up for every three cards:
        // indexes 0 to 2 stay put, index 7 moves by 2.
        x += index / 3;
        y -= index / 3;
    }
}

void Canfield::placeCardSprite(sprite::RotateCardSprite* card, bool animate) {
    // A card on no pile has no place to go to; it is only turned back upright by undoing its
    // current rotation.
    if (card->pile < 0 || card->pile >= PILE_COUNT) {
        card->rotate(-card->getRotation());
        return;
    }
    int x = 0;
    int y = 0;
    placeOf(card->pile, card->index, x, y);
    // A frame for every 80 pixels; a flight of fewer than four frames takes five.
    CardPlacement::flyCard(card, x, y, animate, [](int distance) {
        // A distance of 239 gives 3 frames and is raised to 5, 240 gives 4 and stays 4, and 400
        // gives 6.
        int frames = distance / 80 + 1;
        return frames < 4 ? 5 : frames;
    });
}

void Canfield::syncCardsToState() {
    CanfieldState* state = getCanfieldState();
    if (state == nullptr) {
        return;
    }
    // The reserve's top is exposed in the position first, so that the sprites placed next already
    // show it.
    state->exposeReserveTop();
    showPosition(CanfieldState::RESERVE, CanfieldState::DISCARD, true);
    if (getCanvas() != nullptr) {
        getCanvas()->updateUndoButton();
    }
}

// ---- Deal and moves ----------------------------------------------------------------------------

void Canfield::startDealing() {
    if (!enterDealing()) {
        return;
    }
    CanfieldState* state = getCanfieldState();
    if (state != nullptr) {
        for (int i = 0; i < state->getPileSize(CanfieldState::RESERVE); ++i) {
            addDealEntry(CanfieldState::RESERVE, i);
        }
        // The base card lies on its suit's foundation already; the empty ones are skipped.
        for (int f = CanfieldState::FIRST_FOUNDATION; f <= CanfieldState::LAST_FOUNDATION; ++f) {
            // An empty foundation has no card at index 0 to deal.
            if (state->getPileSize(f) > 0) {
                addDealEntry(f, 0);
            }
        }
        for (int t = CanfieldState::FIRST_TABLEAU; t <= CanfieldState::LAST_TABLEAU; ++t) {
            addDealEntry(t, 0);
        }
        showBaseRank(state->placeBaseCard());
    }
    setDealInterval(DEAL_INTERVAL);
    showOwnBoard(kOwnBoard);
    // The deal is armed last, once its entries, interval and board are set.
    armDeal();
}

void Canfield::buildMoveTable() {
    CanfieldState* state = getCanfieldState();
    if (state != nullptr) {
        state->findMoves(false);
    }
}

bool Canfield::newDeal(int first, int second) {
    auto* state =
        static_cast<CanfieldState*>(beginNewDeal(first, second, ChallengeLadder::CANFIELD));
    state->m_deck->resetDeck();
    // The deck is reset and the turn limits are applied before the deal, so the state is complete
    // when dealNewGame takes over.
    applyDeckTurns(state);
    state->deal();
    return dealNewGame();
}

void Canfield::undo() {
    CanfieldState* state = getCanfieldState();
    if (state == nullptr) {
        return;
    }
    state->undoMove();
    // The sprites are set from the whole position instead of replaying the move backwards, which
    // also puts them right when nothing was undone.
    syncCardsToState();
}

// ---- Saved games and resume ----------------------------------------------------------------------

bool Canfield::acceptLoadedState(SolitaireState* state, bool) {
    auto* canfield = static_cast<CanfieldState*>(state);
    // The base rank counts from 1 and the marker frames from 0, so rank 1 shows frame 0.
    showBaseRank(canfield->getBaseRank() - 1);
    canfield->m_restored = true;
    canfield->setMoveMark(true);
    return true;
}

SolitaireState* Canfield::newGameState() {
    return new CanfieldState(getUser());
}

void Canfield::showResumedGame() {
    showOwnBoard(kOwnBoard);
    CanfieldState* state = getCanfieldState();
    // The turn limits go in before the sprites are placed, because placeOf reads the draw count to
    // decide whether the discard fans out.
    applyDeckTurns(state);
    syncCardsToState();
    state->findMoves(false);
    state->setMoveMark(true);
}

// ---- Named events ----------------------------------------------------------------------------

int Canfield::onNamedEvent(lang::String* eventName) {
    // The shared table events run first, and their result is what every path returns; the sync
    // below doesn't alter it.
    int handled = onTableEvent(eventName);
    if (eventName == nullptr || getCanvas() == nullptr) {
        return handled;
    }
    if (eventName->equals("Delay card state update") ||
        eventName->equals("UpdateCardsToState") ||
        eventName->equals("Make sure cards in stockpile are face down")) {
        // The position is whole at every move; once the cards settle, the sprites match it.
        if (!isPlaying()) {
            return handled;
        }
        // Syncing during a flight or a drag would pull cards out of their motion or out of the
        // player's hand.
        if (!anyCardSpriteMoving() && !hasHeldCards()) {
            syncCardsToState();
        } else {
            // Asks for an event that leads back to this branch, so the sync is tried again until
            // the cards have settled or play has stopped.
            notify(3, "Delay card state update");
        }
    }
    return handled;
}
