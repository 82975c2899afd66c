// The in-game pop-up menu: its slide, its clip and its input.
#include "game/dialogs/PopUpMenu.h"

#include "game/dialogs/DialogParameters.h"
#include "game/shell/CardGame.h"
#include "game/shell/FennimoorCanvas.h"
#include "lang/ObjectLock.h"
#include "window/Event.h"

#include <algorithm>
#include <cstring>

namespace {

// Slides the menu between a closed place, home, and an open one a background's height above it.
// Input and rollUp only change m_target; tick then walks m_position toward it and moves the
// children along, so the three offsets set in childrenLoaded must start out equal. The canvas is
// asked at two points: a booked loss holds back opening and the button test, and a game with held
// cards refuses to open the menu at all.
const char* const EntryNames[] = {"bmainmenupopup", "binstructionspopup", "boptionspopup", "bmenu"};

// Without a canvas no loss counts as booked, so the menu can still slide.
bool isLossBooked() {
    FennimoorCanvas* canvas = getCanvas();
    return canvas != nullptr && canvas->isLossBooked();
}

bool gameHoldsCards() {
    FennimoorCanvas* canvas = getCanvas();
    CardGame* game = canvas != nullptr ? canvas->getCurrentGame() : nullptr;
    return game != nullptr && game->hasHeldCards();
}

} // namespace

lang::StartupGlobal<PopUpMenu::PopUpMenuClass> PopUpMenu::classObject;

lang::Object* PopUpMenu::PopUpMenuClass::newInstance() {
    return new PopUpMenu();
}

PopUpMenu::PopUpMenu()
    : sprite::DialogSprite(false), m_step(DefaultStep), m_position(0), m_target(0), m_home(0),
      m_menuButton(nullptr), m_background(nullptr) {}

PopUpMenu::~PopUpMenu() = default;

PopUpMenu* PopUpMenu::cast(sprite::SpriteBase* sprite) {
    return sprite != nullptr && sprite->isInstanceOf("PopUpMenu") ? static_cast<PopUpMenu*>(sprite)
                                                                  : nullptr;
}

bool PopUpMenu::isInstanceOf(const char* className) const {
    return std::strcmp(className, "PopUpMenu") == 0 || DialogSprite::isInstanceOf(className);
}

void PopUpMenu::childrenLoaded(sprite::DataLoader* nested) {
    DialogSprite::childrenLoaded(nested);
    m_menuButton = getSprite("bmenu");
    m_background = getSprite("bg");
    int step = DefaultStep;
    readDialogParameters(nested, "PopUpMenu", 1, &step);
    // A step below one would never move the menu.
    m_step = std::max(1, step);
    // Position, target and home start equal, which makes the menu closed and at rest. From here on
    // m_position is a running count of the offset, changed only together with the children.
    m_position = m_target = m_home = getCentredTop();
    util::Rectangle area(0, 0, m_menuButton != nullptr ? m_menuButton->getWidth() : width,
                         m_background != nullptr ? m_background->getHeight() : height);
    {
        // The child list stays locked for the whole walk, here and in slideChildren, so that it
        // cannot change under the index.
        ObjectLock guard(&children, true);
        for (int i = 0; i < children.size(); ++i) {
            auto* child = static_cast<sprite::SpriteBase*>(children.elementAtUnchecked(i));
            if (child != m_menuButton)
                child->setClip(&area);
        }
    }
    lastSeenVisible = 1;
}

// Smaller y is higher: home 300 with a background 120 high opens to 180. Without a background the
// result is home itself, so the menu stays closed.
int PopUpMenu::openTarget() {
    return m_home - (m_background != nullptr ? m_background->getHeight() : 0);
}

void PopUpMenu::rollUp() {
    FennimoorCanvas* canvas = getCanvas();
    // The sound depends on isOpen, which compares the target with home, so it has to be asked for
    // before the target is reset below. Rolling up a closed menu makes no sound and leaves the
    // target as it was.
    if (visible && isOpen() && canvas != nullptr)
        canvas->notifyIn(1, lang::String("Sound: Roll up pop up menu"), 0, nullptr, nullptr);
    announceMotion();
    m_target = m_home;
}

// Goes by the target and not the position: true from the click that opens the menu, and false as
// soon as it starts to roll up.
bool PopUpMenu::isOpen() {
    return m_target != m_home;
}

bool PopUpMenu::contains(int x, int y) {
    if (!visible)
        return false;
    toLocal(&x, &y);
    return (m_background != nullptr && m_background->contains(x, y)) ||
           (m_menuButton != nullptr && m_menuButton->contains(x, y));
}

void PopUpMenu::slideChildren(int dy) {
    ObjectLock guard(&children, true);
    for (int i = 0; i < children.size(); ++i) {
        auto* child = static_cast<sprite::SpriteBase*>(children.elementAtUnchecked(i));
        if (child != m_menuButton)
            child->translate(0, dy);
    }
}

bool PopUpMenu::isIdle() {
    // Matches the early return in tick: a hidden menu waiting to open does not move, so it must
    // count as idle although its target is not reached. A hidden menu that is closing still slides
    // home.
    if (!visible && m_target < m_position)
        return true;
    return m_target == m_position && DialogSprite::isIdle();
}

bool PopUpMenu::tick(int frame, util::Rectangle* outBounds, util::Region* region) {
    if (!visible && m_target < m_position)
        return false;
    int move = 0;
    // The last step is cut to the distance left, so the menu lands exactly on its target: with
    // step 8 and 20 pixels to go it moves 8, 8 and 4. Opening, the negative direction, waits while
    // a loss is booked.
    if (m_target > m_position)
        move = std::min(m_step, m_target - m_position);
    else if (m_target < m_position && !isLossBooked())
        move = std::max(-m_step, m_target - m_position);
    if (move != 0) {
        slideChildren(move);
        m_position += move;
    }
    // The base's tick stands first so that it runs even when the menu itself has moved.
    return DialogSprite::tick(frame, outBounds, region) || move != 0;
}

int PopUpMenu::mousePressed(window::Event* event) {
    if (!visible)
        return NOT_HANDLED;
    // Emptied first, so that a name found after the base's call comes from this press and not an
    // earlier one.
    resultName = "";
    if (!contains(event->x, event->y)) {
        rollUp();
        return NOT_HANDLED;
    }
    int answer = DialogSprite::mousePressed(event);
    if (answer != RESULT || resultName.isEmpty())
        return answer;
    FennimoorCanvas* canvas = getCanvas();
    if (resultName.equals("bmenu") && canvas != nullptr)
        canvas->notifyIn(1, lang::String("Sound: Pop up menu button clicked"), 0, nullptr, nullptr);
    // Any named result toggles the menu: an entry chosen while it is open closes it just as the
    // menu button does. When held cards prevent opening, the press is still answered with RESULT.
    if (m_target == m_home) {
        if (!gameHoldsCards()) {
            announceMotion();
            m_target = openTarget();
        }
    } else {
        rollUp();
    }
    return RESULT;
}

bool PopUpMenu::mouseMoved(window::Event* event) {
    // Hovering is passed on only at rest, because the entries are moving under the pointer during
    // a slide.
    if (!visible || m_target != m_position)
        return false;
    return DialogSprite::mouseMoved(event);
}

bool PopUpMenu::isOverButtons(int x, int y) {
    toLocal(&x, &y);
    // With a loss booked no button is tested, not even the menu button, and the result name is
    // emptied. On a hit the name is left as it stands.
    if (!isLossBooked()) {
        for (const char* entry : EntryNames) {
            sprite::SpriteBase* button = getSprite(entry);
            if (button != nullptr && button->contains(x, y))
                return true;
        }
    }
    resultName = "";
    return false;
}
