// The win screen: its bindings, the steps of the win presentation, the buttons
// and the suit rain.
#include "game/dialogs/WinnerDialog.h"

#include "game/dialogs/ResultScreenParts.h"
#include "game/shell/ChallengeLadder.h"
#include "game/shell/FennimoorCanvas.h"
#include "lang/ObjectLock.h"
#include "sprite/AnimateSprite.h"
#include "sprite/NewFontSprite.h"
#include "sprite/NumberSprite.h"
#include "sprite/User.h"
#include "window/Event.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// Plays the win presentation piece by piece for the canvas and lets card suits fall behind the
// box. childrenLoaded comes first: it finds the pieces by name and makes the suit copies, and a
// piece that is not found stays null and is passed over. A step starts an animation with this
// dialog as its end listener, and receive hands the step's name to the canvas when it ends. Where
// there is nothing to animate, the name is posted directly, so the sequence does not stall. The
// rain runs apart from the steps, in tick, while m_suitRain is set.
constexpr int OpaqueAlpha = 128;
constexpr int BackgroundFadeFrames = 20;
constexpr int MedalFadeFrames = 5;
constexpr int PopSound = 7;
constexpr int TitleFramePeriod = 2;
constexpr int SuitStartY = -10;
constexpr int StageWidth = 800;

const char* const SuitNames[] = {"Spade", "Club", "Heart", "Diamond"};
const char* const SizeNames[] = {"Small", "Medium", "Large"};

// The class is tested by name before the cast. Null comes back for a missing sprite and for one of
// another kind, so callers need a single null test.
sprite::AnimateSprite* asAnimation(sprite::SpriteBase* sprite) {
    return sprite != nullptr && sprite->isInstanceOf("AnimateSprite")
               ? static_cast<sprite::AnimateSprite*>(sprite)
               : nullptr;
}

void hide(sprite::SpriteBase* sprite) {
    if (sprite != nullptr)
        sprite->setVisible(false);
}

// The strip must not be null. A sheet of 4 columns and 3 rows gives 12 frames, numbered 0 to 11.
int frameCount(sprite::AnimateSprite* strip) {
    return strip->getColumns() * strip->getRows();
}

// Frame 0, one advance every period frames from now, played forward once.
void playOnce(sprite::AnimateSprite* strip, int period) {
    strip->setFrame(0);
    strip->setDelay(period);
    strip->setStartDelay(0);
    strip->animate(1, false);
}

// The suit of copy i: spades on multiples of 4, clubs on the other multiples of
// 3, hearts on the other even places, diamonds on the rest.
int suitOf(int i) {
    // The order of the tests decides: 0 and 12 are multiples of both 4 and 3 and become spades.
    // Copies 0 to 5 come out as spade, diamond, heart, club, spade, diamond; the 40 copies of a
    // size make 10 spades, 10 clubs, 7 hearts and 13 diamonds.
    if (i % 4 == 0)
        return 0;
    if (i % 3 == 0)
        return 1;
    return i % 2 == 0 ? 2 : 3;
}

} // namespace

// placeTableDialogGlobals gives this object its position in the game units' run.
lang::StartupGlobal<WinnerDialog::WinnerDialogClass> WinnerDialog::classObject;

lang::Object* WinnerDialog::WinnerDialogClass::newInstance() {
    return new WinnerDialog();
}

WinnerDialog::WinnerDialog()
    : sprite::DialogSprite(false), m_profileStore(nullptr), m_suitRain(false),
      m_background(nullptr), m_medal(nullptr), m_shimmer(nullptr), m_pop(nullptr),
      m_youTitle(nullptr), m_winTitle(nullptr), m_streakLine(nullptr), m_winLossLine(nullptr),
      m_newDealButton(nullptr), m_mainMenuButton(nullptr), m_challengeMenuButton(nullptr),
      m_nextInRunButton(nullptr), m_suits{}, m_suitRestFrame{}, m_gameNames(nullptr),
      m_asideMask(0) {}

// Only the suit copies, made by clone in childrenLoaded, and the store are released here. The
// pieces found by name are borrowed and must not be.
WinnerDialog::~WinnerDialog() {
    for (auto& size : m_suits)
        for (sprite::AnimateSprite*& suit : size)
            lang::safeRelease(suit);
    lang::safeRelease(m_profileStore);
}

WinnerDialog* WinnerDialog::cast(sprite::SpriteBase* sprite) {
    return sprite != nullptr && sprite->isInstanceOf("WinnerDialog")
               ? static_cast<WinnerDialog*>(sprite)
               : nullptr;
}

bool WinnerDialog::isInstanceOf(const char* className) const {
    return std::strcmp(className, "WinnerDialog") == 0 || DialogSprite::isInstanceOf(className);
}

// The dialog holds a reference of its own, given back in the destructor. showButtons reads the
// challenge streak from the store and takes 0 without one.
void WinnerDialog::setProfileStore(sprite::User* store) {
    lang::holdReference(m_profileStore, store);
}

void WinnerDialog::childrenLoaded(sprite::DataLoader* nested) {
    DialogSprite::childrenLoaded(nested);
    m_background = getSprite("background");
    m_medal = getSprite("iChallengeMedal");
    m_shimmer = asAnimation(getSprite("iChallengeShimmer"));
    m_pop = asAnimation(getSprite("iChallengePop"));
    m_youTitle = asAnimation(getSprite("iyoutitletext1"));
    m_winTitle = asAnimation(getSprite("iwintitletext2"));
    m_streakLine = getSprite("font_consecutivewins");
    m_winLossLine = getSprite("font_winslosses");
    m_newDealButton = getSprite("bcontinuefromwin_newdeal");
    m_mainMenuButton = getSprite("bmainmenufromwinnerdialog");
    m_challengeMenuButton = getSprite("btn_challengemenu_fromwin");
    m_nextInRunButton = getSprite("bcontinue_inarowchallengegames");
    // Stays hidden until showButtons finds a run that is not finished.
    hide(m_nextInRunButton);

    // Indexed by suit, then size, while m_suits is indexed by size, then copy. A pattern that is
    // not found stays null, and so do its copies.
    sprite::AnimateSprite* prototypes[4][SIZE_COUNT] = {};
    for (int suit = 0; suit < 4; ++suit) {
        for (int size = 0; size < SIZE_COUNT; ++size) {
            // Suit 2 at size 0 gives HeartSpinSmall.
            lang::String name = lang::String(SuitNames[suit]) + "Spin" + SizeNames[size];
            sprite::AnimateSprite* prototype = asAnimation(getSprite(name));
            if (prototype == nullptr)
                continue;
            // Placed before the copying: dropSuit takes a suit as free from y 600 down, and this
            // is 650.
            prototype->setLocation(0, SuitRestY);
            prototype->setVisible(false);
            prototypes[suit][size] = prototype;
        }
    }
    for (int i = 0; i < SuitCount; ++i) {
        for (int size = 0; size < SIZE_COUNT; ++size) {
            sprite::AnimateSprite* prototype = prototypes[suitOf(i)][size];
            // Without this, loading a second time would leak the copies of the first.
            lang::safeRelease(m_suits[size][i]);
            m_suits[size][i] = prototype != nullptr ? asAnimation(prototype->clone()) : nullptr;
        }
    }
    // The patterns are never shown: their spin stops, so that the hidden box is left out of the
    // steps (each copy starts its own spin as it falls).
    for (auto& sizes : prototypes)
        for (sprite::AnimateSprite* prototype : sizes)
            if (prototype != nullptr)
                prototype->animate(0, false);
    m_gameNames = getSprite("GameNames");
    hide(m_gameNames);
    lastSeenVisible = 1;
}

// The name travels as the event's argument, which receive reads back when the animation ends. The
// reference from new is dropped once the sprite has been given the name. The sprite must not be
// null.
void WinnerDialog::listenTo(sprite::SpriteBase* sprite, const char* name) {
    auto* argument = new lang::String(name);
    sprite->setFinishListener(this, argument);
    argument->release();
}

// Clears the box before a presentation. While isSkipping holds, nothing changes: neither the
// pieces nor the rain nor the mask.
void WinnerDialog::hideContents(bool withMedal) {
    if (result_screen::isSkipping())
        return;
    sprite::SpriteBase* parts[PanelPartCount];
    panelParts(parts);
    for (int i = 0; i < PanelPartCount; ++i) {
        if (parts[i] == nullptr)
            continue;
        parts[i]->setVisible(false);
        // The medal's pieces are wanted only for a medal win.
        if (withMedal || !isMedalPart(i))
            parts[i]->loadImages();
    }
    hide(m_gameNames);
    hide(getSprite("NumGamesWon"));
    m_suitRain = false;
    // With the mask at 0, a later setContentsAside(false) cannot bring back pieces of an earlier
    // presentation.
    m_asideMask = 0;
}

// Tied to the order in panelParts: moving the medal's pieces there means changing this range too.
bool WinnerDialog::isMedalPart(int i) {
    return i >= 1 && i <= 3;
}

// A part's index is also its bit in m_asideMask, so the order must not change while contents stand
// aside, and the array must keep PanelPartCount entries.
void WinnerDialog::panelParts(sprite::SpriteBase* (&parts)[PanelPartCount]) const {
    // The medal, its shimmer and its pop are parts 1 to 3.
    sprite::SpriteBase* all[PanelPartCount] = {
        m_background,    m_medal,          m_shimmer,       m_pop,
        m_youTitle,      m_winTitle,       m_streakLine,    m_winLossLine,
        m_newDealButton, m_mainMenuButton, m_challengeMenuButton, m_nextInRunButton};
    std::copy(std::begin(all), std::end(all), std::begin(parts));
}

// Notes which parts were shown and hides them, then shows just those again. With only the
// background (0) and the two titles (4 and 5) up, the mask becomes 1 + 16 + 32 = 49. Coming back
// with a mask of 0 does nothing.
void WinnerDialog::setContentsAside(bool aside) {
    sprite::SpriteBase* parts[PanelPartCount];
    panelParts(parts);
    if (aside) {
        for (int i = 0; i < PanelPartCount; ++i) {
            if (parts[i] != nullptr && parts[i]->isVisible()) {
                // The bit is added to the mask, so a second call to stand aside keeps the parts
                // noted by the first, which are hidden by then.
                m_asideMask |= 1u << i;
                parts[i]->setVisible(false);
            }
        }
        return;
    }
    for (int i = 0; i < PanelPartCount; ++i)
        if ((m_asideMask & (1u << i)) != 0 && parts[i] != nullptr)
            parts[i]->setVisible(true);
    m_asideMask = 0;
}

// Adds the dialog's own place to the title's: a title at (120, 80) in a box at (50, 40) gives
// (170, 120).
bool WinnerDialog::titlePosition(sprite::SpriteBase* title, int& x, int& y) {
    if (title == nullptr) {
        x = y = 0;
        return false;
    }
    // The canvas aims its rockets in its own space.
    x = getX() + title->getX();
    y = getY() + title->getY();
    return true;
}

bool WinnerDialog::getYouTitlePosition(int& x, int& y) {
    return titlePosition(m_youTitle, x, y);
}

bool WinnerDialog::getWinTitlePosition(int& x, int& y) {
    return titlePosition(m_winTitle, x, y);
}

void WinnerDialog::fadeInBackground(bool immediate) {
    if (m_background == nullptr)
        return;
    m_background->setVisible(true);
    m_background->setAlpha(0);
    // From 0 to 128 in 20 frames is 6.4 a frame; immediate asks for the whole change in one.
    m_background->fadeTo(OpaqueAlpha, immediate ? 1 : BackgroundFadeFrames, 0);
}

void WinnerDialog::showChallengePop(bool show, bool immediate) {
    if (show) {
        // The posted name is the one that otherwise follows the shimmer, so both the pop and the
        // shimmer are left out.
        if (m_medal == nullptr || m_pop == nullptr) {
            // Nothing to animate: the sequence goes on at once.
            result_screen::postStep(1, lang::String("Won_ShowChallengeMedalComplete"));
            return;
        }
        if (FennimoorCanvas* canvas = getCanvas())
            canvas->playSoundAt(PopSound);
        // The pop advances one frame every 2 ticks, so a strip of 10 lasts 20. The medal's turn
        // and shrink are given the same 20, which is why they use twice the frame count; a change
        // of TitleFramePeriod must be matched there.
        int popFrames = frameCount(m_pop);
        m_medal->setVisible(true);
        m_medal->setAlpha(OpaqueAlpha);
        // rotate turns by an angle, so the present rotation is taken off first: from 0 it turns
        // 90, from 30 it turns 60, and the medal starts at 90 either way.
        m_medal->rotate(90.0 - m_medal->getRotation());
        m_medal->rotateTo(0.0, -2 * popFrames);
        m_medal->setScale(1.2, 1.2);
        m_medal->scaleTo(1.0, 1.0, 2 * popFrames);
        m_pop->setVisible(true);
        m_pop->setAlpha(OpaqueAlpha);
        playOnce(m_pop, TitleFramePeriod);
        // The step is not over when the pop ends: receive then starts the shimmer, whose end
        // completes it.
        listenTo(m_pop, "Won_ChallengePopComplete");
        return;
    }
    // The shimmer goes at once, while the medal and the pop fade out and are hidden at zero. With
    // the medal already hidden, no fade is started.
    hide(m_shimmer);
    if (m_medal != nullptr && m_medal->isVisible()) {
        for (sprite::SpriteBase* part : {m_medal, static_cast<sprite::SpriteBase*>(m_pop)}) {
            if (part == nullptr)
                continue;
            part->setAlpha(OpaqueAlpha);
            part->fadeTo(0, immediate ? 1 : MedalFadeFrames, sprite::SpriteBase::HIDE_AT_ZERO);
        }
    }
}

// Shared by both title steps. completeEvent goes out on each path: posted when the title is
// missing or shown at once, otherwise sent through receive when the strip ends.
void WinnerDialog::fanOut(sprite::SpriteBase* title, const char* completeEvent, bool immediate) {
    sprite::AnimateSprite* strip = asAnimation(title);
    if (strip == nullptr) {
        // Without its title the sequence must still end: the step completes at
        // once.
        result_screen::postStep(1, lang::String(completeEvent));
        return;
    }
    strip->setVisible(true);
    if (immediate) {
        // The last frame of a strip of 12 is 11, where playing it through would also end.
        strip->setFrame(frameCount(strip) - 1);
        result_screen::postStep(1, lang::String(completeEvent));
        return;
    }
    playOnce(strip, TitleFramePeriod);
    listenTo(strip, completeEvent);
}

void WinnerDialog::fanOutYouCards(bool immediate) {
    fanOut(m_youTitle, "Won_FanOutYouCardsComplete", immediate);
}

void WinnerDialog::fanOutWinCards(bool immediate) {
    fanOut(m_winTitle, "Won_FanOutWinCardsComplete", immediate);
}

// The streak is put in the text before the fade starts. A line of another sprite class fades in
// with the text it has, and doneEvent is posted even when there is no line.
void WinnerDialog::showWinStreakLine(int streak, const lang::String& doneEvent) {
    if (m_streakLine == nullptr) {
        result_screen::postStep(1, doneEvent);
        return;
    }
    if (m_streakLine->isInstanceOf("NewFontSprite"))
        static_cast<sprite::NewFontSprite*>(m_streakLine)
            ->setText(result_screen::textWithValue("IDS_CURRENTWINSTREAK", streak));
    result_screen::fadeInLine(m_streakLine, this, doneEvent);
}

// Without a canvas the four figures stay 0. NumGamesWon is given the number of wins but kept
// hidden; the text of the line carries the figures.
void WinnerDialog::showWinLossLine(const lang::String& doneEvent) {
    int played = 0, percent = 0, won = 0, lost = 0;
    if (FennimoorCanvas* canvas = getCanvas())
        canvas->getWinLossStats(played, percent, won, lost);
    sprite::SpriteBase* count = getSprite("NumGamesWon");
    if (count != nullptr && count->isInstanceOf("NumberSprite")) {
        static_cast<sprite::NumberSprite*>(count)->setValue(won);
        count->setVisible(false);
    }
    if (m_winLossLine == nullptr) {
        result_screen::postStep(1, doneEvent);
        return;
    }
    if (m_winLossLine->isInstanceOf("NewFontSprite"))
        static_cast<sprite::NewFontSprite*>(m_winLossLine)
            ->setText(result_screen::winLossText(won, lost, percent));
    result_screen::fadeInLine(m_winLossLine, this, doneEvent);
}

// In a challenge the challenge menu button takes the place of the main menu button. The new deal
// button and the next-in-run button exclude each other: one is faded in and the other hidden.
void WinnerDialog::showButtons() {
    FennimoorCanvas* canvas = getCanvas();
    bool challenge = canvas != nullptr && canvas->getChallengeMode() == 1;
    if (!challenge) {
        hide(m_challengeMenuButton);
        result_screen::fadeInButton(m_mainMenuButton);
        result_screen::fadeInButton(m_newDealButton);
        hide(m_nextInRunButton);
        return;
    }
    result_screen::fadeInButton(m_challengeMenuButton);
    hide(m_mainMenuButton);
    // challenge is true only when there is a canvas, so it needs no null test from here on.
    int id = canvas->getCurrentId();
    bool runUnfinished = false;
    if (ChallengeLadder::isInARowChallenge(id)) {
        int streak = m_profileStore != nullptr
                         ? m_profileStore->getInt(lang::String("Challenge") + id + "_CWS", 0)
                         : 0;
        // In a run of 3 games, a streak of 2 leaves 2 and the run goes on; a streak of 3 leaves 0,
        // so a new deal is offered, as it is for a streak of 0. The run length is a divisor and
        // must not be 0.
        runUnfinished = streak % ChallengeLadder::getRunLength(id) != 0;
    }
    if (runUnfinished) {
        result_screen::fadeInButton(m_nextInRunButton);
        hide(m_newDealButton);
    } else {
        result_screen::fadeInButton(m_newDealButton);
        hide(m_nextInRunButton);
    }
}

bool WinnerDialog::receive(window::Event* event) {
    // An event without a string argument is not one of the presentation's and is refused with
    // false.
    auto* name = event != nullptr ? dynamic_cast<lang::String*>(event->arg) : nullptr;
    if (name == nullptr)
        return false;
    if (name->equals("Won_ChallengePopComplete")) {
        // The pop has done its part; its listener is taken off before the shimmer gets one.
        if (m_pop != nullptr)
            m_pop->setFinishListener(nullptr, nullptr);
        if (m_shimmer != nullptr) {
            m_shimmer->setVisible(true);
            playOnce(m_shimmer, TitleFramePeriod);
            listenTo(m_shimmer, "Won_ShowChallengeMedalComplete");
        } else {
            result_screen::postStep(1, lang::String("Won_ShowChallengeMedalComplete"));
        }
        return true;
    }
    // The name is passed on unchanged, with a delay of 0. It counts as handled even when there is
    // no canvas to take it.
    if (FennimoorCanvas* canvas = getCanvas())
        canvas->notifyIn(0, *name, sprite::GameCanvas3::NOTIFY_REUSE, nullptr, nullptr);
    return true;
}

// Takes the first copy of this size at or below ScreenBottom, held or not. When all of them are
// still in sight, nothing falls. The x is drawn before the search, so a random number is used up
// either way.
void WinnerDialog::dropSuit(int size, int frame) {
    int x = m_random.nextInt(StageWidth);
    for (int i = 0; i < SuitCount; ++i) {
        sprite::AnimateSprite* suit = m_suits[size][i];
        if (suit == nullptr || suit->getY() < ScreenBottom)
            continue;
        if (suit->isHeld()) {
            // It spun on unseen through every frame since it came to rest, this one excepted.
            suit->setHeld(false);
            // A suit that came to rest in frame 100 and falls again in frame 130 skips 29 frames,
            // 101 to 129; the tick that follows makes the step of frame 130.
            suit->skipUnseenFrames(frame - m_suitRestFrame[size][i] - 1);
        }
        suit->setLocation(x, SuitStartY);
        // The fall covers 660 units, from -10 to 650. Its random length lets suits fall at
        // different speeds: in 40 frames it averages 16.5 units a frame.
        suit->moveTo(x, SuitRestY, 40 + m_random.nextInt(30));
        suit->setDelay(1);
        suit->setStartDelay(0);
        suit->animate(1, true);
        // Behind the whole box: a suit never covers the panel, its titles or its buttons.
        insertAfter(suit, nullptr);
        suit->setVisible(true);
        return;
    }
}

void WinnerDialog::stepSuitRain(int frame) {
    // With the rain off no random number is drawn. With it on, about half the frames go by without
    // a suit, and a frame drops one at most.
    if (!m_suitRain || m_random.nextInt(2) != 0)
        return;
    if (m_random.nextInt(2) == 0)
        dropSuit(SMALL, frame);
    else if (m_random.nextInt(2) == 1)
        dropSuit(MEDIUM, frame);
    else if (m_random.nextInt(2) == 2)
        dropSuit(LARGE, frame);
}

void WinnerDialog::restFallenSuits(int frame) {
    for (int size = 0; size < SIZE_COUNT; ++size) {
        for (int i = 0; i < SuitCount; ++i) {
            sprite::AnimateSprite* suit = m_suits[size][i];
            // Only a suit that fell spins in the steps (the box holds it); one still falling,
            // or still in sight, spins on.
            if (suit == nullptr || suit->isHeld() || suit->getParentSprite() != this ||
                suit->getStep() == 0 || suit->getMoveFrames() > 0 ||
                suit->getBounds()->y < ScreenBottom)
                continue;
            // The frame noted next is the last one the suit spun in; dropSuit lifts the hold and
            // makes up for the frames between.
            suit->setHeld(true);
            m_suitRestFrame[size][i] = frame;
        }
    }
}

bool WinnerDialog::isIdle() {
    // Shown, it works every frame.
    return !visible && DialogSprite::isIdle();
}

bool WinnerDialog::tick(int frame, util::Rectangle* outBounds, util::Region* region) {
    bool changed;
    if (visible) {
        ObjectLock guard(this, true);
        // The rain goes before the base's tick, so a suit dropped now takes its first step in this
        // same frame.
        stepSuitRain(frame);
        changed = DialogSprite::tick(frame, outBounds, region);
    } else {
        changed = DialogSprite::tick(frame, outBounds, region);
    }
    // Runs after the base's tick, when the suits have moved and spun for this frame; the
    // subtraction of 1 in dropSuit relies on that order. It runs for a hidden box too.
    restFallenSuits(frame);
    return changed;
}
