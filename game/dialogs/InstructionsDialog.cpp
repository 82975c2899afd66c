// InstructionsDialog: the book's pages chosen by game and challenge, the challenge's rule page
// with its number, and the arrows that turn the pages.
#include "game/dialogs/InstructionsDialog.h"

#include "game/dialogs/ChallengeDialog.h"
#include "game/shell/ChallengeLadder.h"
#include "game/shell/FennimoorCanvas.h"
#include "lang/IntArray.h"
#include "lang/ObjectLock.h"
#include "lang/loadText.h"
#include "platform/kernel/kernel.h"
#include "sprite/AnimateSprite.h"
#include "sprite/ButtonSprite.h"
#include "sprite/DataLoader.h"
#include "sprite/NewFontSprite.h"
#include "sprite/NumberSprite.h"
#include "window/ImageWinDX.h"

#include <cstring>

namespace {

// hideChallengeInfo hides and resetPages raises the number sprites through this list, so a sprite
// named in a RulePages row has to be listed here too; otherwise its number would stay on view
// after the first page is turned.
const char* const NumberSprites[] = {"NumBeatClock", "NumWinxGames", "NumShuffles",
                                     "NumReservePiles"};
// The line under the page that names the ways on when the book offers no close button.
const char* const WayOnHint = "LBL_INSTRUCTIONS_WAYON";

// One row of the rule pages: the first row whose test holds names the challenge's first page.
struct RulePage {
    // Takes both the id given to setGame and the canvas's current id; a test reads one of them and
    // ignores the other, so that all rows share one signature.
    bool (*applies)(int id, int currentId);
    const char* page;
    const char* number; // the number sprite the page shows, or null
};

bool beatTheClock(int id, int) {
    return ChallengeLadder::isBeatTheClockChallenge(id);
}
bool acesNotRemoved(int id, int) {
    return ChallengeLadder::isAcesNotRemovedChallenge(id);
}
bool doubleDecker(int id, int) {
    return ChallengeLadder::isDoubleDeckerChallenge(id);
}
bool faceDown(int id, int) {
    return ChallengeLadder::isFaceDownChallenge(id);
}
bool noWrapping(int id, int) {
    return ChallengeLadder::isNoWrappingChallenge(id);
}
bool limitedShuffles(int id, int) {
    return ChallengeLadder::isLimitedShufflesChallenge(id);
}
bool reverseOrder(int id, int) {
    return ChallengeLadder::isReverseOrderChallenge(id);
}
bool upsideDown(int id, int) {
    return ChallengeLadder::isUpsideDownChallenge(id);
}
// Four rows ask the canvas's current id rather than the id given.
bool limitedDeckTurns(int, int current) {
    return current == 40;
}
bool acesAndTwosFirst(int, int current) {
    return current == 49 || current == 43;
}
bool kingsToEmpty(int, int current) {
    return current == 42;
}
bool threeDecks(int, int current) {
    return current == 54;
}
bool inARow(int id, int) {
    return ChallengeLadder::isInARowChallenge(id);
}
bool limitedReservePiles(int id, int) {
    return ChallengeLadder::isLimitedReservePilesChallenge(id);
}
bool noHints(int id, int) {
    return id == 36;
}
bool noUndo(int id, int) {
    return ChallengeLadder::isNoUndoChallenge(id);
}
bool reservePileCount(int id, int) {
    return id == 37;
}
bool oneSuit(int id, int) {
    return id == 52;
}
bool twoSuits(int id, int) {
    return id == 51;
}
bool limitedFreecells(int id, int) {
    return id == 45;
}

// The order of the rows matters: chooseRulePage stops at the first test that holds, so an id that
// passes two tests gets the page of the upper row. An id that passes none leaves page 0 without a
// picture.
const RulePage RulePages[] = {
    {beatTheClock, "+iChalPage_BeatClock", "NumBeatClock"},
    {acesNotRemoved, "+iChalPage_AceInPlay", nullptr},
    {doubleDecker, "+iChalPage_DoubleDeck", nullptr},
    {faceDown, "+iChalPage_FaceDown", nullptr},
    {noWrapping, "+iChalPage_NoWrap", nullptr},
    {limitedShuffles, "+iChalPage_NumShuff", "NumShuffles"},
    {reverseOrder, "+iChalPage_Reverse", nullptr},
    {upsideDown, "+iChalPage_UpsideDownPyramid", nullptr},
    {limitedDeckTurns, "+iChalPage_LimitedDeckTurns", nullptr},
    {acesAndTwosFirst, "+iChalPage_DealAcesAndTwosFirst", nullptr},
    {kingsToEmpty, "+iChalPage_KingsToEmptyTableaus", nullptr},
    {threeDecks, "+iChalPage_ThreeDecks", nullptr},
    {inARow, "+iChalPage_WinX", "NumWinxGames"},
    {limitedReservePiles, "+iChalPage_LimitedReserve", "NumReservePiles"},
    {noHints, "+iChalPage_NoHints", nullptr},
    {noUndo, "+iChalPage_NoUndo", nullptr},
    {reservePileCount, "+iChalPage_LimitedReservePileCount", nullptr},
    {oneSuit, "+iChalPage_SpiderOneSuit", nullptr},
    {twoSuits, "+iChalPage_SpiderTwoSuits", nullptr},
    {limitedFreecells, "+iChalPage_LimitedFreecells", nullptr},
};

// The value a rule page's number shows; false when none is known.
bool numberFor(const char* numberSprite, int id, int* value) {
    // The time comes from the canvas's challenge dialog. seconds starts at -1, so a missing
    // canvas, a missing dialog or one of another class ends in false, and chooseRulePage then
    // leaves the number hidden.
    if (std::strcmp(numberSprite, "NumBeatClock") == 0) {
        int seconds = -1;
        FennimoorCanvas* canvas = getCanvas();
        sprite::DialogSprite* menu = canvas != nullptr ? canvas->getChallengeDialog() : nullptr;
        if (menu != nullptr && menu->isInstanceOf("ChallengeDialog"))
            static_cast<ChallengeDialog*>(menu)->getBeatClockTime(seconds, id);
        *value = seconds;
        return seconds >= 0;
    }
    // The other numbers are fixed: 2 shuffles, 3 or 7 games in a row, 6 reserve piles. The last
    // branch takes any remaining name, so a new number sprite in the table would show 6 until it
    // gets a branch of its own.
    if (std::strcmp(numberSprite, "NumShuffles") == 0)
        *value = 2;
    else if (std::strcmp(numberSprite, "NumWinxGames") == 0)
        *value = ChallengeLadder::isThreeInARowChallenge(id) ? 3 : 7;
    else
        *value = 6; // "NumReservePiles"
    return true;
}

// The -1 for a missing canvas matches none of the table's tests on the current id, fails the
// challenge test in resetPages, and makes setGame show an empty book.
int currentIdOfCanvas() {
    FennimoorCanvas* canvas = getCanvas();
    return canvas != nullptr ? canvas->getCurrentId() : -1;
}

void setVisibleIf(sprite::SpriteBase* sprite, bool on) {
    if (sprite != nullptr)
        sprite->setVisible(on);
}

// Returns the button with a reference added for the caller, which childrenLoaded or the destructor
// gives back. A child that is missing or of another class is logged and answered as null, so each
// use of a bound button tests for null first.
sprite::ButtonSprite* bindButton(sprite::DialogSprite* dialog, const char* name) {
    sprite::SpriteBase* child = dialog->getSprite(name);
    if (child == nullptr || !child->isInstanceOf("ButtonSprite")) {
        OutputDebugStringA(
            (lang::String("InstructionsDialog: no button ") + name + "\n").getBytes());
        return nullptr;
    }
    child->addRef();
    return static_cast<sprite::ButtonSprite*>(child);
}

} // namespace

lang::StartupGlobal<InstructionsDialog::InstructionsDialogClass> InstructionsDialog::classObject;

lang::Object* InstructionsDialog::InstructionsDialogClass::newInstance() {
    return new InstructionsDialog();
}

// Pages and buttons stay null until childrenLoaded has run, which is why the other methods test
// them. The page count starts at 2, the plain book.
InstructionsDialog::InstructionsDialog()
    : DialogSprite(false), m_currentPage(0), m_pageCount(2), m_pageX(0),
      m_pageY(0), m_pages{nullptr, nullptr, nullptr}, m_closeButton(nullptr), m_nextArrow(nullptr),
      m_backArrow(nullptr), m_loaded(false) {}

// Gives back the references this class took itself: the pages it made with new and the buttons
// bindButton added a reference to.
InstructionsDialog::~InstructionsDialog() {
    for (sprite::AnimateSprite*& page : m_pages)
        lang::safeRelease(page);
    lang::safeRelease(m_closeButton);
    lang::safeRelease(m_nextArrow);
    lang::safeRelease(m_backArrow);
}

bool InstructionsDialog::isInstanceOf(const char* className) const {
    return std::strcmp(className, "InstructionsDialog") == 0 ||
           DialogSprite::isInstanceOf(className);
}

// Answers by reference, so an index outside 0..2 needs a string that outlives the call; the static
// empty one serves for that.
const lang::String& InstructionsDialog::getPageName(int page) const {
    static const lang::String none;
    return page >= 0 && page < MaxPages ? m_pageNames[page] : none;
}

sprite::AnimateSprite* InstructionsDialog::getPage(int page) const {
    return page >= 0 && page < MaxPages ? m_pages[page] : nullptr;
}

// Adds a child the dialog already has once more, so that it comes after the pages added before it.
// A name without a sprite is skipped.
void InstructionsDialog::raise(const char* childName) {
    if (sprite::SpriteBase* child = getSprite(childName))
        add(child);
}

// ---- Loading ----------------------------------------------------------------------------------

void InstructionsDialog::childrenLoaded(sprite::DataLoader* nested) {
    DialogSprite::childrenLoaded(nested);
    ObjectLock guard(this, true);
    if (nested != nullptr && nested->data.length >= 2) {
        m_pageX = nested->data.data[0];
        m_pageY = nested->data.data[1];
    } else {
        // Without its position a page still shows, at the dialog's corner.
        OutputDebugStringA("InstructionsDialog: the description gives no page position\n");
        m_pageX = 0;
        m_pageY = 0;
    }
    // The pages are made on the first load only; a later load keeps the sprites and just moves,
    // hides and adds them again. resetPages below then shows the first one.
    for (sprite::AnimateSprite*& page : m_pages) {
        if (page == nullptr)
            page = new sprite::AnimateSprite(nullptr, 1, 1);
        page->setLocation(m_pageX, m_pageY);
        page->setVisible(false);
        add(page);
    }
    // A repeated load would otherwise lose the references taken by the earlier bindButton calls,
    // since the three members are overwritten next.
    lang::safeRelease(m_closeButton);
    lang::safeRelease(m_backArrow);
    lang::safeRelease(m_nextArrow);
    m_closeButton = bindButton(this, "bcloseinstructions");
    m_backArrow = bindButton(this, "bArrowBack");
    m_nextArrow = bindButton(this, "bArrowNext");
    for (sprite::ButtonSprite* button : {m_closeButton, m_backArrow, m_nextArrow}) {
        if (button != nullptr) {
            button->setBoundsHitTest(true);
            add(button);
        }
    }
    raise("ititle");
    resetPages();
    m_loaded = true;
}

// ---- Operations the canvas calls ---------------------------------------------------------------

void InstructionsDialog::setPageCount(int n) {
    // Keeps the count within 1..3, so 0 becomes 1 and 5 becomes 3. It neither loads pictures nor
    // updates the arrows, and both setGame and hideChallengeInfo read the count, so it has to be
    // set before setGame is called.
    m_pageCount = n < 1 ? 1 : (n > MaxPages ? MaxPages : n);
}

void InstructionsDialog::showCloseButton(bool show) {
    // Without a close button the book names its ways on, the console's buttons below it.
    setVisibleIf(getSprite(WayOnHint), !show);
    if (m_closeButton == nullptr)
        return;
    // Added again first, so that the button comes after the pages. It is disabled as well as
    // hidden, because mouseMoved also looks at its state.
    add(m_closeButton);
    m_closeButton->setVisible(show);
    m_closeButton->setEnabled(show);
}

void InstructionsDialog::hideChallengeInfo() {
    // A book of two pages has no rule page, so there is nothing to hide. For a challenge the count
    // must already be 3 here, or the earlier title, logo and number stay as they were.
    if (m_pageCount <= 2)
        return;
    setVisibleIf(getSprite("ChallengeTitle"), false);
    setVisibleIf(getSprite("Challenge_logos"), false);
    for (const char* name : NumberSprites)
        setVisibleIf(getSprite(name), false);
}

// Expects setGame to have emptied the page names and hidden all number sprites, for it sets at
// most one of each. With current id 43 and no earlier row matching, for instance, page 0 becomes
// the aces-and-twos page and no number appears.
void InstructionsDialog::chooseRulePage(int id) {
    const int currentId = currentIdOfCanvas();
    for (const RulePage& row : RulePages) {
        if (!row.applies(id, currentId))
            continue;
        m_pageNames[0] = row.page;
        int value = 0;
        sprite::SpriteBase* number = row.number ? getSprite(row.number) : nullptr;
        // The number is shown only if the sprite exists, has the right class and has a known
        // value. Otherwise it stays hidden, and the rule page is still used.
        if (number != nullptr && number->isInstanceOf("NumberSprite") &&
            numberFor(row.number, id, &value)) {
            static_cast<sprite::NumberSprite*>(number)->setValue(value);
            number->setVisible(true);
            if (std::strcmp(row.number, "NumReservePiles") == 0)
                add(number);
        }
        return;
    }
}

void InstructionsDialog::setGame(int id) {
    ObjectLock guard(this, true);
    // Ids 0..9 are the games themselves; from 10 on an id is a challenge and is mapped to the game
    // it is played with. So 3 stays 3, while 36 becomes whatever baseGameOf(36) answers.
    const int game = id < 10 ? id : ChallengeLadder::baseGameOf(id);
    // Emptied first, so that a challenge without a rule row or an id without a game cannot keep a
    // page name of the previous book.
    for (lang::String& name : m_pageNames)
        name = "";
    // The check also protects the lookup in GAME_REG_KEYS below, which is indexed by game.
    if (game < 0 || game >= ChallengeLadder::GAME_COUNT) {
        // No game to explain: an empty book rather than another game's pages.
        OutputDebugStringA(
            (lang::String("InstructionsDialog: no pages for id ") + id + "\n").getBytes());
        hideChallengeInfo();
        for (sprite::AnimateSprite* page : m_pages)
            setVisibleIf(page, false);
        m_currentPage = 0;
        if (m_backArrow != nullptr)
            m_backArrow->setEnabled(false);
        if (m_nextArrow != nullptr)
            m_nextArrow->setEnabled(false);
        return;
    }
    const lang::String key = loadText(ChallengeLadder::GAME_REG_KEYS[game]);
    if (id < 10) {
        // The third name is set even for a two-page book, but its picture is loaded only when the
        // page count is above 2.
        m_pageNames[0] = lang::String("+iPage1_") + key;
        m_pageNames[1] = "+iPage2_All";
        m_pageNames[2] = lang::String("+iPage3_") + key;
    } else {
        // A challenge book moves the game's pages back by one: slot 0 is left for the rule page,
        // the game's first page goes to slot 1 and the common page to slot 2. The game's own third
        // page has no slot here.
        m_pageNames[1] = lang::String("+iPage1_") + key;
        m_pageNames[2] = "+iPage2_All";
        // Clears what the previous challenge showed, because chooseRulePage only ever turns a
        // number on.
        hideChallengeInfo();
        if (sprite::SpriteBase* logos = getSprite("Challenge_logos")) {
            // The game number is used as the frame, so the logo strip has to hold its frames in
            // the order of the game numbers.
            if (logos->isInstanceOf("AnimateSprite"))
                static_cast<sprite::AnimateSprite*>(logos)->setFrame(game);
            logos->setVisible(true);
        }
        sprite::SpriteBase* title = getSprite("ChallengeTitle");
        if (title != nullptr && title->isInstanceOf("NewFontSprite")) {
            lang::String gameName, ruleName;
            ChallengeLadder::getChallengeTexts(id, gameName, ruleName);
            static_cast<sprite::NewFontSprite*>(title)->setText(ruleName);
            title->setVisible(true);
        }
        chooseRulePage(id);
    }
    for (sprite::AnimateSprite* page : m_pages)
        setVisibleIf(page, false);
    // In a two-page book the third sprite may keep an older picture. It was hidden just above, and
    // the next arrow stops before it.
    const int pagesToLoad = m_pageCount > 2 ? MaxPages : 2;
    for (int i = 0; i < pagesToLoad; ++i)
        loadPage(i, m_pageNames[i]);
    resetPages();
}

// Replaces the picture of page i. An empty name or a failed load passes null to setImage, so the
// page does not go on showing the previous book's picture.
void InstructionsDialog::loadPage(int i, const lang::String& name) {
    sprite::AnimateSprite* page = m_pages[i];
    if (page == nullptr)
        return;
    window::ImageWinDX* image = nullptr;
    if (!name.isEmpty()) {
        image = new window::ImageWinDX(name);
        // The image layer has named a page that is missing or unreadable: the book shows the
        // page without its picture.
        if (image->loadFailed || image->width <= 0) {
            image->release();
            image = nullptr;
        }
    }
    page->setImage(image);
    // Drops the reference from new; from here on the page's own hold on the image keeps it alive.
    // image may be null at this point.
    lang::safeRelease(image);
    page->setLocation(m_pageX, m_pageY);
}

// Goes back to the first page without loading anything. setGame calls it while holding its own
// guard, so the two locks on this dialog nest.
void InstructionsDialog::resetPages() {
    ObjectLock guard(this, true);
    m_currentPage = 0;
    if (m_pages[0] != nullptr) {
        m_pages[0]->setVisible(true);
        add(m_pages[0]);
    }
    for (int i = 1; i < m_pageCount && i < MaxPages; ++i) {
        if (m_pages[i] != nullptr) {
            add(m_pages[i]);
            m_pages[i]->setVisible(false);
        }
    }
    // The pages were just added again, so the buttons have to follow them or a full-page picture
    // would cover them.
    for (sprite::ButtonSprite* button : {m_closeButton, m_backArrow, m_nextArrow})
        if (button != nullptr)
            add(button);
    if (m_backArrow != nullptr)
        m_backArrow->setEnabled(false);
    // The current page is 0 here, so the arrow is on for two or three pages and off for a single
    // one.
    if (m_nextArrow != nullptr)
        m_nextArrow->setEnabled(m_currentPage < m_pageCount - 1);
    // The first page now lies over the challenge's title, logo and numbers, so they are raised
    // again. Their visibility is left as setGame set it.
    if (currentIdOfCanvas() > 10) {
        raise("ChallengeTitle");
        raise("Challenge_logos");
        for (const char* name : NumberSprites)
            raise(name);
    }
}

// ---- Input ------------------------------------------------------------------------------------

void InstructionsDialog::updateArrows() {
    // With three pages, page 0 has only the next arrow on, page 1 has both, and page 2 only the
    // back arrow, since 2 + 1 is not below 3.
    if (m_backArrow != nullptr)
        m_backArrow->setEnabled(m_currentPage > 0);
    if (m_nextArrow != nullptr)
        m_nextArrow->setEnabled(m_currentPage + 1 < m_pageCount);
}

// m_currentPage + delta must be a valid index, as it is used unchecked; mousePressed tests the
// limits before each call.
void InstructionsDialog::turnPage(int delta) {
    if (FennimoorCanvas* canvas = getCanvas())
        canvas->notifyIn(1, "Sound:  button clicked", 0, nullptr, nullptr);
    hideChallengeInfo();
    // The new page is shown before the old one is hidden, so the book is not left without a page
    // in between.
    setVisibleIf(m_pages[m_currentPage + delta], true);
    setVisibleIf(m_pages[m_currentPage], false);
    m_currentPage += delta;
    updateArrows();
}

int InstructionsDialog::mousePressed(window::Event* event) {
    if (!visible)
        return NOT_HANDLED;
    // The base class finds the button under the pointer and leaves its name in resultName. Only
    // the answer RESULT means that there is a name to read.
    int answer = DialogSprite::mousePressed(event);
    if (answer != RESULT)
        return answer;
    ObjectLock guard(this, true);
    if (resultName.equals("bArrowBack") && m_currentPage > 0 && m_currentPage < MaxPages) {
        turnPage(-1);
        // turnPage has hidden the challenge info, so the book is built anew from the canvas's
        // current id. That id must still be the one the book was opened for; without a canvas it
        // is -1 and the book comes up empty.
        if (m_currentPage == 0)
            setGame(currentIdOfCanvas()); // the rule page's title, logo and number come back
        return RESULT;
    }
    if (resultName.equals("bArrowNext") && m_currentPage + 1 < m_pageCount &&
        m_currentPage + 1 < MaxPages && m_currentPage >= 0) {
        turnPage(1);
        return RESULT;
    }
    // The name of any other button stays in resultName for the caller, and so does that of an
    // arrow pressed at the end of the book.
    return answer;
}

bool InstructionsDialog::mouseMoved(window::Event* event) {
    if (!visible)
        return false;
    // toLocal changes its arguments in place, so it works on copies; the base class below still
    // gets the event's own coordinates.
    int lx = event->x, ly = event->y;
    toLocal(&lx, &ly);
    auto over = [&](sprite::ButtonSprite* button) {
        return button != nullptr && button->isVisible() && button->contains(lx, ly);
    };
    // A visible arrow counts even when it is disabled, the close button only when enabled. over is
    // false for a null button, so getState is not reached without one.
    if (over(m_backArrow) || over(m_nextArrow) ||
        (over(m_closeButton) && m_closeButton->getState() != sprite::ButtonMixin::DISABLED))
        return true;
    return DialogSprite::mouseMoved(event);
}
