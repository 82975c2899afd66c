// FennimoorCanvas: the title over the console's frame. It is centred on the console and must stay
// inside its frame and the frame clear of the buttons on either side; a challenge's longer title
// (with its run count or clock) is set in the console's compact face, tightened further only when
// even that is too wide, and a title too wide for any of these looks takes a frame moved left,
// short of the reshuffle button, with the title centred in it.
#include "game/shell/FennimoorCanvas.h"

#include "game/dialogs/ConsoleDialog.h"
#include "sprite/NewFontSprite.h"
#include "sprite/NumberSprite.h"
#include "window/ImageBase.h"

#include <algorithm>

namespace {

const int TitleCentreX = 400;
const int TimerIconGap = 10;
const int TimerIconAllowance = 30;
const int TimerNumberOffsetX = 75;
const int TimerNumberOffsetY = 6;

// What the title and its frame may cover: from past the deal and give-up buttons on the left to
// short of the reshuffle button on the right, or of the menu button in a game without reshuffles
// (the console's description places them).
const int TitleRoomLeft = 186;
const int TitleRoomRightOfReshuffles = 580;
const int TitleRoomRight = 630;

// The looks tried in turn until the title fits: the face (0 regular, 1 compact) and how many
// pixels each letter gives up (more would swallow the blanks between words). A title that fits
// in none keeps the last.
struct TitleLook {
    int face;
    int letterSpacing;
};
const TitleLook TitleLooks[] = {{0, 0}, {1, 0}, {1, 1}};

// The room a title keeps from the ends of a frame moved aside for the reshuffle button.
const int MovedFrameAir = 6;

bool withinRoom(sprite::SpriteBase* sprite, int left, int right) {
    return sprite == nullptr || !sprite->isVisible() ||
           (sprite->getX() >= left && sprite->getX() + sprite->getWidth() <= right);
}

void widenToShown(sprite::SpriteBase* sprite, int* left, int* right) {
    if (sprite == nullptr || !sprite->isVisible())
        return;
    *left = std::min(*left, sprite->getX());
    *right = std::max(*right, sprite->getX() + sprite->getWidth());
}

void shiftShown(sprite::SpriteBase* sprite, int by) {
    if (sprite != nullptr)
        sprite->setLocation(sprite->getX() + by, sprite->getY());
}

} // namespace

void FennimoorCanvas::bindConsoleTitleFaces() {
    releaseConsoleTitleFaces();
    // The regular face is the one the description gives the title; the compact one comes from a
    // hidden text sprite that exists only to carry it.
    sprite::NewFontSprite* faces[2] = {m_consoleTitle[0], nullptr};
    sprite::SpriteBase* compact = getSprite("itopconsolegamenameCompact");
    if (compact != nullptr && compact->isInstanceOf("NewFontSprite")) {
        faces[1] = static_cast<sprite::NewFontSprite*>(compact);
        compact->setVisible(false);
    }
    for (int i = 0; i < 2; ++i) {
        if (faces[i] == nullptr || faces[i]->getFontPicture() == nullptr ||
            faces[i]->getFontMetrics() == nullptr)
            continue;
        m_titleFaces[i].picture = faces[i]->getFontPicture();
        m_titleFaces[i].metrics = faces[i]->getFontMetrics();
        m_titleFaces[i].picture->addRef();
        m_titleFaces[i].metrics->addRef();
        m_titleFaces[i].top = faces[i]->getY();
    }
    m_titleLook = 0;
}

void FennimoorCanvas::releaseConsoleTitleFaces() {
    for (TitleFace& face : m_titleFaces) {
        lang::safeRelease(face.picture);
        lang::safeRelease(face.metrics);
    }
}

bool FennimoorCanvas::useTitleLook(int look) {
    const TitleLook& wanted = TitleLooks[look];
    const TitleFace& face = m_titleFaces[wanted.face];
    if (face.picture == nullptr)
        return false;
    for (sprite::NewFontSprite* part : m_consoleTitle) {
        if (part == nullptr)
            continue;
        if (TitleLooks[m_titleLook].face != wanted.face) {
            part->setFont(face.picture, face.metrics);
            part->setLocation(part->getX(), face.top);
        }
        part->setLetterSpacing(wanted.letterSpacing);
    }
    m_titleLook = look;
    return true;
}

int FennimoorCanvas::consoleTitleRoomRight() const {
    return configuredReshuffles >= 0 ? TitleRoomRightOfReshuffles : TitleRoomRight;
}

void FennimoorCanvas::fitConsoleTitleFrame(int width) {
    if (ConsoleDialog* console = ConsoleDialog::cast(m_console))
        console->fitTitleFrame(challengeMode, currentId, width, consoleTitleRoomRight());
}

void FennimoorCanvas::centreConsoleTitleInFrame(int width, int rightLimit) {
    ConsoleDialog* console = ConsoleDialog::cast(m_console);
    int freeLeft = 0, freeRight = 0, left = 0, right = 0;
    if (console == nullptr ||
        !console->getTitleFrameInside(challengeMode, width, &freeLeft, &freeRight) ||
        !console->getTitleFrameInside(challengeMode, width, &left, &right, rightLimit) ||
        (left == freeLeft && right == freeRight))
        return;
    int shownLeft = right, shownRight = left;
    for (sprite::NewFontSprite* part : m_consoleTitle)
        widenToShown(part, &shownLeft, &shownRight);
    widenToShown(m_consoleTimerIcon, &shownLeft, &shownRight);
    widenToShown(m_consoleTimerNumber, &shownLeft, &shownRight);
    if (shownLeft >= shownRight)
        return;
    const int by = (left + right - shownLeft - shownRight) / 2;
    for (sprite::NewFontSprite* part : m_consoleTitle)
        shiftShown(part, by);
    shiftShown(m_consoleTimerIcon, by);
    shiftShown(m_consoleTimerNumber, by);
}

bool FennimoorCanvas::consoleTitleFits(int width, int rightLimit, int air) {
    const int left = TitleRoomLeft;
    const int right = consoleTitleRoomRight();
    int frameLeft = left, frameRight = right, insideLeft = left, insideRight = right;
    ConsoleDialog* console = ConsoleDialog::cast(m_console);
    if (console != nullptr &&
        (!console->getTitleFrameSpan(challengeMode, width, &frameLeft, &frameRight, rightLimit) ||
         !console->getTitleFrameInside(challengeMode, width, &insideLeft, &insideRight,
                                       rightLimit))) {
        frameLeft = insideLeft = left;
        frameRight = insideRight = right;
    }
    if (frameLeft < left || frameRight > right)
        return false;
    // The title stays clear of the frame's end pieces too.
    insideLeft = std::max(insideLeft + air, left);
    insideRight = std::min(insideRight - air, right);
    for (sprite::NewFontSprite* part : m_consoleTitle)
        if (!withinRoom(part, insideLeft, insideRight))
            return false;
    return withinRoom(m_consoleTimerIcon, insideLeft, insideRight) &&
           withinRoom(m_consoleTimerNumber, insideLeft, insideRight);
}

int FennimoorCanvas::consoleClockWidth() const {
    return m_consoleTimerIcon != nullptr ? m_consoleTimerIcon->getWidth() + TimerIconAllowance : 0;
}

void FennimoorCanvas::hideConsoleTitle() {
    for (sprite::NewFontSprite* part : m_consoleTitle)
        hide(part);
    hide(m_consoleTimerIcon);
    hide(m_consoleTimerNumber);
}

int FennimoorCanvas::showConsoleTitle(const lang::String& gameName, const lang::String& ruleName) {
    int width = 0;
    const int looks = static_cast<int>(sizeof(TitleLooks) / sizeof(TitleLooks[0]));
    // First every look with the frame growing alike on both sides; only a title that fits in
    // none takes a frame that gives up pieces on the right, beside the reshuffle button, and
    // there the look that leaves it some air inside the frame's ends.
    const struct {
        int rightLimit;
        int air;
    } tries[] = {{ConsoleDialog::NoLimit, 0}, {consoleTitleRoomRight(), MovedFrameAir}};
    for (const auto& frame : tries) {
        for (int look = 0; look < looks; ++look) {
            if (!useTitleLook(look))
                continue;
            width = layOutConsoleTitle(gameName, ruleName);
            centreConsoleTitleInFrame(width, frame.rightLimit);
            if (consoleTitleFits(width, frame.rightLimit, frame.air))
                return width;
        }
    }
    return width;
}

int FennimoorCanvas::layOutConsoleTitle(const lang::String& gameName,
                                        const lang::String& ruleName) {
    hideConsoleTitle();
    sprite::NewFontSprite* first = m_consoleTitle[0];
    sprite::NewFontSprite* second = m_consoleTitle[1];
    sprite::NewFontSprite* third = m_consoleTitle[2];
    if (gameName.isEmpty() || first == nullptr)
        return 0;
    if (challengeMode != 1) {
        first->setText(gameName);
        first->setLocation(TitleCentreX - first->getWidth() / 2, first->getY());
        first->setVisible(true);
        return first->getWidth();
    }
    if (second == nullptr)
        return 0;
    first->setText(gameName + ":  ");
    second->setText(lang::String(" ") + ruleName + "   ");
    int left = TitleCentreX - (first->getWidth() + second->getWidth()) / 2;
    first->setLocation(left, first->getY());
    second->setLocation(left + first->getWidth(), second->getY());
    first->setVisible(true);
    second->setVisible(true);
    int total = first->getWidth() + second->getWidth();
    auto shiftLeft = [&](int by) {
        for (sprite::NewFontSprite* part : m_consoleTitle)
            if (part != nullptr)
                part->setLocation(part->getX() - by, part->getY());
    };

    if (isInARowChallenge(currentId) && third != nullptr) {
        third->setText(runTickerText());
        third->setLocation(second->getX() + second->getWidth(), third->getY());
        third->setVisible(true);
        shiftLeft(third->getWidth() / 2);
        total += third->getWidth();
    }
    if (isBeatTheClockChallenge(currentId) && m_consoleTimerIcon != nullptr) {
        // Until the clock starts it shows the time the challenge gives: a 0 would read as time
        // already up.
        if (!gameInProgress && m_consoleTimerNumber != nullptr) {
            const int seconds = getBeatClockTime();
            m_consoleTimerNumber->setValue(seconds >= 0 && seconds < MaxClockSeconds ? seconds : 0);
        }
        m_consoleTimerIcon->setLocation(second->getX() + second->getWidth() + TimerIconGap,
                                        m_consoleTimerIcon->getY());
        shiftLeft((m_consoleTimerIcon->getWidth() + TimerIconAllowance) / 2);
        m_consoleTimerIcon->setLocation(
            m_consoleTimerIcon->getX() - (m_consoleTimerIcon->getWidth() + TimerIconAllowance) / 2,
            m_consoleTimerIcon->getY());
        if (m_consoleTimerNumber != nullptr) {
            m_consoleTimerNumber->setLocation(m_consoleTimerIcon->getX() + TimerNumberOffsetX,
                                              m_consoleTimerIcon->getY() + TimerNumberOffsetY);
            m_consoleTimerNumber->setVisible(true);
        }
        m_consoleTimerIcon->setVisible(true);
        // The frame takes in the clock as far as the title was moved aside for it.
        total += consoleClockWidth();
    }
    return total;
}
