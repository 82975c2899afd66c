// La Belle Lucie's card table: layout, deal order, card placement, redeal, saved games, named
// events, new and same deal. The pointer's work (press, drop, autoplay, cheat) is in
// LaBelleLucieInput.cpp.
#include "game/variants/LaBelleLucie.h"

#include "game/dialogs/ConsoleDialog.h"
#include "game/shell/CardPlacement.h"
#include "game/shell/FennimoorCanvas.h"
#include "game/variants/LaBelleLucieState.h"
#include "sprite/ButtonMixin.h"
#include "sprite/ButtonSprite.h"
#include "sprite/RotateCardSprite.h"

#include <vector>

// Runs the card table around a position held by the state: each deal is settled in the state
// first, and the sprites then follow it. A new or same deal goes straight on to dealing, while a
// redeal first flies the fan cards together and waits for a named event that starts the dealing.
// One flag marks a redeal under way; it must stay set from the gathering until the deal order is
// built, and the other ways into a game clear it. The redeal seed is kept on the table and handed
// to the states it plays, so it outlives any one of them.
lang::StartupGlobal<LaBelleLucie::LaBelleLucieClass> LaBelleLucie::classObject;

lang::Object* LaBelleLucie::LaBelleLucieClass::newInstance() {
    return new LaBelleLucie();
}

void placeLaBelleLucieGlobals(lang::StartupTable& table) {
    table.place(lang::globalEntry<LaBelleLucie::classObject>(
        lang::StartupRun::GameUnits, lang::startup::LaBelleLucieClass, "LaBelleLucie"));
}

// The index is the pile number, so the order is binding: foundations 0 to 3 are clubs, spades,
// hearts and diamonds, and "itableauonerect" is pile 4. LaBelleLucieState::acceptsOnFoundation
// compares a card's suit with the same number, so swapping two names here would show a suit on
// another suit's rectangle.
const char* const LaBelleLucie::PILE_RECT_NAMES[RECT_COUNT] = {
    "iclubsfoundationrect", "ispadesfoundationrect", "iheartsfoundationrect",
    "idiamondsfoundationrect", "itableauonerect", "itableautworect",
    "itableauthreerect", "itableaufourrect", "itableaufiverect",
    "itableausixrect", "itableausevenrect", "itableaueightrect",
    "itableauninerect", "itableautenrect", "itableauelevenrect",
    "itableautwelverect", "itableauthirteenrect", "itableaufourteenrect",
    "itableaufifteenrect", "itableausixteenrect",
};

namespace {

const char kOwnBoard[] = "ilabellelucieboard";
// The two give-up button states that showResumedGame leaves as they are.
const int kButtonSelected = 3;
const int kButtonSelectedHover = 4;
// A fan's steps and the height it keeps to; every card lies face up.
const CardPlacement::ColumnFan kFan = {15, 18, 220, 4, false};

} // namespace

LaBelleLucie::LaBelleLucie() : m_redealSeed(0), m_redealing(false) {}

// The cast is unchecked and relies on the running state being one made by newGameState. With no
// running state the result is null, which most callers test for.
LaBelleLucieState* LaBelleLucie::getLaBelleLucieState() const {
    return static_cast<LaBelleLucieState*>(runningState());
}

// Kept here for states still to come and passed at once to the running one, so the very next
// redeal already uses it.
void LaBelleLucie::setRedealSeed(int seed) {
    m_redealSeed = seed;
    if (LaBelleLucieState* state = getLaBelleLucieState()) {
        state->setRedealSeed(seed);
    }
}

// ---- Layout and card sprites -------------------------------------------------------------------

void LaBelleLucie::childrenLoaded(sprite::DataLoader* nested) {
    CardGame::childrenLoaded(nested);
    layOutTable(nested, PILE_RECT_NAMES, RECT_COUNT, {"icardsparkle_foundationcomplete", "fpo_lbl"});
    resumeGame();
}

// A foundation shifts one unit right and one up for every three cards: indexes 0 to 2 lie on the
// rectangle's place, index 12 lies 4 to the right and 4 higher. A fan's offset depends on its size
// as well as the index, because the fan keeps to a set height.
void LaBelleLucie::placeOf(int pile, int index, int& x, int& y) {
    CardGame::placeOf(pile, index, x, y);
    if (pile < LaBelleLucieState::FIRST_FAN) {
        // A slight staircase shows a foundation's depth.
        x += index / 3;
        y -= index / 3;
        return;
    }
    LaBelleLucieState* state = getLaBelleLucieState();
    // Without a state the card is treated as the top one of its pile.
    int count = state != nullptr ? state->getPileSize(pile) : index + 1;
    y += CardPlacement::columnOffset(kFan, count, 0, index);
}

void LaBelleLucie::syncCardSprites() {
    if (getLaBelleLucieState() == nullptr) {
        return;
    }
    showPosition(0, LaBelleLucieState::PILE_COUNT - 1, false);
    FennimoorCanvas* canvas = getCanvas();
    if (canvas != nullptr) {
        canvas->updateUndoButton();
    }
}

// ---- Deal, redeal, undo ----------------------------------------------------------------------

void LaBelleLucie::buildDealOrder() {
    // An entry is a pile and an index, taken from the bottom card up. A new deal starts at pile 0
    // so the aces are dealt too; where they stay in the deck, the foundations are empty and add no
    // entries.
    LaBelleLucieState* state = getLaBelleLucieState();
    setDealInterval(DEAL_INTERVAL);
    if (state == nullptr) {
        return;
    }
    // The position is dealt already (the redeal's three and one made two twos): the order
    // walks it, fan by fan.
    int first = m_redealing ? LaBelleLucieState::FIRST_FAN : 0;
    for (int pile = first; pile < LaBelleLucieState::PILE_COUNT; ++pile) {
        for (int i = 0; i < state->getPileSize(pile); ++i) {
            addDealEntry(pile, i);
        }
    }
}

// Splits the sprites into two groups, keeping the order within each, and writes them back to the
// same array. With 9 cards on the foundations, the 43 others come first and those 9 fill the end.
// Without a state nothing counts as staying and the order is unchanged.
void LaBelleLucie::keepFoundationSpritesLast() {
    LaBelleLucieState* state = getLaBelleLucieState();
    std::vector<sprite::RotateCardSprite*> dealt;
    std::vector<sprite::RotateCardSprite*> kept;
    for (int i = 0; i < getCardSpriteCount(); ++i) {
        sprite::RotateCardSprite* card = getCardSprite(i);
        // A sprite stays only if it is visible and its index really exists on that foundation in
        // the position.
        bool stays = state != nullptr && card->isVisible() && card->pile >= 0 &&
                     card->pile < LaBelleLucieState::FIRST_FAN &&
                     card->index < state->getPileSize(card->pile);
        (stays ? kept : dealt).push_back(card);
    }
    dealt.insert(dealt.end(), kept.begin(), kept.end());
    for (int i = 0; i < getCardSpriteCount(); ++i) {
        m_cardSprites.set(i, dealt[i]);
    }
}

void LaBelleLucie::startDealing() {
    if (!enterDealing()) {
        return;
    }
    // Must come before the deal order is armed, since the deal takes sprites from the front of the
    // array.
    if (m_redealing) {
        keepFoundationSpritesLast();
    }
    buildDealOrder();
    // Cleared only now, because buildDealOrder reads it to choose its first pile.
    m_redealing = false;
    armDeal();
}

void LaBelleLucie::buildMoveTable() {
    LaBelleLucieState* state = getLaBelleLucieState();
    if (state != nullptr) {
        state->buildMoveTable();
    }
}

bool LaBelleLucie::isOutOfMoves() {
    FennimoorCanvas* canvas = getCanvas();
    LaBelleLucieState* state = getLaBelleLucieState();
    if (canvas == nullptr || state == nullptr ||
        canvas->getState() != FennimoorCanvas::STATE_PLAYING) {
        return false;
    }
    // hasAnyMove only reads the table, so the table is rebuilt to match the position before it is
    // asked.
    state->buildMoveTable();
    return !state->hasAnyMove();
}

// Works from the move table as last built, so callers must have it up to date; playToPile gets
// that from the state's moveCards. In a lost game the shimmer is left as it is.
void LaBelleLucie::updateShimmer() {
    FennimoorCanvas* canvas = getCanvas();
    LaBelleLucieState* state = getLaBelleLucieState();
    if (canvas != nullptr && state != nullptr && !canvas->isGameLost()) {
        setReshuffleShimmer(!state->hasAnyMove());
    }
}

bool LaBelleLucie::newDeal(int first, int second) {
    auto* state = static_cast<LaBelleLucieState*>(beginNewDeal(first, second, getDeckGameId()));
    state->setRedealSeed(m_redealSeed);
    // Were this still set, the deal order would skip the foundations and leave out the aces.
    m_redealing = false;
    state->newDeal();
    return dealNewGame();
}

void LaBelleLucie::redeal() {
    if (!beginRedeal()) {
        return;
    }
    m_redealing = true;
    for (int i = 0; i < getCardSpriteCount(); ++i) {
        sprite::RotateCardSprite* card = getCardSprite(i);
        // Cards on the foundations keep their place through a redeal, so only fan cards fly to the
        // gathering point.
        if (card->isVisible() && card->pile >= LaBelleLucieState::FIRST_FAN) {
            add(card);
            card->moveTo(m_gatherX, m_gatherY, GatherFrames);
        }
    }
    // The dealing itself starts in onNamedEvent, when "Delay shuffle Redeal" arrives after this
    // delay.
    awaitRedeal(REDEAL_DELAY);
}

void LaBelleLucie::undo() {
    LaBelleLucieState* state = getLaBelleLucieState();
    if (state == nullptr) {
        return;
    }
    state->undoLastMove();
    syncCardSprites();
    // Once a move is taken back, that same move is open again, so the table need not be searched
    // for one.
    setReshuffleShimmer(false);
}

// ---- Saved games and resume ----------------------------------------------------------------------

bool LaBelleLucie::acceptLoadedState(SolitaireState* state, bool current) {
    // Only the game in progress gets the seed here; sameDeal sets it on its own restored state.
    if (current) {
        static_cast<LaBelleLucieState*>(state)->setRedealSeed(m_redealSeed);
    }
    return true;
}

SolitaireState* LaBelleLucie::newGameState() {
    return new LaBelleLucieState(getUser());
}

bool LaBelleLucie::resumeGame() {
    showOwnBoard(kOwnBoard);
    // A resumed game shows cards already dealt, so no redeal may be left pending from the table
    // before.
    m_redealing = false;
    return resumeTable();
}

void LaBelleLucie::showResumedGame() {
    syncCardSprites();
    ConsoleDialog* console = ConsoleDialog::cast(getCanvas()->getConsoleDialog());
    sprite::ButtonSprite* giveUp = console != nullptr ? console->getGiveUpButton() : nullptr;
    if (giveUp != nullptr && giveUp->getState() != kButtonSelected &&
        giveUp->getState() != kButtonSelectedHover) {
        giveUp->setState(sprite::ButtonMixin::NORMAL);
    }
    // Drops, double clicks and autoplay look moves up in this table, so it has to match the
    // position just shown.
    getLaBelleLucieState()->buildMoveTable();
}

// ---- Named events ----------------------------------------------------------------------------

int LaBelleLucie::onNamedEvent(lang::String* eventName) {
    // The shared table events are handled first, and their result is returned even when the
    // redeal's dealing starts below.
    int handled = onTableEvent(eventName);
    if (eventName != nullptr && getCanvas() != nullptr &&
        eventName->equals("Delay shuffle Redeal")) {
        startDealing();
    }
    return handled;
}

void LaBelleLucie::sameDeal() {
    m_redealing = false;
    // When there is no snapshot to restore, nothing is dealt.
    if (restoreSameDealState()) {
        if (LaBelleLucieState* state = getLaBelleLucieState()) {
            state->setRedealSeed(m_redealSeed);
        }
        startDealing();
    }
}
