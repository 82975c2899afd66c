// The in-game console: its bindings, button clicks, reshuffle counter and title
// frame.
#include "game/dialogs/ConsoleDialog.h"

#include "game/shell/CardGame.h"
#include "game/shell/FennimoorCanvas.h"
#include "sprite/ButtonSprite.h"
#include "sprite/NumberSprite.h"
#include "window/Event.h"

#include <algorithm>
#include <cstring>

namespace {

const char* const ButtonClickSound = "Sound:  button clicked";
// setColor takes 128, not 255, as full alpha. The next constant has the same value but stands for
// a colour part left as it is.
constexpr int OpaqueAlpha = 128;
constexpr int Unchanged = 128;

// Gives null both for a missing child and for one of another class, which is why the console
// checks its pointers before use. className has to name T, since the cast relies on it.
template <class T>
T* childAs(sprite::DialogSprite* dialog, const lang::String& name, const char* className) {
    sprite::SpriteBase* child = dialog->getSprite(name);
    return child != nullptr && child->isInstanceOf(className) ? static_cast<T*>(child) : nullptr;
}

void setShown(sprite::SpriteBase* sprite, bool on) {
    if (sprite != nullptr)
        sprite->setVisible(on);
}

// SELECTED_PRESSED is not counted, so updateReshuffles may set a button in that state back to
// NORMAL.
bool isSelected(int state) {
    return state == sprite::ButtonMixin::SELECTED || state == sprite::ButtonMixin::SELECTED_HOVER;
}

// The sound is requested through the canvas, not played here; without a canvas the click is
// silent.
void postClickSound() {
    if (FennimoorCanvas* canvas = getCanvas())
        canvas->notifyIn(1, lang::String(ButtonClickSound), 0, nullptr, nullptr);
}

} // namespace

lang::StartupGlobal<ConsoleDialog::ConsoleDialogClass> ConsoleDialog::classObject;

lang::Object* ConsoleDialog::ConsoleDialogClass::newInstance() {
    return new ConsoleDialog();
}

// The child pointers stay null until childrenLoaded looks them up by name.
ConsoleDialog::ConsoleDialog()
    : sprite::DialogSprite(false), m_reshuffleCounter(nullptr), m_undoButton(nullptr),
      m_dealButton(nullptr), m_giveUpButton(nullptr), m_reshuffleButton(nullptr),
      m_movesRemaining(nullptr), m_rightSides{}, m_leftSides{}, m_leftEndPiece(nullptr),
      m_rightEndPiece(nullptr) {}

// The child pointers are borrowed from the dialog, so there is nothing of the console's own to
// release.
ConsoleDialog::~ConsoleDialog() = default;

// Gives null for a null sprite or another class, so callers can test the result alone.
ConsoleDialog* ConsoleDialog::cast(sprite::SpriteBase* sprite) {
    return sprite != nullptr && sprite->isInstanceOf("ConsoleDialog")
               ? static_cast<ConsoleDialog*>(sprite)
               : nullptr;
}

bool ConsoleDialog::isInstanceOf(const char* className) const {
    return std::strcmp(className, "ConsoleDialog") == 0 || DialogSprite::isInstanceOf(className);
}

// Looks the children up once and keeps the pointers, then puts the console into its state before a
// deal. The base class goes first, as the lookups need the children in place.
void ConsoleDialog::childrenLoaded(sprite::DataLoader* nested) {
    DialogSprite::childrenLoaded(nested);
    m_reshuffleCounter =
        childAs<sprite::NumberSprite>(this, "inumberconsolereshuffle", "NumberSprite");
    m_undoButton = childAs<sprite::ButtonSprite>(this, "btn_undo", "ButtonSprite");
    m_dealButton = childAs<sprite::ButtonSprite>(this, "btn_deal", "ButtonSprite");
    m_giveUpButton = childAs<sprite::ButtonSprite>(this, "btngiveupfromconsole", "ButtonSprite");
    m_reshuffleButton = childAs<sprite::ButtonSprite>(this, "ibtn_reshuffle", "ButtonSprite");
    m_movesRemaining = getSprite("imovesremainingfont");
    for (int i = 0; i < SidePieceCount; ++i) {
        m_rightSides[i] = getSprite(lang::String("irightside_") + i);
        m_leftSides[i] = getSprite(lang::String("ileftside_") + i);
    }
    m_leftEndPiece = getSprite("ileft_titleendpiece");
    m_rightEndPiece = getSprite("iright_titleendpiece");
    // The undo arrow is round: only its opaque pixels take a press.
    if (m_undoButton != nullptr)
        m_undoButton->setBoundsHitTest(false);
    setShown(m_giveUpButton, false);
    // Hiding the deal button brings up the give-up button in its place, disabled.
    showDealButton(false);
    setShown(m_reshuffleCounter, false);
    // Comes after the counter is hidden, since it shows the counter again if the canvas is already
    // in a game with reshuffles.
    updateReshuffles();
    setShown(m_movesRemaining, false);
    for (int i = 0; i < SidePieceCount; ++i) {
        setShown(m_rightSides[i], false);
        setShown(m_leftSides[i], false);
    }
    setShown(getSprite("reshuffleshimmer"), false);
    lastSeenVisible = 1;
}

void ConsoleDialog::setButtonState(sprite::ButtonSprite* button, int state) {
    if (button != nullptr)
        button->setState(state);
}

// A hidden console takes no part in mouse movement, so its buttons do not react while another
// screen is up.
bool ConsoleDialog::mouseMoved(window::Event* event) {
    if (!visible)
        return false;
    return DialogSprite::mouseMoved(event);
}

// Turns the name of the pressed button into the command the canvas side works with, and asks for
// the click sound. Another name is left alone with false, and mousePressed then tries the
// reshuffle button.
bool ConsoleDialog::takeConsoleButton() {
    if (resultName.equals("btn_undo"))
        resultName = "Undo button hit";
    else if (resultName.equals("btn_deal"))
        resultName = "Start game";
    else if (resultName.equals("btngiveupfromconsole"))
        resultName = "bgiveup";
    else
        return false;
    postClickSound();
    return true;
}

// Leaves NOT_HANDLED while cards are being dealt or when the press misses the button. A hit is
// answered with RESULT even when no reshuffle is allowed.
void ConsoleDialog::pressReshuffle(int px, int py, int* answer) {
    FennimoorCanvas* canvas = getCanvas();
    int state = canvas != nullptr ? canvas->getState() : FennimoorCanvas::STATE_LOADING;
    *answer = NOT_HANDLED;
    if (state == FennimoorCanvas::STATE_DEALING || state == FennimoorCanvas::STATE_REDEAL)
        return;
    if (m_reshuffleButton == nullptr || !m_reshuffleButton->hitTest(px, py))
        return;
    CardGame* game = canvas != nullptr ? canvas->getCurrentGame() : nullptr;
    // Drops the name the base class left behind; only a permitted reshuffle puts a command in its
    // place.
    resultName = "";
    // A reshuffle needs a table state, no cards in the player's hand and at least one reshuffle
    // left. A game can only come from a canvas, so the canvas needs no check of its own here.
    if (game != nullptr && FennimoorCanvas::isTableState(state) && !game->hasHeldCards() &&
        canvas->getRemainingReshuffles() > 0) {
        resultName = "Shuffle cards in playarea";
        setReshuffleShimmer(false);
    }
    *answer = RESULT;
}

// The base class handles the press first, and only its RESULT is looked at further: first as one
// of the three named buttons, then as a press on the reshuffle button.
int ConsoleDialog::mousePressed(window::Event* event) {
    if (!visible)
        return NOT_HANDLED;
    int answer = DialogSprite::mousePressed(event);
    if (answer != RESULT)
        return answer;
    if (takeConsoleButton())
        return RESULT;
    int px = event->x, py = event->y;
    // The reshuffle button is tested in the console's own coordinates, so the event's position is
    // converted first.
    toLocal(&px, &py);
    pressReshuffle(px, py, &answer);
    return answer;
}

// Deal and give-up take turns: one is shown while the other is hidden. The give-up button is set
// to DISABLED in both cases, so enabling it is up to the caller.
void ConsoleDialog::showDealButton(bool show) {
    if (m_dealButton != nullptr) {
        m_dealButton->setVisible(show);
        m_dealButton->setEnabled(show);
    }
    if (m_giveUpButton != nullptr) {
        m_giveUpButton->setVisible(!show);
        m_giveUpButton->setState(sprite::ButtonMixin::DISABLED);
    }
}

// Asking for the shimmer is not enough: it appears only over a button that is visible and not
// disabled. The button's state must therefore be settled before this call.
void ConsoleDialog::setReshuffleShimmer(bool on) {
    bool shown = on && m_reshuffleButton != nullptr && m_reshuffleButton->isVisible() &&
                 m_reshuffleButton->getState() != sprite::ButtonMixin::DISABLED;
    setShown(getSprite("reshuffleshimmer"), shown);
}

// Brings counter, button and shimmer in line with the canvas: hidden in the menus, greyed during a
// deal, live in play. A count of -1 means the game has no reshuffles. Without a canvas it behaves
// as while loading.
void ConsoleDialog::updateReshuffles() {
    FennimoorCanvas* canvas = getCanvas();
    int state = canvas != nullptr ? canvas->getState() : FennimoorCanvas::STATE_LOADING;
    int left = canvas != nullptr ? canvas->getRemainingReshuffles() : -1;
    bool menuState = state == FennimoorCanvas::STATE_LOADING ||
                     state == FennimoorCanvas::STATE_INSTRUCTIONS ||
                     state == FennimoorCanvas::STATE_MAIN_MENU;
    if (menuState) {
        // No reshuffles before a deal: the counter the game before left up would show its
        // number, or "-1", beside the menu button on the next game's rule page.
        setShown(m_reshuffleCounter, false);
        setShown(m_reshuffleButton, false);
        setButtonState(m_reshuffleButton, sprite::ButtonMixin::DISABLED);
    }
    // Set ahead of the branches because the last one reads the value back from the counter.
    if (m_reshuffleCounter != nullptr)
        m_reshuffleCounter->setValue(left);
    if (state == FennimoorCanvas::STATE_DEALING || state == FennimoorCanvas::STATE_REDEAL) {
        if (m_reshuffleCounter != nullptr)
            m_reshuffleCounter->setColor(GreyedAlpha, Unchanged, Unchanged, Unchanged);
        // A game with reshuffles shows the button during the deal, even with none left, but it
        // cannot be used until the deal is over.
        setShown(m_reshuffleButton, left >= 0);
        setButtonState(m_reshuffleButton, sprite::ButtonMixin::DISABLED);
        // A game without reshuffles deals without the counter: the one of the game before
        // would otherwise show "-1" through the deal.
        if (left < 0)
            setShown(m_reshuffleCounter, false);
    } else if (menuState) {
        // The menus show no console: the button stays hidden.
    } else if (left == -1) {
        setShown(m_reshuffleCounter, false);
        setShown(m_reshuffleButton, false);
        setButtonState(m_reshuffleButton, sprite::ButtonMixin::DISABLED);
    } else if (m_reshuffleCounter != nullptr && m_reshuffleCounter->getValue() >= 0) {
        // With 3 left, the counter is opaque and the button usable. With 0 left, both stay
        // visible, the counter greyed and the button disabled.
        m_reshuffleCounter->setVisible(true);
        setShown(m_reshuffleButton, true);
        // A selected button keeps its state, so an update in the middle of play does not take its
        // highlight away.
        if (m_reshuffleButton != nullptr && !isSelected(m_reshuffleButton->getState()))
            m_reshuffleButton->setState(sprite::ButtonMixin::NORMAL);
        if (m_reshuffleCounter->getValue() > 0) {
            m_reshuffleCounter->setColor(OpaqueAlpha, Unchanged, Unchanged, Unchanged);
        } else {
            m_reshuffleCounter->setColor(GreyedAlpha, Unchanged, Unchanged, Unchanged);
            setButtonState(m_reshuffleButton, sprite::ButtonMixin::DISABLED);
        }
    }
    CardGame* game = canvas != nullptr ? canvas->getCurrentGame() : nullptr;
    // Comes last, since it reads the button state set above. A game out of moves shimmers only
    // while a reshuffle remains, because at 0 the button is disabled.
    setReshuffleShimmer(game != nullptr && game->isOutOfMoves());
}

void ConsoleDialog::resetForGame() {
    setShown(getSprite("frameAlacarte"), true);
    showDealButton(false);
    setShown(m_movesRemaining, false);
    updateReshuffles();
}

void ConsoleDialog::hideMovesRemaining() {
    if (m_movesRemaining == nullptr)
        return;
    // Shown and hidden again so that its area is painted over.
    m_movesRemaining->setVisible(true);
    m_movesRemaining->setVisible(false);
}

// Takes away only the added pieces; the plain frame "frameAlacarte" stays as it is.
void ConsoleDialog::hideTitleFrame() {
    for (int i = 0; i < SidePieceCount; ++i) {
        setShown(m_rightSides[i], false);
        setShown(m_leftSides[i], false);
    }
    setShown(m_leftEndPiece, false);
    setShown(m_rightEndPiece, false);
}

// Counts the pieces per side that widen the frame for a long title; 0 means the plain frame is
// enough. The excess width is split in half and divided by the piece width, plus one piece. An
// excess of 100 with pieces 20 wide gives 50 / 20 + 1 = 3. The cap keeps the result usable as an
// array index.
int ConsoleDialog::titleFramePieces(int mode, int width) {
    int pieceWidth = m_leftSides[0] != nullptr ? m_leftSides[0]->getWidth() : 0;
    // A side piece without width could not tell how many pieces the title needs.
    if (mode != 1 || width <= PlainTitleWidth || pieceWidth <= 0)
        return 0;
    int half = (width - PlainTitleWidth) / 2;
    return std::min(half / pieceWidth + 1, SidePieceCount - 1);
}

int ConsoleDialog::endPieceWidth(sprite::SpriteBase* endPiece) const {
    return endPiece != nullptr ? endPiece->getWidth() : 0;
}

// With no pieces the plain frame's edge counts. The result is in the console's coordinates, and -1
// tells that the sprite is missing.
int ConsoleDialog::sidePiecesRightEdge(int count) {
    sprite::SpriteBase* last = count > 0 ? m_rightSides[count - 1] : getSprite("frameAlacarte");
    return last != nullptr ? last->getX() + last->getWidth() : -1;
}

ConsoleDialog::FrameReach ConsoleDialog::titleFrameReach(int mode, int width, int rightLimit) {
    const int n = titleFramePieces(mode, width);
    // The two numbers are of different kinds: rightCount is a count, lastLeft an index. With n = 3
    // the right side shows pieces 0 to 2 and the left side 0 to 3.
    FrameReach reach = {n, n};
    // Each piece given up on the right goes to the left, so the frame keeps its size while the
    // left pieces last.
    while (reach.rightCount > 0 && sidePiecesRightEdge(reach.rightCount) >= 0 &&
           getX() + sidePiecesRightEdge(reach.rightCount) + endPieceWidth(m_rightEndPiece) >
               rightLimit) {
        // Starting from 3 and 3, a limit that costs two pieces ends at 1 on the right and 5 on the
        // left, if there are that many. At 0 the loop stops, even if the plain frame itself passes
        // the limit.
        --reach.rightCount;
        reach.lastLeft = std::min(reach.lastLeft + 1, SidePieceCount - 1);
    }
    return reach;
}

// Gives the span between the end pieces, or that of the plain frame when no pieces are added. The
// console's own x is added at the end, so the result is not relative to the console. Without a
// plain frame the answer is false and both outputs stay untouched.
bool ConsoleDialog::getTitleFrameInside(int mode, int width, int* left, int* right,
                                        int rightLimit) {
    sprite::SpriteBase* plainFrame = getSprite("frameAlacarte");
    if (plainFrame == nullptr)
        return false;
    *left = plainFrame->getX();
    *right = plainFrame->getX() + plainFrame->getWidth();
    const FrameReach reach = titleFrameReach(mode, width, rightLimit);
    const int rightEdge = sidePiecesRightEdge(reach.rightCount);
    if (reach.lastLeft > 0 && m_leftSides[reach.lastLeft] != nullptr && rightEdge >= 0) {
        *left = m_leftSides[reach.lastLeft]->getX();
        *right = rightEdge;
    }
    *left += getX();
    *right += getX();
    return true;
}

bool ConsoleDialog::getTitleFrameSpan(int mode, int width, int* left, int* right, int rightLimit) {
    if (!getTitleFrameInside(mode, width, left, right, rightLimit))
        return false;
    // The same arguments give the same reach as inside getTitleFrameInside, so the end pieces are
    // added exactly when the side pieces were counted. An inside of 100 to 500 with end pieces 12
    // wide becomes 88 to 512.
    const FrameReach reach = titleFrameReach(mode, width, rightLimit);
    if (reach.lastLeft > 0 && m_leftSides[reach.lastLeft] != nullptr &&
        sidePiecesRightEdge(reach.rightCount) >= 0) {
        *left -= endPieceWidth(m_leftEndPiece);
        *right += endPieceWidth(m_rightEndPiece);
    }
    return true;
}

// Shows what getTitleFrameInside and getTitleFrameSpan measure, as they share titleFrameReach; the
// same arguments must go to all of them.
void ConsoleDialog::fitTitleFrame(int mode, int id, int width, int rightLimit) {
    setShown(getSprite("frameAlacarte"), true);
    // An earlier, longer title may have left more pieces up than this one needs.
    hideTitleFrame();
    const FrameReach reach = titleFrameReach(mode, width, rightLimit);
    // The left side decides, because the right may have given up all its pieces while the left
    // still extends the frame.
    if (reach.lastLeft > 0) {
        for (int i = 0; i < reach.rightCount; ++i)
            setShown(m_rightSides[i], true);
        // Runs up to and including lastLeft, as that is an index and not a count.
        for (int i = 0; i <= reach.lastLeft; ++i)
            setShown(m_leftSides[i], true);
        sprite::SpriteBase* lastLeft = m_leftSides[reach.lastLeft];
        if (m_leftEndPiece != nullptr && lastLeft != nullptr) {
            m_leftEndPiece->setLocation(lastLeft->getX() - m_leftEndPiece->getWidth(),
                                        lastLeft->getY());
            m_leftEndPiece->setVisible(true);
        }
        // With no right pieces this is the plain frame's edge, so the end piece closes the frame
        // directly there.
        const int rightEdge = sidePiecesRightEdge(reach.rightCount);
        if (m_rightEndPiece != nullptr && rightEdge >= 0) {
            // Level with the first right piece not shown, or else the last one shown.
            sprite::SpriteBase* level = m_rightSides[reach.rightCount];
            if (level == nullptr && reach.rightCount > 0)
                level = m_rightSides[reach.rightCount - 1];
            // When neither side piece exists, the end piece keeps its own height.
            int y = level != nullptr ? level->getY() : m_rightEndPiece->getY();
            m_rightEndPiece->setLocation(rightEdge, y);
            m_rightEndPiece->setVisible(true);
        }
    }
    // The undo button is only hidden here, never shown, so a game that has one relies on it being
    // visible already.
    if (!FennimoorCanvas::showsUndoButton(id))
        setShown(m_undoButton, false);
}
