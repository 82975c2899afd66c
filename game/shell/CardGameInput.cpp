// CardGame: the pointer and the keys: the press, the held cards under the pointer with the lean
// of a single card, click or drop at the release, the hit tests, and the shared key body.
#include "game/shell/CardGame.h"

#include "game/dialogs/ConsoleDialog.h"
#include "game/shell/ChallengeLadder.h"
#include "game/shell/FennimoorCanvas.h"
#include "game/shell/GameContext.h"
#include "game/shell/SolitaireState.h"
#include "lang/ObjectLock.h"
#include "platform/kernel/kernel.h"
#include "sprite/GameCanvas3.h"
#include "sprite/RotateCardSprite.h"
#include "window/Event.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Turns pointer and key events into moves of the held cards. A press records how far the card
// under the pointer lies from it, pointer moves lay out m_heldCards with that offset, and a
// release is passed on as a click or handed to dropHeldCards. Hit tests walk the card sprites and
// skip held ones, which isHeld recognises only while the canvas is in STATE_CARDS_MOVING. Space
// switches autoplay, and two letter keys work in debug mode.
constexpr int KeySpace = 32;
// Frames before the cheat runs again once disarmed.
constexpr int CheatRepeatDelay = 10;

// Vertical steps of a held fan: the second card always 18 below the first, then a step that
// tightens from eight cards on (small cards: 16 and 10).
constexpr int SecondCardStep = 18;
constexpr int FanStep = 18;
constexpr int TightFanStep = 12;
constexpr int SmallFanStep = 16;
constexpr int SmallTightFanStep = 10;
constexpr int TightFanFrom = 8;

// The angle in (-180, 180].
double signedAngle(double degrees) {
    // Loops rather than a single correction, so angles several turns away are folded too: 350
    // becomes -10, 730 becomes 10, and -180 becomes 180.
    while (degrees > 180.0)
        degrees -= 360.0;
    while (degrees <= -180.0)
        degrees += 360.0;
    return degrees;
}

// A missing sprite or a hidden one counts as not hit, so callers may pass a pop-up menu that does
// not exist.
bool visibleAndContains(sprite::SpriteBase* sprite, int x, int y) {
    return sprite != nullptr && sprite->isVisible() && sprite->contains(x, y);
}

// The square reaches half its side from the point each way, both ends included.
bool overlapsSquare(util::Rectangle* bounds, int x, int y, int side) {
    // Whole-number half: a side of 13 reaches 6 pixels each way. With side 6, a card at x 100 and
    // 71 wide is met from x 97 to 173.
    int half = side / 2;
    return bounds->x <= x + half && x - half < bounds->x + bounds->width && bounds->y <= y + half &&
           y - half < bounds->y + bounds->height;
}

} // namespace

// ---- Press, drag, release --------------------------------------------------------------------

void CardGame::recordPress(window::Event* event) {
    // The event's own time: input waits in a queue for the next frame, and a release timed at
    // its arrival would otherwise seem to come before a press timed when it is handled.
    m_pressTime = event->when != 0 ? event->when : GetTickCount();
    // The release adds up the distances from this point to tell a click from a drag.
    m_pressX = event->x;
    m_pressY = event->y;
}

// Takes the grab offset from the frontmost visible card under the pointer, then leaves the press
// to the base dialog. The offset must be stored first, since layoutHeldCards uses it once cards
// are held.
int CardGame::mousePressed(window::Event* event) {
    if (hasState())
        m_state->m_changed = false;
    if (isPlaying()) {
        // The guard ends with this block, so the children are no longer locked by it when the base
        // handler runs.
        ObjectLock guard(getChildren(), true);
        // Last child first: where cards overlap, the later one is hit, and the break keeps the
        // cards beneath it from replacing the offset.
        for (int i = getChildren()->size() - 1; i >= 0; i--) {
            auto* child = static_cast<sprite::SpriteBase*>(getChildren()->elementAt(i));
            if (!child->isInstanceOf("RotateCardSprite") || !child->isVisible() ||
                !child->contains(event->x, event->y))
                continue;
            // A visible menu lying over the card takes the press; without this test a card behind
            // the menu could be picked up.
            FennimoorCanvas* canvas = getCanvas();
            if (canvas != nullptr &&
                (visibleAndContains(canvas->getPopUpMenu(), event->x, event->y) ||
                 visibleAndContains(canvas->getChallengePopUpMenu(), event->x, event->y)))
                return CONSUMED;
            // Card minus pointer, so adding the pointer gives the card's place back: a card at x
            // 200 grabbed at 215 stores -15.
            m_grabDx = child->getX() - event->x;
            m_grabDy = child->getY() - event->y;
            break;
        }
    }
    return sprite::DialogSprite::mousePressed(event);
}

bool CardGame::mouseMoved(window::Event* event) {
    // Held cards are moved before the base dialog sees the event, so it finds them at their new
    // place.
    if (hasHeldCards())
        layoutHeldCards(event);
    return sprite::DialogSprite::mouseMoved(event);
}

int CardGame::mouseReleased(window::Event* event) {
    return releaseOnCardTable(event);
}

// A release that is both quick and close to the press goes to the base dialog as a click, and
// nothing is dropped here. If either limit is reached it is a drop, and the release is consumed
// whatever dropHeldCards returns.
int CardGame::releaseOnCardTable(window::Event* event) {
    if (!hasHeldCards())
        return sprite::DialogSprite::mouseReleased(event);
    // Unsigned, so the difference stays right when the tick count wraps round between press and
    // release.
    unsigned elapsed = event->when - m_pressTime;
    // Sideways and vertical distance are added, not measured along the diagonal: 3 right and 4
    // down count as 7.
    int moved = std::abs(event->x - m_pressX) + std::abs(event->y - m_pressY);
    if (elapsed < ClickMilliseconds && moved < ClickPixels)
        return sprite::DialogSprite::mouseReleased(event);
    FennimoorCanvas* canvas = getCanvas();
    if (canvas != nullptr)
        canvas->notifyIn(1, "Sound: place card", 0, nullptr, nullptr);
    dropHeldCards(event);
    return CONSUMED;
}

// Accepts no pile: it sounds the wrong placement and hides the highlight, while m_heldCards stays
// as it was.
bool CardGame::dropHeldCards(window::Event*) {
    FennimoorCanvas* canvas = getCanvas();
    if (canvas != nullptr)
        canvas->notifyIn(1, "Sound: wrong placement card", 0, nullptr, nullptr);
    if (m_selectionHighlight != nullptr)
        m_selectionHighlight->setVisible(false);
    return true;
}

// ---- Held cards ------------------------------------------------------------------------------

void CardGame::layoutHeldCards(window::Event* event) {
    int count = m_heldCards.size();
    if (count == 0)
        return;
    FennimoorCanvas* canvas = getCanvas();
    // isHeld answers false in any other state, and the hit tests and showPosition would then treat
    // the held cards as cards on the table.
    if (canvas != nullptr && canvas->getState() != FennimoorCanvas::STATE_CARDS_MOVING)
        canvas->setState(FennimoorCanvas::STATE_CARDS_MOVING);
    bool small = canvas != nullptr && canvas->usesSmallCards();
    bool tight = count >= TightFanFrom;
    int step =
        small ? (tight ? SmallTightFanStep : SmallFanStep) : (tight ? TightFanStep : FanStep);
    // A single card is centred sideways on the pointer and starts a quarter of its height above
    // it; a fan keeps the offset at which it was grabbed.
    int offset = count > 1 ? m_grabDy : -(m_cardHeight / 4);
    int x = count > 1 ? event->x + m_grabDx : event->x - m_cardWidth / 2;
    // With eight large cards the offsets from the first are 0, 18, 30, 42 and so on to 90; with
    // seven the step stays 18 and the last lies at 108.
    for (int i = 0; i < count; i++) {
        auto* card = static_cast<sprite::RotateCardSprite*>(m_heldCards.elementAt(i));
        // Must come before setLocation, because the lean is worked out from the card's old x.
        if (count == 1)
            tiltHeldCard(card, x);
        if (i == 1)
            offset += SecondCardStep;
        else if (i > 1)
            offset += step;
        card->setLocation(x, event->y + offset);
        add(card);
    }
}

void CardGame::tiltHeldCard(sprite::RotateCardSprite* card, int newX) {
    double angle = signedAngle(card->getRotation());
    int oldX = card->getX();
    double tilted = angle;
    if (newX > oldX)
        tilted = std::min(angle + std::min((newX - oldX) / 3.0, 1.5), MaxTilt);
    else if (newX < oldX)
        tilted = std::max(angle - std::min((oldX - newX) / 3.0, 1.5), -MaxTilt);
    // rotate takes the change, not the angle to reach.
    card->rotate(tilted - angle);
}

// Brings each held card back towards upright by at most TiltPerFrame a call. The signed angle
// makes a card at 350 degrees turn forward by 10 rather than back by 350.
void CardGame::rightHeldCards() {
    for (int i = 0; i < m_heldCards.size(); i++) {
        auto* card = static_cast<sprite::RotateCardSprite*>(m_heldCards.elementAt(i));
        double angle = signedAngle(card->getRotation());
        if (angle == 0.0)
            continue;
        // The limit at 0 stops the last step from swinging the card past upright.
        double righted =
            angle > 0.0 ? std::max(angle - TiltPerFrame, 0.0) : std::min(angle + TiltPerFrame, 0.0);
        card->rotate(righted - angle);
    }
}

// Being in m_heldCards is not enough: the canvas must also be in STATE_CARDS_MOVING, so without a
// canvas no card is held.
bool CardGame::isHeld(sprite::SpriteBase* card) {
    FennimoorCanvas* canvas = getCanvas();
    if (canvas == nullptr || canvas->getState() != FennimoorCanvas::STATE_CARDS_MOVING)
        return false;
    return m_heldCards.indexOf(card) >= 0;
}

// Compares pile and index, not the sprite, and unlike isHeld does not ask for the canvas state.
bool CardGame::isHeldCardAt(int pile, int index) {
    for (int i = 0; i < m_heldCards.size(); i++) {
        auto* card = static_cast<sprite::RotateCardSprite*>(m_heldCards.elementAt(i));
        if (card->pile == pile && card->index == index)
            return true;
    }
    return false;
}

bool CardGame::hasHeldCards() {
    return m_heldCards.size() > 0;
}

// ---- Hit tests -------------------------------------------------------------------------------

bool CardGame::cardAtPoint(int& pile, int& index, int x, int y) {
    int side = getDropTargetSize();
    ObjectLock guard(getChildren(), true);
    for (int i = getChildren()->size() - 1; i >= 0; i--) {
        auto* child = static_cast<sprite::SpriteBase*>(getChildren()->elementAt(i));
        if (!child->isInstanceOf("RotateCardSprite") || !child->isVisible() || isHeld(child))
            continue;
        // A near miss counts too: the square around the point makes dropping beside a card easier.
        if (!child->contains(x, y) && !overlapsSquare(child->getBounds(), x, y, side))
            continue;
        // A hit has a side effect: it marks the game as in progress. Use topCardAt or pileAtPoint
        // for a test that must not do so.
        FennimoorCanvas* canvas = getCanvas();
        if (canvas != nullptr)
            canvas->setGameInProgress(true);
        // The index comes from indexOfCardSprite, not from the card's own index field, while the
        // pile is the card's field.
        index = indexOfCardSprite(child);
        pile = static_cast<sprite::RotateCardSprite*>(child)->pile;
        return true;
    }
    pile = -1;
    index = -1;
    return false;
}

// Goes through m_cardSprites from the start and takes the first hit, with no margin round the
// card. A miss sets pile to -1.
bool CardGame::pileAtPoint(int x, int y, int& pile) {
    for (int i = 0; i < m_cardSprites.length; i++) {
        sprite::RotateCardSprite* card = m_cardSprites.get(i);
        if (card != nullptr && card->isVisible() && !isHeld(card) && card->contains(x, y)) {
            pile = card->pile;
            return true;
        }
    }
    pile = -1;
    return false;
}

// Side of the square cardAtPoint lays round the pointer. Challenges use their base game's size: 14
// is a Klondike challenge, so 16, or 8 pixels each way. Without a canvas the default applies.
int CardGame::getDropTargetSize() {
    FennimoorCanvas* canvas = getCanvas();
    int base = canvas != nullptr ? ChallengeLadder::baseGameOf(canvas->getCurrentId()) : -1;
    switch (base) {
    case ChallengeLadder::LABELLELUCIE:
    case ChallengeLadder::TRIPEAKS:
    case ChallengeLadder::FORTY:
    case ChallengeLadder::SPIDER:
        return 6;
    case ChallengeLadder::KLONDIKE:
        return 16;
    case ChallengeLadder::FREECELL:
        return 13;
    case ChallengeLadder::ADDICTION:
        return 4;
    case ChallengeLadder::PYRAMID:
        return 7;
    case ChallengeLadder::NESTOR:
        return 17;
    case ChallengeLadder::CANFIELD:
        return 28;
    default:
        return 10;
    }
}

// ---- Keys ------------------------------------------------------------------------------------

bool CardGame::handleSpaceKey() {
    // Space switches autoplay on only during play; while it is on, the key stops it.
    if (!m_autoplayOn && isPlaying()) {
        m_autoplayOn = true;
    } else if (m_autoplayOn) {
        stopAutoplay();
    }
    // The first step is tried at once. If none can be made, autoplay is stopped again and the key
    // counts as unhandled.
    if (m_autoplayOn && isPlaying() && autoplayStep()) {
        FennimoorCanvas* canvas = getCanvas();
        if (canvas != nullptr)
            canvas->setState(FennimoorCanvas::STATE_PLAYING);
        return true;
    }
    stopAutoplay();
    return false;
}

int CardGame::keyPressed(int key) {
    FennimoorCanvas* canvas = getCanvas();
    bool debug = GameContext::get().isDebugMode();
    if (key == KeySpace) {
        if (handleSpaceKey())
            return CONSUMED;
    } else if ((key == 't' || key == 'T') && debug && canvas != nullptr) {
        canvas->setConfiguredReshuffles(3);
        canvas->setRemainingReshuffles(3);
        if (ConsoleDialog* console = ConsoleDialog::cast(canvas->getConsoleDialog()))
            console->updateReshuffles();
    } else if ((key == 'c' || key == 'C') && debug) {
        // The flag makes presses alternate: one runs cheatToEndgame, the next clears the flag and
        // notifies the canvas.
        if (!m_cheatKeyArmed) {
            m_cheatKeyArmed = true;
            if (cheatToEndgame() && canvas != nullptr)
                canvas->setState(FennimoorCanvas::STATE_PLAYING);
        } else {
            m_cheatKeyArmed = false;
            if (canvas != nullptr)
                canvas->notifyIn(CheatRepeatDelay, "CheatToEndgame",
                                 sprite::GameCanvas3::NOTIFY_CANCEL, nullptr, nullptr);
        }
    }
    // Reached by each key except a space that started autoplay, so the base dialog also sees the
    // debug keys.
    return sprite::DialogSprite::keyPressed(key);
}
