// sprite::DialogSprite: named children, presses and releases turned into result names, routing
// into nested and modal dialogs, dragging, and images let go while the dialog is hidden.
#include "sprite/DialogSprite.h"

#include "lang/IntArray.h"
#include "lang/ObjectLock.h"
#include "sprite/ButtonMixin.h"
#include "sprite/DataLoader.h"
#include "window/Event.h"

#include <algorithm>
#include <cstring>

namespace sprite {

namespace {

// The stage's size, which a dragged dialog stays inside.
constexpr int StageWidth = 800;
constexpr int StageHeight = 600;

// A child taken with a reference for the life of a block.
class ChildRef {
public:
    // Takes over a reference the caller already has and adds none, so a borrowed pointer needs an
    // addRef first.
    explicit ChildRef(SpriteBase* child) : sprite(child) {}
    ~ChildRef() { lang::safeRelease(sprite); }
    ChildRef(const ChildRef&) = delete;
    ChildRef& operator=(const ChildRef&) = delete;

    // May be null when there was no child at that place; users test it.
    SpriteBase* sprite;
};

// The button side of an image or rectangle button, or null for any other sprite.
ButtonMixin* asButton(SpriteBase* sprite) {
    if (sprite == nullptr ||
        !(sprite->isInstanceOf("ButtonSprite") || sprite->isInstanceOf("RectButtonSprite")))
        return nullptr;
    // The button side is a separate base from SpriteBase, so the step across needs a dynamic cast.
    return dynamic_cast<ButtonMixin*>(sprite);
}

// Accepts null and answers null, so loops can pass a child straight in.
DialogSprite* asDialog(SpriteBase* sprite) {
    if (sprite == nullptr || !sprite->isInstanceOf("DialogSprite"))
        return nullptr;
    return static_cast<DialogSprite*>(sprite);
}

// Gives the event another position for the life of a block.
class MovedEvent {
public:
    // The same event object goes down to a nested dialog in that dialog's parent space. Putting
    // the position back lets the caller go on with its own coordinates.
    MovedEvent(window::Event* event, int px, int py)
        : m_event(event), m_x(event->x), m_y(event->y) {
        event->x = px;
        event->y = py;
    }
    ~MovedEvent() {
        m_event->x = m_x;
        m_event->y = m_y;
    }
    MovedEvent(const MovedEvent&) = delete;
    MovedEvent& operator=(const MovedEvent&) = delete;

private:
    window::Event* m_event;
    int m_x;
    int m_y;
};

} // namespace

lang::StartupGlobal<DialogSprite::DialogSpriteClass> DialogSprite::classObject;

lang::Object* DialogSprite::DialogSpriteClass::newInstance() {
    // Objects made by class name start without being modal; init may switch that on from the
    // numbers.
    return new DialogSprite(false);
}

// lastSeenVisible starts as 1, so a dialog that init hides still gets its hidden() call, from
// adoptNames or the next tick.
DialogSprite::DialogSprite(bool isModal)
    : FancyContainer(1, 1, 0), nameTable(nullptr), lastSeenVisible(1), modal(isModal ? 1 : 0),
      useOwnBounds(1), draggable(0), dragging(0), lastPointerX(0), lastPointerY(0) {}

DialogSprite::~DialogSprite() {
    lang::safeRelease(nameTable);
}

bool DialogSprite::isInstanceOf(const char* className) const {
    return std::strcmp(className, "DialogSprite") == 0 || FancyContainer::isInstanceOf(className);
}

// Places 4, 5 and 6 are modal, visible and draggable. A shorter list keeps the defaults, so {10,
// 20, 300, 200, 1, 0, 1} is modal, hidden and draggable. The first two switches need exactly 1,
// the last takes anything but 0.
bool DialogSprite::init(lang::ObjectArray* images, lang::IntArray* numbers) {
    if (!FancyContainer::init(images, numbers))
        return false;
    if (numbers->length > 4)
        modal = numbers->data[4] == 1 ? 1 : 0;
    if (numbers->length > 5)
        setVisible(numbers->data[5] == 1);
    if (numbers->length >= 7)
        draggable = numbers->data[6] != 0 ? 1 : 0;
    return true;
}

// ---- Names
// ---------------------------------------------------------------------------------------

SpriteBase* DialogSprite::getSprite(const lang::String& childName) {
    // The pointer is borrowed from the table; whoever keeps it across other calls adds a
    // reference, as mouseReleased does.
    if (nameTable == nullptr)
        return nullptr;
    return static_cast<SpriteBase*>(nameTable->get(&childName));
}

SpriteBase* DialogSprite::getSprite(const char* childName) {
    return getSprite(lang::String(childName));
}

// The new table is held before the old one is let go, so passing the current table again does no
// harm. Null leaves the dialog without names.
void DialogSprite::adoptNames(util::Hashtable* names) {
    if (names != nullptr)
        names->addRef();
    lang::safeRelease(nameTable);
    nameTable = names;
    // A dialog that init hid is told so at once instead of at its next tick.
    if (!visible && lastSeenVisible)
        hidden();
}

// The loader's table is shared, not copied, so names given later through nameChild go into that
// same table.
void DialogSprite::childrenLoaded(DataLoader* nested) {
    if (nested != nullptr)
        adoptNames(nested->names);
}

// An empty name is still set on the child but gets no table entry, so getSprite cannot find that
// child.
void DialogSprite::nameChild(const lang::String& childName, SpriteBase* child) {
    child->setName(childName);
    if (childName.isEmpty())
        return;
    if (nameTable == nullptr)
        nameTable = new util::Hashtable();
    nameTable->put(childName, child);
}

// The name entry goes first, while the child is still in the dialog; the base then takes the child
// out. A null child counts as success.
bool DialogSprite::remove(SpriteBase* child) {
    if (child == nullptr)
        return true;
    {
        ObjectLock guard(this, true);
        // Only the entry that names this child: a shadowed older sprite keeps its own.
        if (nameTable != nullptr && !child->getName().isEmpty() &&
            nameTable->get(&child->getName()) == child)
            nameTable->remove(&child->getName());
    }
    return FancyContainer::remove(child);
}

bool DialogSprite::insertNamedAfter(const lang::String& childName, SpriteBase* child,
                                    SpriteBase* after) {
    if (child == nullptr)
        return true;
    // Held over all three steps so that they act as one change. remove locks the same object
    // again, so the lock has to allow re-entry.
    ObjectLock guard(this, true);
    // Must come before nameChild: remove finds the old table entry by the child's current name,
    // which nameChild overwrites.
    remove(child);
    nameChild(childName, child);
    return insertAfter(child, after);
}

bool DialogSprite::addNamed(const lang::String& childName, SpriteBase* child) {
    if (child == nullptr)
        return true;
    ObjectLock guard(this, true);
    // The same order as in insertNamedAfter: the old name is cleared before the new one is set.
    remove(child);
    nameChild(childName, child);
    return add(child);
}

bool DialogSprite::insertBefore(SpriteBase* child, SpriteBase* before) {
    return placeChild(child, BEFORE, before);
}

bool DialogSprite::insertNamedBefore(const lang::String& childName, SpriteBase* child,
                                     SpriteBase* before) {
    if (child == nullptr)
        return true;
    ObjectLock guard(this, true);
    // Taking the child out first keeps it from standing in the dialog twice when it is only being
    // moved.
    remove(child);
    nameChild(childName, child);
    return insertBefore(child, before);
}

// ---- Visibility
// ----------------------------------------------------------------------------------

bool DialogSprite::isIdle() {
    // A change of visibility is noticed (hidden, shown) by the next tick.
    bool seen = lastSeenVisible != 0;
    return seen == isVisible() && FancyContainer::isIdle();
}

// A class derived from DialogSprite gets false here, whatever its children would answer.
bool DialogSprite::announcesMotion() {
    return isExactly<DialogSprite>() && childrenAnnounceMotion();
}

// Compares visible with what was last seen, so each change leads to one call. Hiding is handled
// before the base ticks and showing after it, so a dialog the base tick makes visible is noticed
// in the same tick.
bool DialogSprite::tick(int frame, util::Rectangle* outBounds, util::Region* region) {
    if (!visible && lastSeenVisible)
        hidden();
    bool changed = FancyContainer::tick(frame, outBounds, region);
    if (visible && !lastSeenVisible)
        shown();
    return changed;
}

void DialogSprite::shown() {
    // Set before the base call so that the change is already marked as seen.
    lastSeenVisible = 1;
    FancyContainer::shown();
}

void DialogSprite::hidden() {
    lastSeenVisible = 0;
    FancyContainer::hidden();
}

void DialogSprite::childrenShown() {
    // Runs the base step directly and leaves lastSeenVisible alone, so tick still notices a change
    // of the dialog itself.
    FancyContainer::shown();
}

bool DialogSprite::isOpen() {
    return visible != 0;
}

bool DialogSprite::contains(int px, int py) {
    // With its own bounds the dialog is one box. Otherwise it covers just its visible children,
    // and the gaps between them are outside.
    if (useOwnBounds)
        return FancyContainer::contains(px, py);
    // The children stand in the dialog's own space.
    toLocal(&px, &py);
    // Held for the whole loop because the unchecked access relies on the size not changing.
    ObjectLock guard(&children, true);
    for (int i = children.size() - 1; i >= 0; --i) {
        auto* child = static_cast<SpriteBase*>(children.elementAtUnchecked(i));
        if (child->isVisible() && child->contains(px, py))
            return true;
    }
    return false;
}

// Reaches buttons at every depth by calling itself on nested dialogs, hidden ones included.
void DialogSprite::setClickOnRelease(bool on) {
    for (int i = 0; i < getChildCount(); ++i) {
        ChildRef child(getChildAt(i));
        if (ButtonMixin* button = asButton(child.sprite))
            button->setClickOnRelease(on);
        else if (DialogSprite* nested = asDialog(child.sprite))
            nested->setClickOnRelease(on);
    }
}

// ---- Results
// -------------------------------------------------------------------------------------

int DialogSprite::mapNestedFilter(int filterAnswer, const lang::String& outName, int fallback) {
    // The answer says what becomes of a nested result. NOT_HANDLED keeps the name already copied,
    // RESULT replaces it by outName, CLOSED and CONSUMED swallow it and clear the name, and other
    // values give the fallback.
    switch (filterAnswer) {
    case NOT_HANDLED:
        return RESULT;
    case RESULT:
        resultName = outName;
        return RESULT;
    case CLOSED:
    case CONSUMED:
        resultName = "";
        return CONSUMED;
    default:
        return fallback;
    }
}

// Copies the nested name up first, then lets the nested dialog filter it. A nested "ok" passes as
// "ok" if the filter does not handle it, or as "save" if the filter answers RESULT with that name.
int DialogSprite::takeNestedResult(DialogSprite* nested, int fallback) {
    resultName = nested->resultName;
    lang::String outName;
    int answer = nested->filterResult(resultName, &outName);
    return mapNestedFilter(answer, outName, fallback);
}

// Hidden dialogs are asked too, unlike in filterResult. The name is passed by pointer, so one
// dialog can change it for those asked after it.
int DialogSprite::onNamedEvent(lang::String* eventName) {
    for (int i = getChildCount() - 1; i >= 0; --i) {
        ChildRef child(getChildAt(i));
        if (DialogSprite* nested = asDialog(child.sprite)) {
            int answer = nested->onNamedEvent(eventName);
            // The range test relies on the numeric order of the answer values between RESULT and
            // CONSUMED.
            if (answer >= RESULT && answer <= CONSUMED)
                return answer;
        }
    }
    return NOT_HANDLED;
}

int DialogSprite::buttonClicked(const lang::String& name, lang::String* outName, int) {
    return filterResult(name, outName);
}

// Decides nothing itself: visible nested dialogs are asked from the last child to the first, and
// the first answer other than NOT_HANDLED stands.
int DialogSprite::filterResult(const lang::String& name, lang::String* outName) {
    for (int i = getChildCount() - 1; i >= 0; --i) {
        ChildRef child(getChildAt(i));
        DialogSprite* nested = asDialog(child.sprite);
        if (nested != nullptr && nested->isVisible()) {
            int answer = nested->filterResult(name, outName);
            if (answer != NOT_HANDLED)
                return answer;
        }
    }
    return NOT_HANDLED;
}

// Handles no key itself. Nested dialogs that are both visible and open are asked, last child
// first, until one reacts.
int DialogSprite::keyPressed(int key) {
    for (int i = getChildCount() - 1; i >= 0; --i) {
        ChildRef child(getChildAt(i));
        DialogSprite* nested = asDialog(child.sprite);
        if (nested == nullptr || !nested->isVisible() || !nested->isOpen())
            continue;
        int answer = nested->keyPressed(key);
        if (answer != NOT_HANDLED)
            return takeNestedResult(nested, answer);
    }
    return NOT_HANDLED;
}

// ---- Pointer
// -------------------------------------------------------------------------------------

int DialogSprite::mousePressed(window::Event* event) {
    // Kept in the space of the dialog's parent, as getX and getY are, so mouseMoved can add the
    // difference directly.
    lastPointerX = event->x;
    lastPointerY = event->y;
    // Names from an earlier press are cleared, otherwise the next release could reach the wrong
    // child.
    resultName = "";
    pressedName = "";
    if (!visible)
        return NOT_HANDLED;
    // A modal dialog swallows presses outside it, so they do not reach what lies behind.
    if (!contains(event->x, event->y))
        return modal ? CONSUMED : NOT_HANDLED;
    if (fading && fadeStep < 0)
        return CONSUMED;
    int lx = event->x, ly = event->y;
    toLocal(&lx, &ly);
    // Once a nested dialog has been given the press, no button or dialog further down the order is
    // tried.
    bool nestedEntered = false;
    for (int i = getChildCount() - 1; i >= 0; --i) {
        ChildRef child(getChildAt(i));
        if (child.sprite == nullptr)
            continue;
        ButtonMixin* button = asButton(child.sprite);
        if (button != nullptr && !nestedEntered && button->hitTest(lx, ly)) {
            // A press that does not fire yet leaves the button's name for mouseReleased to finish;
            // one that fires gives the result right away.
            if (!button->press()) {
                pressedName = child.sprite->getName();
                return CONSUMED;
            }
            resultName = child.sprite->getName();
            return RESULT;
        }
        DialogSprite* nested = asDialog(child.sprite);
        // A modal nested dialog gets the press even when the point lies outside it.
        if (nested == nullptr || !nested->isVisible() || nestedEntered ||
            !(nested->contains(lx, ly) || nested->isModal()))
            continue;
        nestedEntered = true;
        int answer;
        {
            MovedEvent local(event, lx, ly);
            answer = nested->mousePressed(event);
        }
        if (answer == RESULT || answer == CLOSED) {
            // Remembered so that the release goes to the same dialog. mouseReleased looks it up by
            // name, so a nested dialog without a name gets no release.
            pressedName = nested->getName();
            return takeNestedResult(nested, RESULT);
        }
        if (answer == CONSUMED) {
            pressedName = nested->getName();
            return CONSUMED;
        }
        if (answer == NOT_HANDLED && nested->isModal()) {
            pressedName = nested->getName();
            if (draggable)
                dragging = 1;
            return CONSUMED;
        }
    }
    // No child took the press, so it holds the dialog itself and starts a drag if that is allowed.
    if (draggable)
        dragging = 1;
    return CONSUMED;
}

int DialogSprite::mouseReleased(window::Event* event) {
    // The end of a drag takes the release for itself, and no child hears of it.
    if (dragging) {
        dragging = 0;
        return CONSUMED;
    }
    if (pressedName.isEmpty())
        return NOT_HANDLED;
    int lx = event->x, ly = event->y;
    toLocal(&lx, &ly);
    SpriteBase* child = getSprite(pressedName);
    // Cleared before the child is called, so one press leads to at most one release.
    pressedName = "";
    if (child == nullptr)
        return NOT_HANDLED;
    // The table only lends the pointer. This reference keeps the child alive while its handler
    // runs, and ChildRef gives it back.
    child->addRef();
    ChildRef hold(child);
    if (DialogSprite* nested = asDialog(child)) {
        int answer;
        {
            MovedEvent local(event, lx, ly);
            answer = nested->mouseReleased(event);
        }
        // These two carry no result name; other answers go through the nested dialog's filter.
        if (answer == NOT_HANDLED || answer == CONSUMED)
            return answer;
        return takeNestedResult(nested, answer);
    }
    if (ButtonMixin* button = asButton(child)) {
        // The button decides from the release point whether the press becomes a click.
        if (button->release(lx, ly)) {
            resultName = child->getName();
            return RESULT;
        }
    }
    return NOT_HANDLED;
}

bool DialogSprite::mouseMoved(window::Event* event) {
    if (draggable && dragging) {
        // Moves by the pointer's step since the last event: at x 100, a pointer going from 250 to
        // 270 gives 120. With a width of 300 the result is then held between 0 and 500.
        int nx = getX() + event->x - lastPointerX;
        int ny = getY() + event->y - lastPointerY;
        nx = std::min(std::max(nx, 0), StageWidth - width);
        ny = std::min(std::max(ny, 0), StageHeight - height);
        setLocation(nx, ny);
        // Updated on each move so that the next step is measured from here, even when the dialog
        // was stopped at an edge.
        lastPointerX = event->x;
        lastPointerY = event->y;
        return false;
    }
    int lx = event->x, ly = event->y;
    toLocal(&lx, &ly);
    // Becomes true when the pointer is over something that reacts, and a nested dialog's answer is
    // passed up through it.
    bool active = false;
    bool nestedEntered = false;
    for (int i = getChildCount() - 1; i >= 0; --i) {
        ChildRef child(getChildAt(i));
        SpriteBase* sprite = child.sprite;
        if (sprite == nullptr || !sprite->isVisible())
            continue;
        DialogSprite* nested = asDialog(sprite);
        if (nested != nullptr && !nestedEntered &&
            (nested->contains(lx, ly) || nested->isModal())) {
            nestedEntered = true;
            bool over;
            {
                MovedEvent local(event, lx, ly);
                over = nested->mouseMoved(event);
            }
            if (over)
                active = true;
            // Children behind a modal dialog are not asked, so they do not react to the pointer.
            if (nested->isModal())
                break;
        } else if (sprite->isInteractive()) {
            // Always asked, so that every button keeps its hover state up to date.
            if (sprite->mouseOver(lx, ly) && !nestedEntered)
                active = true;
        } else if (sprite->getPointerCursor() != -1 && !nestedEntered && sprite->contains(lx, ly)) {
            // A sprite that is not interactive still counts if it has a cursor of its own and no
            // nested dialog has taken the pointer.
            active = true;
        }
    }
    return active;
}

} // namespace sprite
