// ChallengeDialog: binding and the description's numbers, the pointer over the places, presses
// on logos and places, and the notifications of the fly-in and the win bling.
#include "game/dialogs/ChallengeDialog.h"

#include "game/dialogs/MarqueeLightsDialog.h"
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
#include "sprite/User.h"
#include "window/Event.h"

#include <cstdlib>
#include <cstring>

namespace {

// Looks a child up by name and checks its class before the cast, which is what makes the
// static_cast valid. The result carries a reference of its own that the caller must release. A
// missing child or one of another class is reported to the debug output and gives null, so every
// bound member can be null.
template <class T>
T* bindAs(sprite::DialogSprite* dialog, const lang::String& name, const char* className) {
    sprite::SpriteBase* child = dialog->getSprite(name);
    if (child == nullptr || !child->isInstanceOf(className)) {
        OutputDebugStringA(
            ("ChallengeDialog: no " + lang::String(className) + " " + name + "\n").getBytes());
        return nullptr;
    }
    child->addRef();
    return static_cast<T*>(child);
}

void setVisibleIf(sprite::SpriteBase* sprite, bool on) {
    if (sprite != nullptr)
        sprite->setVisible(on);
}

// A start asked for by a menu waits for its lights; meanwhile the menu takes no input.
bool startPending() {
    // Covers both a start the canvas already has pending and the request mousePressed makes when a
    // place is chosen.
    FennimoorCanvas* canvas = getCanvas();
    return canvas != nullptr && (canvas->isStartPending() || canvas->isChallengeStartRequested());
}

} // namespace

lang::StartupGlobal<ChallengeDialog::ChallengeDialogClass> ChallengeDialog::classObject;

// The index is the game number used throughout the dialog: it selects the row of ids and records,
// the marquee's show and the frame of the game names picture. Reordering the names would pair
// logos with the wrong game.
const char* const ChallengeDialog::LogoButtons[Games] = {
    "bKlondikeChallengeButton", "bLaBelleLucieChallengeButton", "bNestorChallengeButton",
    "bPyramidChallengeButton",  "bTriPeaksChallengeButton",     "bAddictionChallengeButton",
    "bCanfieldChallengeButton", "bFreecellChallengeButton",     "bFortyThievesChallengeButton",
    "bSpiderChallengeButton"};

const int ChallengeDialog::FlyOffsets[Places][2] = {{-100, -50}, {0, -120}, {100, -50}, {-100, 0},
                                                    {0, 170},    {100, 0},  {-100, 50}, {100, 50}};

lang::Object* ChallengeDialog::ChallengeDialogClass::newInstance() {
    return new ChallengeDialog();
}

// Game -1 means none: getChallengeId answers -1 for it, so before a game's places are shown none
// of them can be hovered or pressed.
ChallengeDialog::ChallengeDialog()
    : DialogSprite(false), m_marqueeLights(nullptr), m_profileStore(nullptr), m_selectedGame(-1),
      m_placesGame(-1), m_description(nullptr), m_challenges{}, m_challengesCompleted{},
      m_challengeNames{}, m_challengeNamesCompleted{}, m_homeX(0), m_homeY(0), m_spriteHomes{},
      m_loaded(false) {
    for (auto& ids : m_challengeIds)
        for (int& id : ids)
            id = -1;
    for (auto& record : m_gameRecords)
        for (int& value : record)
            value = 0;
}

// Gives back the references taken by bindAs and setProfileStore; releasing here is right only
// because each binding added its own.
ChallengeDialog::~ChallengeDialog() {
    lang::safeRelease(m_marqueeLights);
    lang::safeRelease(m_profileStore);
    lang::safeRelease(m_description);
    for (int i = 0; i < Places; ++i) {
        lang::safeRelease(m_challenges[i]);
        lang::safeRelease(m_challengesCompleted[i]);
        lang::safeRelease(m_challengeNames[i]);
        lang::safeRelease(m_challengeNamesCompleted[i]);
    }
}

bool ChallengeDialog::isInstanceOf(const char* className) const {
    return std::strcmp(className, "ChallengeDialog") == 0 || DialogSprite::isInstanceOf(className);
}

lang::String ChallengeDialog::makeChallengeName(int game, int ruleType) {
    return ChallengeLadder::makeChallengeName(game, ruleType);
}

// Walks the whole id range, both ends included, and counts the ids that belong to a game; ids
// without a base game are passed over.
int ChallengeDialog::challengeTotal() {
    int total = 0;
    for (int id = ChallengeLadder::FIRST_CHALLENGE; id <= ChallengeLadder::LAST_CHALLENGE; ++id)
        if (ChallengeLadder::baseGameOf(id) >= 0)
            ++total;
    return total;
}

// Answers -1, the mark of an empty place, for indexes out of range as well, so callers may pass a
// game of -1 unchecked.
int ChallengeDialog::getChallengeId(int game, int place) const {
    if (game < 0 || game >= Games || place < 0 || place >= Places)
        return -1;
    return m_challengeIds[game][place];
}

int ChallengeDialog::getRecord(int game, int slot) const {
    if (game < 0 || game >= Games || slot < 0 || slot >= RecordLength)
        return 0;
    return m_gameRecords[game][slot];
}

void ChallengeDialog::setProfileStore(sprite::User* store) {
    lang::holdReference(m_profileStore, store);
}

// ---- Loading ----------------------------------------------------------------------------------

void ChallengeDialog::readNumbers(const lang::IntArray& data) {
    // Short data is reported but still used: the ids it lacks become -1 and the record values it
    // lacks become 0.
    if (data.length < NumberCount)
        OutputDebugStringA((lang::String("ChallengeDialog: the description gives ") + data.length +
                            " of its " + NumberCount + " numbers; the missing places stay empty\n")
                               .getBytes());
    auto number = [&](int i, int missing) { return i < data.length ? data.data[i] : missing; };
    for (int game = 0; game < Games; ++game) {
        // The ids of all games come first, then the records of all games. With 10 games of 8
        // places, place 3 of game 2 is number 2 * 8 + 3 = 19, and the records start at number 80.
        for (int place = 0; place < Places; ++place)
            m_challengeIds[game][place] = number(game * Places + place, -1);
        for (int slot = 0; slot < RecordLength; ++slot)
            m_gameRecords[game][slot] = number(Games * Places + game * RecordLength + slot, 0);
    }
    // A place the ladder cannot play stays empty: its id must be a challenge of this game and
    // its rule a rule the tables know.
    for (int game = 0; game < Games; ++game) {
        // Bound by reference, so the clamp is stored: -2 becomes 0 and 12 becomes 8.
        int& count = m_gameRecords[game][RecordPlaceCount];
        count = count < 0 ? 0 : (count > Places ? Places : count);
        for (int place = 0; place < Places; ++place) {
            int& id = m_challengeIds[game][place];
            const int rule = m_gameRecords[game][RecordFirstRule + place];
            if (id == -1)
                continue;
            if (id < ChallengeLadder::FIRST_CHALLENGE || id > ChallengeLadder::LAST_CHALLENGE ||
                rule < 0 || rule >= ChallengeLadder::RULE_COUNT) {
                OutputDebugStringA((lang::String("ChallengeDialog: place ") + (place + 1) +
                                    " of game " + game + " (id " + id + ", rule " + rule +
                                    ") left empty\n")
                                       .getBytes());
                // Clearing the id alone is enough to disable the place, because placeUnder asks
                // for it; the rule stays in the record.
                id = -1;
            }
        }
    }
}

// Binds the children by name once the base class has loaded them, then reads the numbers and
// stores where each sprite rests. Old bindings are released before new ones are taken, so loading
// again leaks nothing.
void ChallengeDialog::childrenLoaded(sprite::DataLoader* nested) {
    DialogSprite::childrenLoaded(nested);
    ObjectLock guard(this, true);
    lang::safeRelease(m_marqueeLights);
    m_marqueeLights = bindAs<MarqueeLightsDialog>(this, "marqueelightsdlg", "MarqueeLightsDialog");
    setVisibleIf(m_marqueeLights, true);
    // Without a nested loader an empty array is read, which leaves all places empty.
    readNumbers(nested != nullptr ? nested->data : lang::IntArray());
    lang::safeRelease(m_description);
    m_description =
        bindAs<sprite::NewFontSprite>(this, "ifontgamevariantdescription", "NewFontSprite");
    setVisibleIf(m_description, false);

    // Places are clipped to the inside of the info box, or to the whole 800x600 screen if there is
    // none. The margins are 15 at the sides and 18 above and below: a box at (100, 100) of 400x300
    // gives (115, 118) and 370x264.
    util::Rectangle clip(0, 0, 800, 600);
    if (sprite::SpriteBase* box = getSprite("infoBox")) {
        const util::Rectangle* bounds = box->getBounds();
        clip = util::Rectangle(bounds->x + 15, bounds->y + 18, bounds->width - 30,
                               bounds->height - 36);
    }
    for (int i = 0; i < Places; ++i) {
        // The description numbers its children from 1, the arrays from 0.
        const lang::String n(i + 1);
        lang::safeRelease(m_challenges[i]);
        lang::safeRelease(m_challengesCompleted[i]);
        lang::safeRelease(m_challengeNames[i]);
        lang::safeRelease(m_challengeNamesCompleted[i]);
        m_challenges[i] = bindAs<sprite::ButtonSprite>(this, "challenges" + n, "ButtonSprite");
        m_challengesCompleted[i] =
            bindAs<sprite::ButtonSprite>(this, "challenges_completed" + n, "ButtonSprite");
        m_challengeNames[i] =
            bindAs<sprite::AnimateSprite>(this, "challengeNames" + n, "AnimateSprite");
        m_challengeNamesCompleted[i] =
            bindAs<sprite::AnimateSprite>(this, "challengeNamesCompleted" + n, "AnimateSprite");
        sprite::SpriteBase* sprites[4];
        placeSprites(i, sprites);
        for (sprite::SpriteBase* s : sprites) {
            if (s != nullptr) {
                // Everything starts hidden, and the clip keeps a place in flight from being drawn
                // outside the box.
                s->setVisible(false);
                s->setClip(&clip);
            }
        }
    }
    for (int i = 0; i < Places; ++i)
        hideSparkle(i);
    // Resting positions are taken here, before any flight can move the sprites. The second index
    // follows the order placeSprites fills in, and a missing sprite gets (0, 0).
    for (int i = 0; i < Places; ++i) {
        sprite::SpriteBase* sprites[4];
        placeSprites(i, sprites);
        for (int k = 0; k < 4; ++k) {
            m_spriteHomes[i][k][0] = sprites[k] != nullptr ? sprites[k]->getX() : 0;
            m_spriteHomes[i][k][1] = sprites[k] != nullptr ? sprites[k]->getY() : 0;
        }
    }
    if (m_challenges[0] != nullptr) {
        m_homeX = m_challenges[0]->getX();
        m_homeY = m_challenges[0]->getY();
    }
    m_loaded = true;
}

// ---- Places -----------------------------------------------------------------------------------

int ChallengeDialog::ruleTypeOfPlace(int place) {
    // The frame of the place's name picture doubles as its rule number. The place must be a valid
    // index; a missing picture gives -1, which hoverPlace checks for.
    sprite::AnimateSprite* picture = m_challengeNames[place];
    return picture != nullptr ? picture->getFrame() : -1;
}

// The single test for hover and press alike: the place must be visible, hold a challenge and be at
// rest as well as lie under the point, given in the dialog's own coordinates.
bool ChallengeDialog::placeUnder(int place, int lx, int ly) {
    sprite::ButtonSprite* button = m_challenges[place];
    return button != nullptr && button->isVisible() && challengeOfPlace(place) != -1 &&
           !isFlying(place) && button->contains(lx, ly);
}

// A place counts as flying while it has move frames left or its target colour has zero alpha, the
// top byte. Using the target rather than the current colour makes a place that is fading out
// unavailable from the start of the fade.
bool ChallengeDialog::isFlying(int place) const {
    sprite::ButtonSprite* button = m_challenges[place];
    return button != nullptr &&
           (button->getMoveFrames() > 0 || (button->getTargetColor().value >> 24) == 0);
}

// Unlike placeUnder this does not ask for a challenge, so an empty place that is visible and
// moving counts too.
bool ChallengeDialog::flyingPlaceUnder(int lx, int ly) {
    for (int i = 0; i < Places; ++i) {
        sprite::ButtonSprite* button = m_challenges[i];
        if (button != nullptr && button->isVisible() && isFlying(i) && button->contains(lx, ly))
            return true;
    }
    return false;
}

// Goes by the game whose places are on show, not by m_selectedGame, which changes as soon as a
// logo is pressed, while the old places are still leaving.
int ChallengeDialog::challengeOfPlace(int place) const {
    return getChallengeId(m_placesGame, place);
}

void ChallengeDialog::centreLine(const char* childName, const lang::String& text) {
    sprite::SpriteBase* child = getSprite(childName);
    if (child == nullptr || !child->isInstanceOf("NewFontSprite"))
        return;
    auto* line = static_cast<sprite::NewFontSprite*>(child);
    line->setText(text);
    line->setLocation(StatisticsCentreX - line->getWidth() / 2, line->getY());
    add(line);
    line->setVisible(true);
}

void ChallengeDialog::hoverPlace(int place) {
    FennimoorCanvas* canvas = getCanvas();
    const int id = challengeOfPlace(place);
    if (canvas != nullptr) {
        // The statistics calls take no id, so the current id has to be set before them. It stays
        // set after the pointer leaves the place.
        canvas->setCurrentId(id);
        int played = 0, percent = 0, won = 0, lost = 0, current = 0, longest = 0;
        canvas->getWinLossStats(played, percent, won, lost);
        canvas->getWinStreaks(current, longest);
        centreLine("font_winStats", lang::String("Won: ") + won + "  Lost: " + lost);
        centreLine("font_percentStats", lang::String("Win: ") + percent + "%");
        centreLine("font_streakStats", lang::String("Longest Win Streak: ") + longest);
    }
    if (m_challenges[place] != nullptr)
        m_challenges[place]->setFrame(1);
    const int rule = ruleTypeOfPlace(place);
    if (m_description != nullptr) {
        // Guards the key table against the -1 of a missing picture and against a frame beyond the
        // known rules.
        if (rule >= 0 && rule < ChallengeLadder::RULE_COUNT) {
            m_description->setText(loadText(ChallengeLadder::RULE_DESCRIPTION_KEYS[rule]));
            m_description->wrap(DescriptionWrapWidth);
            m_description->setVisible(true);
        } else {
            m_description->setVisible(false);
        }
    }
    if (canvas != nullptr)
        canvas->setChallengeRuleName(ChallengeLadder::makeChallengeName(id));
}

// Places are tried before the base class, which sees the move only when no place is under the
// pointer. A hidden dialog, or one waiting for a start, ignores it.
bool ChallengeDialog::mouseMoved(window::Event* event) {
    if (!visible || startPending())
        return false;
    ObjectLock guard(this, true);
    // toLocal changes its arguments, so it works on copies and the event still holds its own
    // coordinates for the base class.
    int lx = event->x, ly = event->y;
    toLocal(&lx, &ly);
    for (int i = 0; i < Places; ++i) {
        sprite::ButtonSprite* mark = m_challengesCompleted[i];
        if (mark != nullptr && mark->isVisible())
            mark->setFrame(mark->contains(lx, ly) ? 1 : 0);
    }
    // The old hover is removed first, so leaving a place or passing straight to the next one
    // leaves no second highlight or stale text.
    clearHover();
    for (int i = 0; i < Places; ++i) {
        if (placeUnder(i, lx, ly)) {
            hoverPlace(i);
            return true;
        }
    }
    return DialogSprite::mouseMoved(event);
}

void ChallengeDialog::clearHover() {
    for (sprite::ButtonSprite* place : m_challenges)
        if (place != nullptr)
            place->setFrame(0);
    for (const char* line : {"font_winStats", "font_percentStats", "font_streakStats"})
        setVisibleIf(getSprite(line), false);
    setVisibleIf(m_description, false);
}

// ---- Presses ----------------------------------------------------------------------------------

int ChallengeDialog::mousePressed(window::Event* event) {
    if (!visible || startPending())
        return NOT_HANDLED;
    const int answer = DialogSprite::mousePressed(event);
    ObjectLock guard(this, true);
    FennimoorCanvas* canvas = getCanvas();
    int lx = event->x, ly = event->y;
    toLocal(&lx, &ly);
    for (int i = 0; i < Places; ++i) {
        if (!placeUnder(i, lx, ly))
            continue;
        // The place's own challenge: the one whose rule and statistics the player saw on it.
        const int id = challengeOfPlace(i);
        if (m_marqueeLights != nullptr)
            m_marqueeLights->startShow(m_placesGame);
        if (canvas != nullptr) {
            canvas->notifyIn(1, lang::String("Sound: glamour lights ") + m_placesGame, 0, nullptr,
                             nullptr);
            // From here startPending() holds, so further moves and presses are ignored while the
            // lights run.
            canvas->setChallengeStartRequested(true);
        }
        resultName = ChallengeLadder::makeChallengeName(id);
        return RESULT;
    }
    // A press on a place in flight is no press on empty space either: it would fly the places
    // apart again.
    if (flyingPlaceUnder(lx, ly)) {
        resultName = "";
        return CONSUMED;
    }
    // Kept before the selection is overwritten, to tell a new logo from a second press on the same
    // one.
    const int previous = m_selectedGame;
    int logo = -1;
    for (int game = 0; game < Games; ++game)
        if (resultName.equals(LogoButtons[game]))
            logo = game;
    if (logo >= 0) {
        m_selectedGame = logo;
        bool showing = false;
        // Places already fading out have a target alpha of zero and do not count as showing.
        for (sprite::ButtonSprite* button : m_challenges)
            if (button != nullptr && button->isVisible() && button->getTargetColor().value >> 24)
                showing = true;
        // With nothing on show the new places fly in at once. With another game's places on show
        // those leave first and the fly-in follows after a delay. A second press on the same logo
        // moves nothing.
        if (!showing) {
            lang::String flyIn("FlyIn");
            // The string lives on the stack, which works because the FlyIn branch keeps no
            // reference to it.
            onNotify(nullptr, &flyIn);
        } else if (logo != previous) {
            animateGameLogos(false);
            if (canvas != nullptr)
                canvas->notifyIn(FlyInDelay, "FlyIn", 0, nullptr, this);
        }
        setVisibleIf(getSprite("infoBox_instructions"), false);
        if (sprite::SpriteBase* names = getSprite("logos_gamenames")) {
            if (names->isInstanceOf("AnimateSprite"))
                static_cast<sprite::AnimateSprite*>(names)->setFrame(logo);
            names->setVisible(true);
        }
        sprite::SpriteBase* highlight = getSprite("highlightgamelogo_challenge");
        sprite::SpriteBase* pressed = getSprite(LogoButtons[logo]);
        if (highlight != nullptr && pressed != nullptr) {
            // The highlight is set 7 left of and 10 above the logo: a logo at (207, 110) puts it
            // at (200, 100).
            highlight->setLocation(pressed->getX() - 7, pressed->getY() - 10);
            highlight->setVisible(true);
        }
    } else if ((m_selectedGame == -1 || resultName.isEmpty()) && pressedName.isEmpty()) {
        showInstructionsBox();
    }
    return answer;
}

// ---- Notifications ----------------------------------------------------------------------------

int ChallengeDialog::placeOfNotice(const lang::String& name, const char* prefix) {
    if (!name.startsWith(prefix))
        return -1;
    const char* digits = name.getBytes() + std::strlen(prefix);
    if (*digits < '0' || *digits > '9')
        return -1;
    char* end = nullptr;
    long place = std::strtol(digits, &end, 10);
    if (*end != '\0' || place < 0 || place >= Places)
        return -1;
    return int(place);
}

// Sparkles are named from 1, so place 0 uses sparkles1. Dropping the listener keeps the hidden
// sprite from sending its notice again.
void ChallengeDialog::hideSparkle(int place) {
    sprite::SpriteBase* sparkle = getSprite(lang::String("sparkles") + (place + 1));
    if (sparkle != nullptr) {
        sparkle->setVisible(false);
        sparkle->setFinishListener(nullptr, nullptr);
    }
}

// Turns a finished animation that carries a string into a call of onNotify, which is how one stage
// of the win bling starts the next. Other events go to the base class.
bool ChallengeDialog::receive(window::Event* event) {
    if (event == nullptr || event->id != sprite::SpriteBase::FINISH_EVENT || event->arg == nullptr)
        return DialogSprite::receive(event);
    auto* name = dynamic_cast<lang::String*>(event->arg);
    if (name == nullptr)
        return DialogSprite::receive(event);
    // The handler may clear the finish listener that holds this very string, so it is kept alive
    // for the length of the call.
    name->addRef();
    onNotify(name, name);
    name->release();
    return true;
}

// Runs the fly-in and the win bling, a chain for each place: DisplayWinBling_n fades in the mark
// and picture, DisplaySparkles_n plays the sparkle, HideSparkles_n ends it. Each stage names the
// next through a finish listener. A null name goes to the base class; an unknown one is ignored.
void ChallengeDialog::onNotify(lang::Object* argument, lang::String* notifyName) {
    if (notifyName == nullptr)
        return DialogSprite::onNotify(argument, notifyName);
    ObjectLock guard(this, true);
    const lang::String& name = *notifyName;
    if (name.equals("FlyIn")) {
        animateGameLogos(true);
        // The selection is read when the notice arrives, so if another logo was pressed during the
        // delay, the latest one is shown.
        showChallengeProgress(m_selectedGame);
        return;
    }
    int place = placeOfNotice(name, "DisplayWinBling_");
    if (place >= 0) {
        sprite::SpriteBase* mark = m_challengesCompleted[place];
        sprite::SpriteBase* picture = m_challengeNamesCompleted[place];
        for (sprite::SpriteBase* s : {mark, picture}) {
            if (s != nullptr) {
                // Alpha drops to 0 before the sprite becomes visible, so it does not flash at full
                // strength ahead of the fade.
                s->setAlpha(0);
                s->setVisible(true);
                s->fadeTo(FullAlpha, BlingFadeFrames, 0);
            }
        }
        // Both sprites fade, but only the picture carries the listener, so the sparkle is started
        // once.
        if (picture != nullptr) {
            auto* next = new lang::String(lang::String("DisplaySparkles_") + place);
            picture->setFinishListener(this, next);
            next->release();
        }
        return;
    }
    place = placeOfNotice(name, "DisplaySparkles_");
    if (place >= 0) {
        if (FennimoorCanvas* canvas = getCanvas())
            canvas->playSoundAt(SparkleSound);
        // The notice has done its work; left in place, a later animation of the picture could set
        // off the sparkle again.
        if (m_challengeNamesCompleted[place] != nullptr)
            m_challengeNamesCompleted[place]->setFinishListener(nullptr, nullptr);
        sprite::SpriteBase* sparkle = getSprite(lang::String("sparkles") + (place + 1));
        if (sparkle != nullptr && sparkle->isInstanceOf("AnimateSprite")) {
            auto* animation = static_cast<sprite::AnimateSprite*>(sparkle);
            animation->setFrame(0);
            animation->setVisible(true);
            add(animation);
            animation->animate(1, false);
            auto* next = new lang::String(lang::String("HideSparkles_") + place);
            animation->setFinishListener(this, next);
            next->release();
        }
        return;
    }
    place = placeOfNotice(name, "HideSparkles_");
    if (place >= 0)
        hideSparkle(place);
}

// Watches for places that come to rest under a still pointer, for which no mouse move would
// arrive. Each place has one bit: if 0b0011 rested before and 0b0111 rest now, place 2 has just
// landed and the hover is tried once. Hiding the dialog clears the bits, so all places count as
// new when it returns.
bool ChallengeDialog::tick(int frame, util::Rectangle* outBounds, util::Region* region) {
    if (!visible) {
        m_restingPlaces = 0;
        return DialogSprite::tick(frame, outBounds, region);
    }
    ObjectLock guard(this, true);
    // The base class advances the sprites first, so the check below sees this frame's positions.
    bool changed = DialogSprite::tick(frame, outBounds, region);
    unsigned resting = 0;
    for (int i = 0; i < Places; ++i) {
        sprite::ButtonSprite* button = m_challenges[i];
        if (button != nullptr && button->isVisible() && challengeOfPlace(i) != -1 && !isFlying(i))
            resting |= 1u << i;
    }
    if ((resting & ~m_restingPlaces) != 0 && hoverAtPointer())
        changed = true;
    m_restingPlaces = resting;
    return changed;
}

// Does the work of mouseMoved from the canvas's stored pointer position. The old hover is cleared
// only once a place is found, so a landing elsewhere leaves the display alone.
bool ChallengeDialog::hoverAtPointer() {
    FennimoorCanvas* canvas = getCanvas();
    if (canvas == nullptr || startPending())
        return false;
    const util::Point at = canvas->getMousePosition();
    int lx = at.x, ly = at.y;
    toLocal(&lx, &ly);
    for (int i = 0; i < Places; ++i) {
        if (placeUnder(i, lx, ly)) {
            clearHover();
            hoverPlace(i);
            return true;
        }
    }
    return false;
}
