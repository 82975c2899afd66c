// CardGame: the card sprites, their images and backs, the highlight and the sparkles.
#include "game/shell/CardGame.h"

#include "game/shell/Cards.h"
#include "game/shell/FennimoorCanvas.h"
#include "game/shell/SolitaireState.h"
#include "lang/ObjectLock.h"
#include "platform/kernel/kernel.h"
#include "sprite/AnimateSprite.h"
#include "sprite/GameCanvas3.h"
#include "sprite/ImageSprite.h"
#include "sprite/RotateCardSprite.h"
#include "sprite/User.h"
#include "window/ImageWinDX.h"

namespace {

// Where a card sprite waits while no pile holds it.
constexpr int ParkedX = -1000;
constexpr int ParkedY = -1;

// The strips of one image set: values, backs, blank face.
struct CardImageSet {
    const char* values;
    const char* backs;
    const char* face;
};
constexpr CardImageSet NormalCards = {"+icardvalue", "+icardbacks", "+icardface"};
constexpr CardImageSet SmallCards = {"+ismallcards", "+ismallcardbacks", "+ismallcardfaces"};

// sparkleOverPile looks this sprite up by the same literal, so a change to the name has to be made
// in both places.
const char* const WinSparkle = "icardsparkle_foundationcomplete";
const char* const SmallWinSparkle = "icardsparkle2_foundationcomplete";

bool usesSmallCards() {
    FennimoorCanvas* canvas = getCanvas();
    return canvas != nullptr && canvas->usesSmallCards();
}

} // namespace

// The result is a new image whose reference belongs to the caller, which must release it once it
// has passed the image on. A leading "@" asks for a file on disk first: "@x" loads "x" if that
// path exists and "+x" if it does not. Other names go to the image class unchanged.
window::ImageBase* CardGame::loadImage(const lang::String& name) {
    if (name.startsWith("@")) {
        lang::String file = name.substring(1);
        // GetFileAttributesA returns all bits set when the path cannot be found, so this serves as
        // the existence test.
        if (GetFileAttributesA(file.getBytes()) != static_cast<DWORD>(-1))
            return new window::ImageWinDX(file);
        return new window::ImageWinDX("+" + file);
    }
    return new window::ImageWinDX(name);
}

// An index out of range gives null, so callers can pass on a failed search's -1 without checking
// it first.
sprite::RotateCardSprite* CardGame::getCardSprite(int i) const {
    if (i < 0 || i >= m_cardSprites.length)
        return nullptr;
    return m_cardSprites.get(i);
}

// Compares pointers, not card values: with two decks, two sprites can show the same card.
int CardGame::indexOfCardSprite(sprite::SpriteBase* card) const {
    for (int i = 0; i < m_cardSprites.length; i++)
        if (m_cardSprites.get(i) == card)
            return i;
    return -1;
}

void CardGame::releaseCardSprites() {
    for (int i = 0; i < m_cardSprites.length; i++) {
        sprite::RotateCardSprite* card = m_cardSprites.get(i);
        if (card == nullptr)
            continue;
        // The sprite leaves the canvas while the array's reference still keeps it alive; only then
        // is that reference dropped.
        remove(card);
        card->release();
        m_cardSprites.set(i, nullptr);
    }
    m_cardSprites.resize(0);
}

// Pile and index -1 mark the sprite as free: spriteCards gives it no card, and followPosition may
// hand it to a card that no sprite showed.
void CardGame::parkCardSprite(sprite::RotateCardSprite* card) {
    card->pile = -1;
    card->index = -1;
    card->setVisible(false);
    card->setLocation(m_gatherX, m_gatherY);
}

void CardGame::createCardSprites(int decks) {
    // The hand lists card sprites that the next call releases, so it is emptied first.
    m_heldCards.removeAllElements();
    releaseCardSprites();
    // Two decks make 104 sprites; zero or a negative number makes none, but the prototype and the
    // card size are still set up.
    int count = decks > 0 ? decks * 52 : 0;
    // The back comes from the user's settings, with 1 as the default when there is no user or no
    // entry. Negative values become 0.
    int back = m_user != nullptr ? m_user->getInt("Kartenruckseite", 1) : 1;
    m_backDesign = back < 0 ? 0 : back;
    if (hasState())
        m_state->m_cardBack = m_backDesign;

    const CardImageSet& set = usesSmallCards() ? SmallCards : NormalCards;
    lang::safeRelease(m_cardPrototype);
    m_cardPrototype = new sprite::RotateCardSprite();
    window::ImageBase* values = loadImage(set.values);
    window::ImageBase* backs = loadImage(set.backs);
    window::ImageBase* face = loadImage(set.face);
    m_cardPrototype->setValueImage(values);
    m_cardPrototype->setBackImage(backs, false);
    m_cardPrototype->setFaceImage(face);
    // The references from loadImage belong to this method and are given up once the prototype has
    // its images.
    values->release();
    backs->release();
    face->release();
    m_cardPrototype->setAnchor(sprite::SpriteBase::ANCHOR_TOP_LEFT);
    m_cardPrototype->setBackDesign(m_backDesign);
    // The card size comes from the image cells, so it follows the chosen image set. Held-card
    // shadows and sparkleOverPile are computed from it.
    m_cardWidth = m_cardPrototype->getCellWidth();
    m_cardHeight = m_cardPrototype->getCellHeight();

    m_cardSprites.resize(count);
    for (int i = 0; i < count; i++) {
        // The clone's reference stays with the array until releaseCardSprites drops it. Parking
        // comes before add, so the card is already hidden when it joins the canvas.
        auto* card = static_cast<sprite::RotateCardSprite*>(m_cardPrototype->cloneCard());
        parkCardSprite(card);
        m_cardSprites.set(i, card);
        add(card);
    }
}

// A card number holds suit and rank together, 13 ranks to a suit. Column 0 of the value strip
// stands for the back, so ranks start at column 1: card 27 gives 27 % 13 + 1 = 2. A negative
// number means face down.
void CardGame::showCard(int spriteIndex, int card, bool flip) {
    sprite::RotateCardSprite* sprite = getCardSprite(spriteIndex);
    if (sprite == nullptr)
        return;
    sprite->setBackDesign(m_backDesign);
    if (card < 0) {
        // The row is kept and only the column goes to 0, which isCardShowingBack reads as face
        // down.
        sprite->setCard(sprite->getRow(), 0);
    } else if (flip) {
        sprite->turnOver(suitOfCard(card), card % 13 + 1);
        FennimoorCanvas* canvas = getCanvas();
        if (canvas != nullptr)
            canvas->notifyIn(1, "Sound: flip card", 0, nullptr, nullptr);
    } else {
        sprite->setCard(suitOfCard(card), card % 13 + 1);
    }
    // Adding a sprite again puts it on top of the others, so the card shown last covers the
    // earlier ones.
    add(sprite);
    sprite->setVisible(true);
}

// Changes the sprites in place and keeps the position's copy in step. A later createCardSprites
// reads the user's setting again and replaces this value.
void CardGame::setCardBack(int design) {
    m_backDesign = design;
    for (int i = 0; i < m_cardSprites.length; i++) {
        sprite::RotateCardSprite* card = m_cardSprites.get(i);
        if (card != nullptr)
            card->setBackDesign(design);
    }
    if (hasState())
        m_state->m_cardBack = design;
}

void CardGame::setAllCardBacksShown(bool on) {
    for (int i = 0; i < m_cardSprites.length; i++) {
        sprite::RotateCardSprite* card = m_cardSprites.get(i);
        if (card != nullptr) {
            card->setShowBack(on);
            card->setDirty();
        }
    }
}

// One sprite still sliding, scaling, rotating or turning over is enough. Rotation counts when it
// is nonzero, the others only when positive.
bool CardGame::anyCardSpriteMoving() {
    for (int i = 0; i < m_cardSprites.length; i++) {
        sprite::RotateCardSprite* card = m_cardSprites.get(i);
        if (card != nullptr && (card->getMoveFrames() > 0 || card->getScaleFrames() > 0 ||
                                card->getRotationFrames() != 0 || card->isFlipping()))
            return true;
    }
    return false;
}

// Passing the last result plus 1 walks through the placed sprites until -1 comes back. Only the
// exact parking spot, both coordinates together, counts as not placed; visibility and pile number
// play no part.
int CardGame::nextPlacedCardSprite(int start) {
    for (int i = start < 0 ? 0 : start; i < m_cardSprites.length; i++) {
        sprite::RotateCardSprite* card = m_cardSprites.get(i);
        if (card != nullptr && !(card->getX() == ParkedX && card->getY() == ParkedY))
            return i;
    }
    return -1;
}

// Thirteen cards are one full suit. Only the number is tested, not which cards they are.
bool CardGame::isPileComplete(int pile) {
    return hasState() && m_state->getPileSize(pile) == 13;
}

// ---- Highlights and sparkles -----------------------------------------------------------------

void CardGame::setSelectionHighlight(sprite::SpriteBase* highlight) {
    lang::holdReference(m_selectionHighlight, highlight);
}

void CardGame::resetHighlights() {
    if (m_selectionHighlight == nullptr)
        return;
    m_selectionHighlight->setVisible(false);
    // The cast below is valid only for an image sprite; another kind of highlight is just hidden.
    if (!m_selectionHighlight->isInstanceOf("ImageSprite"))
        return;
    FennimoorCanvas* canvas = getCanvas();
    const char* image = "+icardselecthighlight";
    // The canvas's current id matters only with small cards, where id 5 selects the purple
    // picture.
    if (usesSmallCards())
        image = canvas != nullptr && canvas->getCurrentId() == 5 ? "+imoveablecardhighlightpurple"
                                                                 : "+imoveablecardhighlight";
    window::ImageBase* picture = loadImage(image);
    static_cast<sprite::ImageSprite*>(m_selectionHighlight)->setImage(picture);
    picture->release();
}

void CardGame::sparkleFoundation(int pile) {
    FennimoorCanvas* canvas = getCanvas();
    sprite::SpriteBase* sparkle = findSprite(WinSparkle);
    if (sparkle != nullptr && sparkle->isInstanceOf("AnimateSprite")) {
        // Over the pile's top card.
        sprite::RotateCardSprite* top = nullptr;
        // The sprite with the highest index in the pile is its top card.
        for (int i = 0; i < m_cardSprites.length; i++) {
            sprite::RotateCardSprite* card = m_cardSprites.get(i);
            if (card != nullptr && card->pile == pile &&
                (top == nullptr || card->index > top->index))
                top = card;
        }
        // Centres the sparkle on the card: a card at x 100 and 70 wide with a sparkle 90 wide
        // gives 100 + 35 - 45 = 90. Without a sprite in the pile the sparkle keeps its old place.
        if (top != nullptr)
            sparkle->setLocation(
                top->getBounds()->x + top->getBounds()->width / 2 - sparkle->getWidth() / 2,
                top->getBounds()->y + top->getBounds()->height / 2 - sparkle->getHeight() / 2);
        auto* animation = static_cast<sprite::AnimateSprite*>(sparkle);
        // Rewinds first, as the same sprite serves every foundation and may have stopped on a
        // later frame.
        animation->setFrame(0);
        animation->animate(1, false);
        add(sparkle);
        sparkle->setVisible(true);
    }
    // The sound does not depend on the sparkle sprite having been found.
    if (canvas != nullptr)
        canvas->notifyIn(1, "Sound: play card sparkle", 0, nullptr, nullptr);
}

void CardGame::sparkleWinFoundation() {
    FennimoorCanvas* canvas = getCanvas();
    if (canvas == nullptr)
        return;
    sprite::SpriteBase* sparkle = findSprite(usesSmallCards() ? SmallWinSparkle : WinSparkle);
    // A sparkle still running gets the dialog message as its finish notice, so the dialog waits
    // for the animation. Otherwise the message is sent through notifyIn below.
    if (sparkle != nullptr && sparkle->isVisible() && sparkle->isAnimating()) {
        lang::String* next = new lang::String("Won_ShowDialog");
        sparkle->setFinishListener(canvas, next);
        next->release();
        return;
    }
    canvas->notifyIn(1, "Won_ShowDialog", sprite::GameCanvas3::NOTIFY_REUSE, nullptr, nullptr);
}

void CardGame::playMoveDeckCardsSound() {
    FennimoorCanvas* canvas = getCanvas();
    if (canvas != nullptr)
        canvas->notifyIn(1, "Sound: move deck cards", 0, nullptr, nullptr);
}
