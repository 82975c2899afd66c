// FennimoorCanvas: the binding of the dialogs and sprites that the descriptions made, in the order
// the canvas takes them after loading, and the profile that was open when the program last ran.
// A name the descriptions lack, or one of another class, leaves its binding null with one debug
// line; every use of a binding checks for that.
#include "game/shell/FennimoorCanvas.h"

#include "game/dialogs/ChallengeDialog.h"
#include "game/dialogs/ChoosePlayer.h"
#include "game/dialogs/MainMenuDialog.h"
#include "game/dialogs/OptionsDialog.h"
#include "game/dialogs/WinnerDialog.h"
#include "lang/loadText.h"
#include "platform/kernel/kernel.h"
#include "sound/AudioClip.h"
#include "sprite/AnimateSprite.h"
#include "sprite/DataLoader.h"
#include "sprite/DialogSprite.h"
#include "sprite/ExplosionSpritePSX.h"
#include "sprite/NewFontSprite.h"
#include "sprite/NumberSprite.h"
#include "sprite/User.h"
#include "window/Frame.h"
#include "window/ImageWinDX.h"

#include <string>

namespace {

// Size of the targets table in bindSprites; its loop writes exactly this many members, so the two
// must change together.
const int LayoutNumberCount = 6;
// The options box loops this entry of the sound table while its knob is dragged.
const int OptionsTestSound = 14;
const int FireworkParticles = 200;

void debugLine(const std::string& text) {
    // OutputDebugStringA adds no line end of its own, hence the newline.
    OutputDebugStringA((text + "\n").c_str());
}

// An unchecked downcast: the class must have been tested with isInstanceOf before, here or in
// bindSprite. Null passes through as null, so a failed binding can be cast without a test.
template <typename T> T* as(sprite::SpriteBase* sprite) {
    return static_cast<T*>(sprite);
}

} // namespace

// Finds a sprite of the canvas by name and tests its class before handing it out as the base type,
// which callers narrow with as. The class name given here must therefore be the cast's target or a
// class derived from it.
sprite::SpriteBase* FennimoorCanvas::bindSprite(const char* spriteName, const char* className) {
    sprite::SpriteBase* sprite = getSprite(spriteName);
    if (!sprite) {
        debugLine(std::string("FennimoorCanvas: the descriptions have no sprite \"") + spriteName +
                  "\"");
        return nullptr;
    }
    if (!sprite->isInstanceOf(className)) {
        debugLine(std::string("FennimoorCanvas: the sprite \"") + spriteName + "\" is a " +
                  sprite->getClassName() + ", not a " + className);
        return nullptr;
    }
    // The binding holds a reference of its own. It is taken only after both checks, so a null
    // result leaves nothing to release.
    sprite->addRef();
    return sprite;
}

// The bindings are filled first, so the base class's step and the switch to the main menu already
// find them in place.
void FennimoorCanvas::loaded(sprite::DataLoader* loader) {
    bindSprites(loader);
    GameCanvas3::loaded(loader);
    setState(STATE_MAIN_MENU);
}

// Fills the bindings from top to bottom, and later steps rely on earlier ones. Without a loader
// the layout numbers come from the canvas's own data.
void FennimoorCanvas::bindSprites(sprite::DataLoader* loader) {
    // 1. The dealer's positions and two more layout numbers.
    const lang::IntArray& numbers = loader ? loader->data : data;
    // The order here is the order of the numbers in the description: number i goes to targets[i].
    int* targets[LayoutNumberCount] = {&dealerRestX,  &dealerRestY,        &dealerTableX,
                                       &dealerTableY, &m_layoutNumberFive, &m_layoutNumberSix};
    if (numbers.length < LayoutNumberCount)
        debugLine("FennimoorCanvas: the description has " + std::to_string(numbers.length) +
                  " of its " + std::to_string(LayoutNumberCount) + " layout numbers");
    // With 4 numbers, i = 0 to 3 copy the dealer's positions while 4 and 5 write 0. A short list
    // thus leaves no member with a stale value and reads nothing past its end.
    for (int i = 0; i < LayoutNumberCount; ++i)
        *targets[i] = i < numbers.length ? numbers.data[i] : 0;

    // 2. The dialogs and the console.
    m_popUpMenu = as<sprite::DialogSprite>(bindSprite("popupmenudlg", "DialogSprite"));
    hide(m_popUpMenu);
    m_challengePopUpMenu =
        as<sprite::DialogSprite>(bindSprite("popupmenudlgchallenge", "DialogSprite"));
    hide(m_challengePopUpMenu);
    m_console = as<sprite::DialogSprite>(bindSprite("consoledlg", "DialogSprite"));
    m_options = as<sprite::DialogSprite>(bindSprite("optionsdlg", "DialogSprite"));
    m_globalScores = as<sprite::DialogSprite>(bindSprite("globalhsdlg", "DialogSprite"));
    hide(m_globalScores);
    m_startNewChallenge =
        as<sprite::DialogSprite>(bindSprite("startnewchallengedlg", "DialogSprite"));
    hide(m_startNewChallenge);
    m_resumeGame = as<sprite::DialogSprite>(bindSprite("resumegamedlg", "DialogSprite"));
    if (m_resumeGame) {
        // The text belongs to the box, so it is looked up there and not through bindSprite. It is
        // used only here, so no reference is taken, but its class still has to be tested before
        // the cast.
        sprite::SpriteBase* text = m_resumeGame->getSprite("fontspriteresume");
        if (text && text->isInstanceOf("NewFontSprite"))
            as<sprite::NewFontSprite>(text)->setText(loadText("IDS_RESUMESAVEDGAME_EXPLANATION"));
        else
            debugLine("FennimoorCanvas: \"resumegamedlg\" has no text \"fontspriteresume\"");
    }
    hide(m_resumeGame);
    m_instructions = as<sprite::DialogSprite>(bindSprite("instructionsdlg", "DialogSprite"));
    m_challengeInstructions =
        as<sprite::DialogSprite>(bindSprite("instructionschallengedlg", "DialogSprite"));
    hide(m_challengeInstructions);
    // Asked for by the base class alone, as the binding uses no more specific type.
    dealer = bindSprite("dealerhands", "SpriteBase");
    hide(dealer);
    // Bound as a plain DialogSprite, so a description that uses the general class still gives a
    // working binding. Only a real ChoosePlayer is handed the stores; the challenge and main menus
    // below follow the same pattern.
    m_choosePlayer = as<sprite::DialogSprite>(bindSprite("ChoosePlayer", "DialogSprite"));
    if (m_choosePlayer && m_choosePlayer->isInstanceOf("ChoosePlayer"))
        as<ChoosePlayer>(m_choosePlayer)->setUserStores(getSettings(), profileStore);
    m_challengeMenu = as<sprite::DialogSprite>(bindSprite("challengedlg", "DialogSprite"));
    if (m_challengeMenu != nullptr && m_challengeMenu->isInstanceOf("ChallengeDialog"))
        static_cast<ChallengeDialog*>(m_challengeMenu)->setProfileStore(profileStore);
    const char* titleNames[3] = {"itopconsolegamename", "itopconsolegamenamePartTwo",
                                 "itopconsolegamenamePartThree"};
    for (int i = 0; i < 3; ++i)
        m_consoleTitle[i] = as<sprite::NewFontSprite>(bindSprite(titleNames[i], "NewFontSprite"));
    // Has to follow the loop, which binds the three titles.
    bindConsoleTitleFaces();
    m_consoleTimerIcon = bindSprite("iconsoletimer", "SpriteBase");
    hide(m_consoleTimerIcon);
    m_consoleTimerNumber =
        as<sprite::NumberSprite>(bindSprite("inumberconsoletimer", "NumberSprite"));
    hide(m_consoleTimerNumber);
    m_dim = bindSprite("Dim", "SpriteBase");
    m_mainMenu = as<sprite::DialogSprite>(bindSprite("mainmenudlg", "DialogSprite"));
    if (m_mainMenu && m_mainMenu->isInstanceOf("MainMenuDialog"))
        as<MainMenuDialog>(m_mainMenu)->setUserStores(getSettings(), profileStore);

    // 3. The board picture under the running game, then every dialog hidden.
    lang::safeRelease(m_board);
    // This sprite is not in the descriptions. The canvas owns the reference that new gives, which
    // is why the one from an earlier load is released just before. It stays hidden until showBoard
    // gives it a picture.
    m_board = new sprite::AnimateSprite(nullptr, 1, 1);
    m_board->setVisible(false);
    // Comes after step 2 has bound the dialogs. The win box is bound only in step 5 and so gets
    // its own hide there.
    hideAllDialogs();
    m_autoplaySign = bindSprite("iautoplay", "SpriteBase");
    hide(m_autoplaySign);
    if (OptionsDialog* options = OptionsDialog::cast(m_options)) {
        options->setUserStores(getSettings(), profileStore);
        // Entry 14 needs a table of at least 15 sounds; with a shorter one the box gets no test
        // sound.
        if (OptionsTestSound < sounds.length)
            options->setTestSound(static_cast<window::AudioClip*>(sounds.data[OptionsTestSound]));
        // Climbs from the canvas's parent to the nearest Frame. If there is none the walk ends at
        // null, and null is what the box receives.
        window::Component* frame = getParent();
        while (frame && !frame->isInstanceOf("Frame"))
            frame = frame->getParent();
        options->setFrame(static_cast<window::Frame*>(frame));
    }

    // 4. The profile that was open when the program last ran.
    openLastProfile();

    // 5. The main menu's statistics and the boxes of a finished game.
    m_numberWon = as<sprite::NumberSprite>(bindSprite("numberWon", "NumberSprite"));
    m_numberLost = as<sprite::NumberSprite>(bindSprite("numberLost", "NumberSprite"));
    m_numberWinPercent = as<sprite::NumberSprite>(bindSprite("numberWinPercent", "NumberSprite"));
    m_numberStreak = as<sprite::NumberSprite>(bindSprite("numberStreak", "NumberSprite"));
    m_tickerLine1 = as<sprite::NewFontSprite>(bindSprite("Ticker_Line1", "NewFontSprite"));
    m_tickerLine2 = as<sprite::NewFontSprite>(bindSprite("Ticker_Line2", "NewFontSprite"));
    if (m_tickerLine2)
        m_tickerLine2->setScrollDelay(1);
    m_difficultyLevels = as<sprite::AnimateSprite>(bindSprite("DifficultyLevels", "AnimateSprite"));
    // Waits until the numbers, ticker lines and difficulty sprite above are bound.
    hideMenuStatistics();
    m_cardLayoutPreview =
        as<sprite::AnimateSprite>(bindSprite("ipreviewcardlayouts", "AnimateSprite"));
    hide(m_cardLayoutPreview);
    m_winner = as<sprite::DialogSprite>(bindSprite("winnerdlg", "DialogSprite"));
    if (WinnerDialog* winner = WinnerDialog::cast(m_winner))
        winner->setProfileStore(profileStore);
    hide(m_winner);
    m_gameOver = as<sprite::DialogSprite>(bindSprite("gameoverdlg", "DialogSprite"));
    m_giveUp = as<sprite::DialogSprite>(bindSprite("giveupdlg", "DialogSprite"));

    // 6. Seven rockets and seven explosions for the win, cloned from one of each.
    sprite::SpriteBase* rocket = getSprite("ishootfirework");
    if (!rocket)
        debugLine("FennimoorCanvas: the descriptions have no sprite \"ishootfirework\"");
    auto* explosion = new sprite::ExplosionSpritePSX(FireworkParticles);
    for (int i = 0; i < FIREWORK_COUNT; ++i) {
        // A further load replaces the sprites of the one before, so their references are dropped
        // first.
        lang::safeRelease(fireworkRockets[i]);
        lang::safeRelease(fireworkExplosions[i]);
        if (rocket) {
            fireworkRockets[i] = rocket->clone();
            fireworkRockets[i]->setVisible(false);
            putOutFlame(fireworkRockets[i]);
            // Added without a name and at the top. Rocket and explosion alternate, so each
            // explosion lies above the rocket of the same index.
            addSprite("", fireworkRockets[i], -1);
        }
        fireworkExplosions[i] = explosion->clone();
        fireworkExplosions[i]->setVisible(false);
        addSprite("", fireworkExplosions[i], -1);
    }
    // Drops the reference from new; the clones are sprites of their own and do not need the
    // pattern.
    explosion->release();
    // The pattern itself is never shown.
    putOutFlame(rocket);

    // 7. The particles' pictures.
    for (int i = 0; i < PARTICLE_IMAGE_COUNT; ++i) {
        lang::safeRelease(particleImages[i]);
        // Picture names count from 1 while the array counts from 0: index 0 loads
        // "+iParticleTest1". The brackets make i + 1 a sum before it is joined to the name.
        particleImages[i] = new window::ImageWinDX(lang::String("+iParticleTest") + (i + 1));
    }

    // 8. The signs.
    m_pauseSign = bindSprite("pausesign", "SpriteBase");
    hide(m_pauseSign);
    m_savingSign = bindSprite("savingsign", "SpriteBase");
    hide(m_savingSign);
}

// Reads the last profile's name from the settings and opens its values in profileStore. The name
// is "Player" when there are no settings or no stored value, and then the store is not opened.
void FennimoorCanvas::openLastProfile() {
    sprite::User* settings = getSettings();
    profileName = settings
                      ? settings->getString(lang::String("LASTPROFILE"), lang::String("Player"))
                      : lang::String("Player");
    // An empty name would open the product's own key and mix the profile's values into the
    // program's settings: it counts as no profile, as "Player" does.
    if (!hasProfile() || !profileStore)
        return;
    // The key uses the name in capitals, so "Guest" and "GUEST" share one set of values, while
    // profileName keeps its own spelling.
    profileStore->open(loadText("REGISTRYNAME") + "\\" + profileName.toUpperCase());
}
