// MainMenuDialog: layout, the canvas's operations, pointer movement, presses and the tick.
#include "game/dialogs/MainMenuDialog.h"

#include "game/dialogs/MarqueeLightsDialog.h"
#include "game/dialogs/MenuDialogChildren.h"
#include "game/shell/FennimoorCanvas.h"
#include "lang/ObjectLock.h"
#include "lang/loadText.h"
#include "sprite/AnimateSprite.h"
#include "sprite/NewFontSprite.h"
#include "sprite/NumberSprite.h"
#include "sprite/User.h"
#include "window/Cursor.h"
#include "window/Event.h"
#include "window/WindowGlobals.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace menuchildren;

namespace {

// The shimmer's last frame, after which it may start again.
constexpr int ShimmerLastFrame = 11;

// Answers null for a missing sprite as well as for one of another class, so callers need a single
// test before they use the result.
sprite::AnimateSprite* asAnimation(sprite::SpriteBase* sprite) {
    if (sprite == nullptr || !sprite->isInstanceOf("AnimateSprite"))
        return nullptr;
    return static_cast<sprite::AnimateSprite*>(sprite);
}

sprite::NewFontSprite* asFont(sprite::SpriteBase* sprite) {
    if (sprite == nullptr || !sprite->isInstanceOf("NewFontSprite"))
        return nullptr;
    return static_cast<sprite::NewFontSprite*>(sprite);
}

// Tests the animation's current frame through hitTestFrame; a hidden sprite is never hit, nor is
// one that is not an animation.
bool hitsFrame(sprite::SpriteBase* sprite, int x, int y) {
    sprite::AnimateSprite* animation = asAnimation(sprite);
    return animation != nullptr && animation->isVisible() && animation->hitTestFrame(x, y);
}

} // namespace

// The position in this list is the game's number: mouseMoved passes it to the canvas as current id
// and to the marquee as pattern, and mousePressed returns the name at that position. So index 3
// has to stay Pyramid, and a reordering would start or preview the wrong game.
const char* const MainMenuDialog::GameButtonNames[GameCount] = {
    "bStartGame_Klondike", "bStartGame_LaBelleLucie", "bStartGame_Nestor",
    "bStartGame_Pyramid",  "bStartGame_TriPeaks",     "bStartGame_Addiction",
    "bStartGame_Canfield", "bStartGame_Freecell",     "bStartGame_FortyThieves",
    "bStartGame_Spider"};

// In the same order as the canvas's numbers in numberShown; the two lists are paired by index, so
// they can only be changed together.
const char* const MainMenuDialog::StatisticsLabelNames[StatisticsCount] = {
    "LBL_STATS_WON", "LBL_STATS_LOST", "LBL_STATS_PERCENT", "LBL_STATS_STREAK"};

lang::StartupGlobal<MainMenuDialog::MainMenuDialogClass> MainMenuDialog::classObject;

lang::Object* MainMenuDialog::MainMenuDialogClass::newInstance() {
    return new MainMenuDialog();
}

// hoveredGame -1 stands for no tile. The sprite pointers stay null until childrenLoaded, and the
// link counts as shown until setUserStores has read the setting.
MainMenuDialog::MainMenuDialog()
    : sprite::DialogSprite(false), settings(nullptr), profileStore(nullptr), gameButtons(),
      exitButton(nullptr), linkButton(nullptr), linkShown(true), profileName(nullptr),
      profileWelcome(nullptr), hoveredGame(-1), shimmer(nullptr), lightsA(), lightsB(),
      statisticsLabels(), lightStep(1), hoverTicks(0), hovering(false), rolloverPlaying(false),
      marquee(nullptr), loaded(false) {}

// Only the two stores are held by reference. The buttons, lights and labels are plain pointers to
// children found by name and are not released here.
MainMenuDialog::~MainMenuDialog() {
    lang::safeRelease(settings);
    lang::safeRelease(profileStore);
}

MainMenuDialog* MainMenuDialog::cast(sprite::SpriteBase* sprite) {
    return sprite != nullptr && sprite->isInstanceOf("MainMenuDialog")
               ? static_cast<MainMenuDialog*>(sprite)
               : nullptr;
}

bool MainMenuDialog::isInstanceOf(const char* className) const {
    return std::strcmp(className, "MainMenuDialog") == 0 || DialogSprite::isInstanceOf(className);
}

bool MainMenuDialog::hookA() {
    return false;
}

bool MainMenuDialog::hookB() {
    return false;
}

lang::Object* MainMenuDialog::hookC() {
    return nullptr;
}

sprite::AnimateSprite* MainMenuDialog::logo() {
    return asAnimation(getSprite("LogoSpinning"));
}

// Queues a named notification with the canvas after the given delay; without a canvas it is
// dropped.
void MainMenuDialog::post(const lang::String& name, int delay) {
    if (FennimoorCanvas* canvas = getCanvas())
        canvas->notifyIn(delay, name, 0, nullptr, nullptr);
}

// ---- Layout
// --------------------------------------------------------------------------------------

void MainMenuDialog::childrenLoaded(sprite::DataLoader* nested) {
    DialogSprite::childrenLoaded(nested);
    sprite::SpriteBase* lights = getSprite("marqueelightsdlg");
    // The type is checked before the cast, so marquee is null when the child is missing or of
    // another class, and each later use tests it.
    marquee = lights != nullptr && lights->isInstanceOf("MarqueeLightsDialog")
                  ? static_cast<MarqueeLightsDialog*>(lights)
                  : nullptr;
    show(lights, true);
    for (int i = 0; i < GameCount; ++i)
        gameButtons[i] = getSprite(GameButtonNames[i]);
    for (int i = 0; i < LightsPerRow; ++i) {
        char name[24];
        // Each light position has two sprites, one per row: i = 0 gives \"light1-1\" and
        // \"light1-2\".
        std::snprintf(name, sizeof name, "light%d-1", i + 1);
        lightsA[i] = getSprite(name);
        std::snprintf(name, sizeof name, "light%d-2", i + 1);
        lightsB[i] = getSprite(name);
    }
    allWindowLightsOff();
    for (int i = 0; i < StatisticsCount; ++i) {
        // The captions start hidden; followStatistics shows each one as soon as the canvas shows
        // its number.
        statisticsLabels[i] = getSprite(StatisticsLabelNames[i]);
        show(statisticsLabels[i], false);
    }
    hideChallengeInfo();
    shimmer = asAnimation(getSprite("challengebuttonshimmer"));
    // tick starts a new shimmer only when the strip stands on its last frame, 11. This first pass
    // from frame 0 is there to reach it; a strip left standing at 0 would not be started.
    if (shimmer != nullptr) {
        shimmer->setFrame(0);
        shimmer->animate(1, false);
        shimmer->setVisible(false);
    }
    exitButton = getSprite("bexitmm");
    linkButton = getSprite("link");
    profileName = getSprite("ProfileName");
    profileWelcome = getSprite("ProfileWelcome");
    show(getSprite("LogoSpinning"), true);
    loaded = true;
}

// ---- The canvas's operations
// ---------------------------------------------------------------------

void MainMenuDialog::setUserStores(sprite::User* settingsStore, sprite::User* profiles) {
    lang::holdReference(settings, settingsStore);
    lang::holdReference(profileStore, profiles);
    // The link is shown when there is no settings store, when the key is absent, or when its value
    // is 1; any other value hides it.
    linkShown = settings == nullptr || settings->getInt(lang::String("SHOWLINK"), 1) == 1;
    // Hides the button but does not bring it back: when the link is allowed,
    // setButtonsEnabled(true) shows it. linkButton is bound in childrenLoaded, so that has to run
    // first for this to reach the button.
    if (!linkShown) {
        setButtonEnabled(linkButton, false);
        show(linkButton, false);
    }
}

void MainMenuDialog::showWelcome(const lang::String& displayName) {
    sprite::NewFontSprite* name = asFont(profileName);
    // Without a field for the name the greeting is not shown either, so it cannot stand there
    // alone.
    if (name == nullptr)
        return;
    if (sprite::NewFontSprite* welcome = asFont(profileWelcome)) {
        welcome->setText(loadText("IDS_WELCOME"));
        welcome->setVisible(true);
    }
    name->setText(displayName);
    name->setVisible(true);
}

void MainMenuDialog::hideWelcome() {
    show(profileName, false);
    show(profileWelcome, false);
}

void MainMenuDialog::setButtonsEnabled(bool on) {
    for (sprite::SpriteBase* button : gameButtons)
        setButtonEnabled(button, on);
    // A link turned off by the settings is replaced by null, so enabling the menu does not bring
    // it back.
    sprite::SpriteBase* others[] = {exitButton, linkShown ? linkButton : nullptr,
                                    getSprite("btn_onmainmenu_challenges"),
                                    getSprite("boptionsmm")};
    for (sprite::SpriteBase* button : others) {
        setButtonEnabled(button, on);
        // Enabling also shows these buttons, while disabling leaves them in view. The game tiles
        // only have their enabled state changed.
        if (on)
            show(button, true);
    }
}

void MainMenuDialog::resetMenu() {
    // The canvas put the statistics away when the menu went: the tile under the pointer then
    // is not the one they show, and the next move over any tile must bring its numbers back.
    hoveredGame = -1;
    // Ends the busy state that a press began by disabling the buttons; the marquee is then reset
    // from its show or its stop.
    setButtonsEnabled(true);
    if (marquee != nullptr)
        marquee->reset();
}

// Busy means that every button found is in state 0; one button in another state is enough to end
// it. Missing sprites and those that are no buttons are skipped, so with no buttons at all the
// answer is true.
bool MainMenuDialog::isMenuBusy() {
    for (sprite::SpriteBase* button : gameButtons)
        if (buttonOf(button) != nullptr && buttonState(button) != 0)
            return false;
    sprite::SpriteBase* others[] = {exitButton, linkButton, getSprite("btn_onmainmenu_challenges"),
                                    getSprite("boptionsmm")};
    for (sprite::SpriteBase* button : others)
        if (buttonOf(button) != nullptr && buttonState(button) != 0)
            return false;
    return true;
}

// ---- Challenge info
// ------------------------------------------------------------------------------

void MainMenuDialog::hideChallengeInfo() {
    show(getSprite("Infobox_challengeInProgress"), false);
    show(getSprite("Infobox_challengeRO"), false);
    show(getSprite("ifont_challengeinprogress"), false);
}

void MainMenuDialog::showChallengeInfo() {
    // No store and no saved challenge both give -1, and then only the plain info box is shown.
    const int saved = profileStore != nullptr
                          ? profileStore->getInt(lang::String("ChallengeModeSavedGame"), -1)
                          : -1;
    if (saved == -1) {
        show(getSprite("Infobox_challengeInProgress"), false);
        show(getSprite("ifont_challengeinprogress"), false);
        show(getSprite("Infobox_challengeRO"), true);
        return;
    }
    show(getSprite("Infobox_challengeInProgress"), true);
    show(getSprite("Infobox_challengeRO"), false);
    const lang::String title = FennimoorCanvas::getChallengeTitle(saved);
    // An empty title leaves the text sprite as it is, rather than showing a blank line.
    if (sprite::NewFontSprite* text = asFont(getSprite("ifont_challengeinprogress"))) {
        if (!title.isEmpty()) {
            text->setText(title);
            text->setVisible(true);
        }
    }
}

// ---- Pointer
// -------------------------------------------------------------------------------------

bool MainMenuDialog::mouseMoved(window::Event* event) {
    if (!visible)
        return DialogSprite::mouseMoved(event);
    // The tile of the last move is kept to tell a new tile from the same one. hoveredGame is
    // cleared before the busy test, so a move during a busy menu also makes the next tile count as
    // new.
    const int previous = hoveredGame;
    hoveredGame = -1;
    sprite::SpriteBase* challenges = getSprite("btn_onmainmenu_challenges");
    // Read before the base class handles the move, because that may change the button's state. The
    // comparison further down then tells whether the pointer has just come onto the challenges
    // button.
    const int challengeState = buttonState(challenges);
    const bool baseAnswer = DialogSprite::mouseMoved(event);
    if (isMenuBusy())
        return true;
    int x = event->x, y = event->y;
    toLocal(&x, &y);
    FennimoorCanvas* canvas = getCanvas();

    for (int i = 0; i < GameCount; ++i) {
        if (!hitsFrame(gameButtons[i], x, y))
            continue;
        hoveredGame = i;
        hovering = true;
        // The statistics, preview and light pattern are set only when the tile changes: from 2 to
        // 5 they are, from 2 to 2 they are not.
        if (i != previous) {
            if (canvas != nullptr) {
                canvas->setCurrentId(i);
                canvas->setGameName(i);
                canvas->showMenuStatistics();
                canvas->showCardLayoutPreview(i);
            }
            if (marquee != nullptr)
                marquee->setSelectedPattern(i);
        }
        break;
    }

    // The pointer left the window: no movement follows to end the hover, so it ends now.
    if (event->id == window::Event::MOUSE_EXIT)
        hovering = false;
    // hovering still holds the previous move's value when no tile is hit. Coming onto tile 4 posts
    // the start sound, and the next move there posts \"window glamour lights 4\". The move off it
    // posts nothing here but clears hovering below, and the move after that posts the stop. A
    // MOUSE_EXIT clears hovering above, so its stop comes at once.
    if (hovering && !rolloverPlaying) {
        rolloverPlaying = true;
        post("Sound: Start rollover game button", 1);
    } else if (hovering && rolloverPlaying && hoveredGame != -1) {
        post(lang::String("Sound: window glamour lights ") + hoveredGame, 1);
    } else if (!hovering && rolloverPlaying) {
        rolloverPlaying = false;
        post("Sound: Stop rollover game button", 1);
    }
    if (!hovering)
        post("Sound: stop window glamour lights", 1);

    // Has to come after the sound steps, which still need the old value of hovering. The
    // challenges button is no tile, so this runs over it too, and hovering is set again below.
    if (hoveredGame == -1) {
        hovering = false;
        allWindowLightsOff();
        if (canvas != nullptr) {
            canvas->hideMenuStatistics();
            canvas->showCardLayoutPreview(-1);
        }
    }

    sprite::SpriteBase* changeProfile = getSprite("ChangeProfile");
    sprite::SpriteBase* nameRect = getSprite("rectchangeplayername");
    // The profile button follows the rectangle around the player's name rather than its own shape,
    // so it lights up while the pointer is over the name.
    if (changeProfile != nullptr && nameRect != nullptr)
        setButtonState(changeProfile, nameRect->contains(x, y) ? sprite::ButtonMixin::HOVER
                                                               : sprite::ButtonMixin::NORMAL);

    const bool overChallenges = hitsFrame(challenges, x, y);
    if (overChallenges) {
        // Posted only on the move that changed the button's state, not on each move across it.
        if (buttonState(challenges) != challengeState) {
            post("Sound: stop window glamour lights", 1);
            post("Sound: Start rollover game button", 1);
        }
        // Undoes the clearing above, so that tick goes on spinning the logo and stepping the
        // lights while the pointer is on this button.
        hovering = true;
        if (marquee != nullptr)
            marquee->setSelectedPattern(ChallengePattern);
        showChallengeInfo();
    } else {
        hideChallengeInfo();
    }

    updateLogoSpin(overChallenges);
    const bool overButton = hoveredGame != -1 || overChallenges;
    if (canvas != nullptr)
        canvas->setCursor(overButton ? &window::handCursor.get() : &window::normalCursor.get());
    return baseAnswer || overButton;
}

int MainMenuDialog::mousePressed(window::Event* event) {
    if (!visible)
        return DialogSprite::mousePressed(event);
    int answer = DialogSprite::mousePressed(event);
    // Once a choice has disabled the buttons, further presses are swallowed: RESULT with an empty
    // name gives the caller no button to act on, so a second click cannot start another game.
    if (isMenuBusy()) {
        resultName = "";
        return RESULT;
    }
    int x = event->x, y = event->y;
    toLocal(&x, &y);
    // A click on the visible player name counts as a press of the ChangeProfile button. The tiles
    // and the challenges button are still tested after it and would replace this result.
    if (profileName != nullptr && profileName->isVisible() && profileName->contains(x, y)) {
        resultName = "ChangeProfile";
        answer = RESULT;
    }
    for (int i = 0; i < GameCount; ++i) {
        if (!hitsFrame(gameButtons[i], x, y))
            continue;
        // Disabling all buttons is what makes isMenuBusy true for the events that follow, until
        // resetMenu enables them again.
        setButtonsEnabled(false);
        if (marquee != nullptr)
            marquee->startShow(i);
        resultName = GameButtonNames[i];
        post(lang::String("Sound: glamour lights ") + i, 1);
        return RESULT;
    }
    sprite::SpriteBase* challenges = getSprite("btn_onmainmenu_challenges");
    if (hitsFrame(challenges, x, y)) {
        resultName = "btn_onmainmenu_challenges";
        setButtonsEnabled(false);
        // The challenge menu does not wait for the lights.
        if (marquee != nullptr)
            marquee->setStopped(true);
        return RESULT;
    }
    return answer;
}

// ---- Tick and logo
// -------------------------------------------------------------------------------

bool MainMenuDialog::isIdle() {
    // Shown, it works every frame.
    return !visible && DialogSprite::isIdle();
}

// Tells how many frames may pass without a tick that does something. A hover, a busy base class or
// a caption out of step with its number needs the very next frame, hence 0.
int MainMenuDialog::idleFrames() {
    if (!visible)
        return DialogSprite::idleFrames();
    if (hovering || !DialogSprite::isIdle() || !statisticsFollowed())
        return 0;
    // Draw ahead to the next shimmer chance (at most a few seconds' worth).
    const int most = 250;
    // Rolls the 1-in-100 chance of coming frames now and keeps the outcome, so that
    // takeShimmerChance later uses these same rolls. If 37 misses come before a hit, up to 37
    // frames may be skipped and the 38th takes the hit. Results left from an earlier call are kept
    // and only added to.
    while (!shimmerHitAhead && shimmerMissesAhead < most) {
        if (random.nextInt(100) == 0)
            shimmerHitAhead = true;
        else
            ++shimmerMissesAhead;
    }
    // A child that has work to do sooner shortens the wait.
    return std::min(shimmerMissesAhead, childrenIdleFrames());
}

// Each skipped frame uses up one miss drawn ahead, just as a tick would have: 37 misses less 30
// frames leaves 7. While the menu is visible, count must not exceed what idleFrames answered, or
// the number of misses would fall below zero.
void MainMenuDialog::skipIdleFrames(int count) {
    if (visible)
        shimmerMissesAhead -= count;
    DialogSprite::skipIdleFrames(count);
}

// Uses up the rolls made in idleFrames in the order they were drawn: the misses first, then the
// hit, and a fresh roll only when none are left. Two misses and a hit thus give false, false,
// true.
bool MainMenuDialog::takeShimmerChance() {
    if (shimmerMissesAhead > 0) {
        --shimmerMissesAhead;
        return false;
    }
    if (shimmerHitAhead) {
        shimmerHitAhead = false;
        return true;
    }
    return random.nextInt(100) == 0;
}

bool MainMenuDialog::tick(int frame, util::Rectangle* outBounds, util::Region* region) {
    if (visible) {
        ObjectLock guard(this, true);
        // The chance is taken first in the condition, so each visible tick uses exactly one roll
        // even when the shimmer is missing or still running. Testing the frame first would put the
        // rolls out of step with the skipped frames.
        if (takeShimmerChance() && shimmer != nullptr && shimmer->getFrame() == ShimmerLastFrame) {
            shimmer->setFrame(0);
            shimmer->animate(1, false);
            shimmer->setVisible(true);
        }
        if (hovering) {
            // Asked for on each tick of a hover, but a logo that is already spinning is not
            // started again.
            updateLogoSpin(true);
            if (++hoverTicks % LightTicks == 0)
                windowLightStep(marquee != nullptr ? marquee->getSelectedPattern() : 0);
        }
        // Runs before the base tick, so the children are ticked with their captions already
        // matching the numbers.
        followStatistics();
    }
    return DialogSprite::tick(frame, outBounds, region);
}

namespace {

// Whether the canvas shows the number of statistic i (won, lost, win percent, streak).
bool numberShown(FennimoorCanvas* canvas, int i) {
    // In the order of StatisticsLabelNames, as i indexes both. A missing number counts as not
    // shown.
    sprite::SpriteBase* const numbers[] = {canvas->getNumberWon(), canvas->getNumberLost(),
                                           canvas->getNumberWinPercent(),
                                           canvas->getNumberStreak()};
    return numbers[i] != nullptr && numbers[i]->isVisible();
}

} // namespace

// Answers whether followStatistics would have nothing to change, so that idleFrames does not skip
// the tick that corrects a caption. Without a canvas there is nothing to follow, and the answer is
// true.
bool MainMenuDialog::statisticsFollowed() {
    FennimoorCanvas* canvas = getCanvas();
    for (int i = 0; canvas != nullptr && i < StatisticsCount; ++i) {
        sprite::SpriteBase* label = statisticsLabels[i];
        if (label != nullptr && label->isVisible() != numberShown(canvas, i))
            return false;
    }
    return true;
}

void MainMenuDialog::followStatistics() {
    FennimoorCanvas* canvas = getCanvas();
    if (canvas == nullptr)
        return;
    // The canvas shows and hides its numbers on its own occasions too (a state change, the
    // challenge menu), so the captions follow what is shown rather than the hover.
    for (int i = 0; i < StatisticsCount; ++i) {
        sprite::SpriteBase* label = statisticsLabels[i];
        const bool shown = numberShown(canvas, i);
        // Set only on a difference, so unchanged captions are not touched on each frame.
        if (label != nullptr && label->isVisible() != shown)
            label->setVisible(shown);
    }
}

bool MainMenuDialog::receive(window::Event* event) {
    // The canvas's named notifications arrive as events with a string argument and go on to
    // onNotify. A null event, or one with another argument, is left to the base class.
    auto* text = event != nullptr ? dynamic_cast<lang::String*>(event->arg) : nullptr;
    if (text == nullptr)
        return DialogSprite::receive(event);
    onNotify(nullptr, text);
    return true;
}

void MainMenuDialog::updateLogoSpin(bool hovered) {
    sprite::AnimateSprite* spinner = logo();
    if (spinner == nullptr)
        return;
    // A logo on its last round no longer loops, so it does not count as spinning and a new hover
    // starts it afresh.
    const bool spinning = spinner->isLooping() && spinner->getStep() != 0;
    if (hovered) {
        if (!spinning) {
            spinner->setFrameRange(0, spinner->getColumns() * spinner->getRows());
            spinner->setPingPong(false);
            // Removes the \"spinOver\" listener of an earlier stop, which could otherwise begin
            // the wobble during the new spin.
            spinner->setFinishListener(nullptr, nullptr);
            spinner->animate(1, true);
        }
        FennimoorCanvas* canvas = getCanvas();
        // Cancels the wobble steps still waiting at the canvas, as each would set a fixed frame in
        // the middle of the spin. The names must match those onNotify queues.
        for (const char* wobble : {"over1", "over2", "over3", "over4"})
            if (canvas != nullptr)
                canvas->notifyIn(0, lang::String(wobble), sprite::GameCanvas3::NOTIFY_CANCEL,
                                 nullptr, this);
        return;
    }
    if (!spinning)
        return;
    // Ends the loop but lets the current round run out; its finish then brings \"spinOver\" to
    // onNotify. Later calls without a hover return above, so the listener is set once per stop.
    spinner->animate(1, false);
    if (spinner->isAnimating()) {
        auto* argument = new lang::String("spinOver");
        spinner->setFinishListener(this, argument);
        // The listener has to hold its own reference to the string, as the one from new is given
        // back here.
        argument->release();
    }
}

void MainMenuDialog::onNotify(lang::Object*, lang::String* name) {
    sprite::AnimateSprite* spinner = logo();
    FennimoorCanvas* canvas = getCanvas();
    if (name == nullptr || spinner == nullptr)
        return;
    struct Wobble {
        const char* name;
        int frame;
        const char* next;
        int delay;
    };
    // The wobble after a spin is a chain in which each step sets a frame and queues the next. From
    // \"spinOver\" the frames are 0, 1, 2, 1, 0 with delays of 1, 2, 2 and 2 between them; the
    // null after \"over4\" ends it.
    static const Wobble wobbles[] = {{"spinOver", 0, "over1", 1},
                                     {"over1", 1, "over2", 2},
                                     {"over2", 2, "over3", 2},
                                     {"over3", 1, "over4", 2},
                                     {"over4", 0, nullptr, 0}};
    for (const Wobble& wobble : wobbles) {
        if (!name->equals(wobble.name))
            continue;
        spinner->setFrame(wobble.frame);
        // Queued with this dialog as the last argument, the same one updateLogoSpin passes when it
        // cancels the steps.
        if (wobble.next != nullptr && canvas != nullptr)
            canvas->notifyIn(wobble.delay, lang::String(wobble.next), 0, nullptr, this);
        return;
    }
}
