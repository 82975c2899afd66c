// The game-over screen: its bindings and the steps of the loss presentation.
#include "game/dialogs/GameoverDialog.h"

#include "game/dialogs/ResultScreenParts.h"
#include "game/shell/FennimoorCanvas.h"
#include "sprite/AnimateSprite.h"
#include "sprite/NewFontSprite.h"

#include <cstring>

namespace {

// Plays the loss screen as separate steps, each started from outside. Loading binds the parts by
// name, hideContents clears the stage, and the remaining methods bring parts back one at a time.
// The title and the statistics lines report their end as a named event, which lets the next step
// start. A missing title or text line reports at once, so an incomplete description does not stall
// the sequence.
constexpr int OpaqueAlpha = 128;
constexpr int BackgroundFadeFrames = 20;
constexpr int TitleFramePeriod = 3;
const char* const TitleComplete = "Lost_GameoverTitleComplete";

void hide(sprite::SpriteBase* sprite) {
    if (sprite != nullptr)
        sprite->setVisible(false);
}

} // namespace

lang::StartupGlobal<GameoverDialog::GameoverDialogClass> GameoverDialog::classObject;

lang::Object* GameoverDialog::GameoverDialogClass::newInstance() {
    return new GameoverDialog();
}

GameoverDialog::GameoverDialog()
    : sprite::DialogSprite(false), m_background(nullptr), m_title(nullptr), m_winLossLine(nullptr),
      m_streakLine(nullptr), m_newDealButton(nullptr), m_sameDealButton(nullptr),
      m_mainMenuButton(nullptr), m_challengeMenuButton(nullptr) {}

GameoverDialog::~GameoverDialog() = default;

GameoverDialog* GameoverDialog::cast(sprite::SpriteBase* sprite) {
    return sprite != nullptr && sprite->isInstanceOf("GameoverDialog")
               ? static_cast<GameoverDialog*>(sprite)
               : nullptr;
}

bool GameoverDialog::isInstanceOf(const char* className) const {
    return std::strcmp(className, "GameoverDialog") == 0 || DialogSprite::isInstanceOf(className);
}

// The base call comes first, then the parts are looked up by name. The steps below test the
// pointers they use directly for null.
void GameoverDialog::childrenLoaded(sprite::DataLoader* nested) {
    DialogSprite::childrenLoaded(nested);
    m_background = getSprite("background");
    m_title = getSprite("gameovertitletext");
    m_winLossLine = getSprite("font_winslosses");
    m_streakLine = getSprite("font_mostconsecutivewins");
    m_newDealButton = getSprite("btn_newdeal");
    m_sameDealButton = getSprite("btn_samedeal");
    m_mainMenuButton = getSprite("btn_menu_fromgameover");
    m_challengeMenuButton = getSprite("btn_challengemenu_fromgameover");
    lastSeenVisible = 1;
}

int GameoverDialog::mousePressed(window::Event* event) {
    if (!visible)
        return NOT_HANDLED;
    return DialogSprite::mousePressed(event);
}

// While the presentation is being skipped, the parts keep whatever visibility they have. Otherwise
// each one is hidden and its images are loaded ahead of the step that shows it.
void GameoverDialog::hideContents() {
    if (result_screen::isSkipping())
        return;
    sprite::SpriteBase* parts[ChildCount] = {
        m_background,    m_title,          m_winLossLine,    m_streakLine,
        m_newDealButton, m_sameDealButton, m_mainMenuButton, m_challengeMenuButton};
    for (sprite::SpriteBase* part : parts) {
        if (part == nullptr)
            continue;
        part->setVisible(false);
        part->loadImages();
    }
}

void GameoverDialog::fadeInBackground(bool immediate) {
    if (m_background == nullptr)
        return;
    m_background->setVisible(true);
    // Starting from alpha 0 makes the fade begin fully transparent even if an earlier showing left
    // the background at 128. The immediate form uses the same fade with a length of 1 instead of
    // 20.
    m_background->setAlpha(0);
    m_background->fadeTo(OpaqueAlpha, immediate ? 1 : BackgroundFadeFrames, 0);
}

void GameoverDialog::showTitle(bool immediate) {
    // The class check guards the cast: a title of another class is treated like a missing one and
    // stays as it was.
    auto* title = m_title != nullptr && m_title->isInstanceOf("AnimateSprite")
                      ? static_cast<sprite::AnimateSprite*>(m_title)
                      : nullptr;
    if (title == nullptr) {
        // Without its title the loss sequence must still end: the step completes at
        // once.
        result_screen::postStep(1, lang::String(TitleComplete));
        return;
    }
    title->setVisible(true);
    title->setFrame(0);
    title->setDelay(TitleFramePeriod);
    title->setStartDelay(0);
    title->animate(1, false);
    if (immediate) {
        // Frames count from 0, so the last one is columns times rows less one: a sheet of 4 by 3
        // ends on frame 11. This path posts the completion itself and returns before the listener
        // is set.
        title->setFrame(title->getColumns() * title->getRows() - 1);
        result_screen::postStep(1, lang::String(TitleComplete));
        return;
    }
    auto* name = new lang::String(TitleComplete);
    title->setFinishListener(getCanvas(), name);
    // Drops this method's own reference once the listener call has been given the name, so name
    // must not be used after this.
    name->release();
}

// Fills the chosen text and fades it in, with doneEvent marking the end. A line other than 1 or 2
// returns without posting doneEvent, so a caller must not wait for it then.
void GameoverDialog::showStatisticsLine(int line, const lang::String& doneEvent) {
    if (line != 1 && line != 2)
        return;
    FennimoorCanvas* canvas = getCanvas();
    // These stay 0 without a canvas, and the line then shows zeros. The getters fill all six, but
    // played and current are not displayed.
    int played = 0, percent = 0, won = 0, lost = 0, current = 0, longest = 0;
    if (canvas != nullptr) {
        canvas->getWinLossStats(played, percent, won, lost);
        canvas->getWinStreaks(current, longest);
    }
    sprite::SpriteBase* text = line == 1 ? m_winLossLine : m_streakLine;
    if (text == nullptr) {
        result_screen::postStep(1, doneEvent);
        return;
    }
    // A part of another class keeps the text it has and is still faded in, so doneEvent is passed
    // on either way.
    if (text->isInstanceOf("NewFontSprite"))
        static_cast<sprite::NewFontSprite*>(text)->setText(
            line == 1 ? result_screen::winLossText(won, lost, percent)
                      : result_screen::textWithValue("IDS_LONGESTWINSTREAK", longest));
    result_screen::fadeInLine(text, canvas, doneEvent);
}

// The two deal buttons appear in every mode, while the two menu buttons exclude each other:
// challenge mode 1 gets the challenge menu, and any other mode, or no canvas at all, gets the main
// menu.
void GameoverDialog::showButtons() {
    for (sprite::SpriteBase* button : {m_newDealButton, m_sameDealButton}) {
        if (button == nullptr)
            continue;
        add(button);
        result_screen::fadeInButton(button);
    }
    FennimoorCanvas* canvas = getCanvas();
    if (canvas == nullptr || canvas->getChallengeMode() != 1) {
        // Hiding the other menu button matters when the screen is shown again after a game in a
        // different mode.
        hide(m_challengeMenuButton);
        result_screen::fadeInButton(m_mainMenuButton);
    } else {
        hide(m_mainMenuButton);
        result_screen::fadeInButton(m_challengeMenuButton);
    }
}
