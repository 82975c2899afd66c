// The stage's input routing: window input is queued and dispatched at the next tick, offered to
// the sprites from the top of the drawing order down; dialogs and top-level buttons turn it into
// names for the named-event handler.
#include "sprite/GameCanvas3.h"

#include "lang/ObjectLock.h"
#include "lang/ProcessSettings.h"
#include "sprite/ButtonMixin.h"
#include "sprite/DialogSprite.h"
#include "sprite/SpriteBase.h"
#include "sprite/StageGlobals.h"
#include "window/WindowGlobals.h"

namespace sprite {

namespace {

const int escapeKey = 27;
// Events with this id carry their name as a String in arg; processEvent hands that name on without
// asking the sprites.
const int namedEventId = 7;

bool isButton(SpriteBase* sprite) {
    return sprite->isInstanceOf("ButtonSprite") || sprite->isInstanceOf("RectButtonSprite");
}

// The class name is tested before the cast, so a sprite of another class that also has the mixin
// is not taken for a button; callers must allow for null.
ButtonMixin* asButton(SpriteBase* sprite) {
    return isButton(sprite) ? dynamic_cast<ButtonMixin*>(sprite) : nullptr;
}

// Hidden dialogs come back as null, so they get no presses, releases, keys or named events. The
// static_cast relies on the class name test just above it.
DialogSprite* asVisibleDialog(SpriteBase* sprite) {
    if (!sprite->isVisible() || !sprite->isInstanceOf("DialogSprite"))
        return nullptr;
    return static_cast<DialogSprite*>(sprite);
}

// A dialog's result through its filter: 0 the result, 1 the filter's name, 2 "CLOSED", 3 nothing
// (-1); any other answer is left to the caller (-2).
int mapFilterAnswer(int answer, const lang::String& result, lang::String* outName) {
    // Answer 1 leaves outName as the filter wrote it. The default leaves it untouched too, and
    // each caller decides what -2 means: mousePressed walks on, while mouseReleased and keyPressed
    // take the dialog's own result.
    switch (answer) {
    case 0:
        *outName = result;
        return 1;
    case 1:
        return 1;
    case 2:
        *outName = "CLOSED";
        return 1;
    case 3:
        *outName = "";
        return -1;
    default:
        return -2;
    }
}

void hold(lang::Object** source, lang::Object* object) {
    // The new reference is taken before the old one is dropped, so holding the same object twice
    // is harmless: a count of 1 goes to 2 and back to 1, never to 0.
    object->addRef();
    lang::safeRelease(*source);
    *source = object;
}

} // namespace

// The coordinates passed in are ignored here and in the other mouse handlers, since the sprites
// read x and y from the event itself at dispatch.
bool GameCanvas3::mouseDown(window::Event* event, int, int) {
    return queueEvent(event);
}

bool GameCanvas3::mouseUp(window::Event* event, int, int) {
    return queueEvent(event);
}

bool GameCanvas3::mouseMove(window::Event* event, int, int) {
    return queueEvent(event);
}

bool GameCanvas3::mouseDrag(window::Event* event, int, int) {
    return queueEvent(event);
}

bool GameCanvas3::keyDown(window::Event* event, int key) {
    if (key == escapeKey) {
        // The frame sees Escape first, so that it can leave full screen; in a window it is
        // passed on, and the dialogs answer it (a prompt cancels, a question says no).
        for (Component* owner = getParent(); owner; owner = owner->getParent())
            if (owner->keyDown(event, key))
                return true;
    }
    return queueEvent(event);
}

bool GameCanvas3::keyUp(window::Event* event, int) {
    return queueEvent(event);
}

bool GameCanvas3::queueEvent(window::Event* event) {
    // Once the stage is stopping, or before it runs, input is refused and the caller gets false.
    if (!event || !running || stopping)
        return false;
    ObjectLock guard(&inputQueue);
    inputQueue.addElement(event);
    inputQueue.notify();
    return true;
}

// Drains the queue oldest first until it is empty, so an event queued by a handler during the loop
// is still dispatched in the same call.
void GameCanvas3::dispatchQueuedInput() {
    for (;;) {
        window::Event* event;
        {
            // The lock covers only the taking of one event. Handlers run after it is let go, so
            // new input can be queued while they work.
            ObjectLock guard(&inputQueue);
            if (inputQueue.size() == 0)
                return;
            event = static_cast<window::Event*>(inputQueue.elementAt(0));
            // Removal can drop the list's hold on the event, so a reference is taken first and
            // given back after processEvent.
            event->addRef();
            inputQueue.removeElementAt(0);
        }
        // processEvent reads its event from this field; it is cleared before the release so that
        // it doesn't point at a freed event.
        currentEvent = event;
        processEvent();
        currentEvent = nullptr;
        event->release();
    }
}

// Turns the current event into a name and a source, then passes both to onNamedEvent. The result
// tells whether a name was produced, not whether a sprite took the input.
bool GameCanvas3::processEvent() {
    window::Event* e = currentEvent;
    if (!e)
        return false;
    // Filled through hold, so it owns a reference. It is released at the end even when no name
    // came out, because a dialog that swallows input may have been held as well.
    lang::Object* source = nullptr;
    lang::String outName;
    bool produced = false;
    switch (e->id) {
    case window::Event::MOUSE_DOWN:
        produced = mousePressed(e, &source, &outName);
        break;
    case window::Event::MOUSE_UP:
        produced = mouseReleased(e, &source, &outName);
        break;
    case window::Event::MOUSE_MOVE:
    case window::Event::MOUSE_DRAG:
    case window::Event::MOUSE_EXIT:
        produced = mouseMoved(e, &source, &outName);
        break;
    case window::Event::KEY_RELEASE:
        produced = keyReleased(e, &source, &outName);
        break;
    case window::Event::KEY_PRESS:
        // F1 toggles single step, and Right or Down advance a frame only while it is on. The key
        // still goes to the dialogs afterwards.
        if (isDebugMode()) {
            if (e->key == window::Event::KEY_F1)
                setSingleStep(!isSingleStep());
            else if (isSingleStep() &&
                     (e->key == window::Event::KEY_RIGHT || e->key == window::Event::KEY_DOWN))
                stepFrame();
        }
        produced = keyPressed(e, &source, &outName);
        break;
    case namedEventId: {
        auto* text = dynamic_cast<lang::String*>(e->arg);
        if (text && text->isInstanceOf("String")) {
            outName = *text;
            if (auto* from = dynamic_cast<lang::Object*>(e->source))
                hold(&source, from);
            produced = true;
        }
        break;
    }
    default:
        break;
    }
    if (produced)
        onNamedEvent(source, &outName);
    lang::safeRelease(source);
    return produced;
}

// Walks from the top sprite down until one ends the walk; verdict carries that decision past the
// release of the sprite's reference at the foot of the loop.
bool GameCanvas3::mousePressed(window::Event* e, lang::Object** source, lang::String* outName) {
    int count = sprites ? sprites->size() : 0;
    for (int i = count - 1; i >= 0; --i) {
        SpriteBase* sprite = getSpriteAt(i);
        if (!sprite)
            continue;
        int verdict = 0; // 1 produced, -1 the walk ends without a name
        if (DialogSprite* dialog = asVisibleDialog(sprite)) {
            int answer = dialog->mousePressed(e);
            // Both answers end the walk. Answer 3 yields an empty name, which counts as produced
            // here but is dropped at the top of onNamedEvent.
            if (answer == 2 || answer == 3) {
                *outName = answer == 2 ? "CLOSED" : "";
                verdict = 1;
            } else if (answer == 1) {
                lang::String result = dialog->getResultName();
                int filtered = dialog->buttonClicked(result, outName, e->modifiers);
                int mapped = mapFilterAnswer(filtered, result, outName);
                // An answer outside 0 to 3 becomes 0, so the sprites below are still tried. With
                // result "OK", a filter answer of 0 gives the name "OK" and verdict 1, while 3
                // gives -1 and no name.
                verdict = mapped == -2 ? 0 : mapped;
            }
            if (verdict == 1)
                hold(source, dialog);
        } else if (ButtonMixin* button = asButton(sprite)) {
            if (button->hitTest(e->x, e->y)) {
                if (!button->getClickOnRelease()) {
                    *outName = sprite->getName();
                    hold(source, sprite);
                    verdict = 1;
                } else {
                    button->setPressed(true);
                    // A button that clicks on release is remembered by name, not by pointer, and
                    // is looked up again in mouseReleased, where it may no longer be found.
                    pressedName = sprite->getName();
                    verdict = -1;
                }
            }
        }
        sprite->release();
        if (verdict != 0)
            return verdict == 1;
    }
    return false;
}

// A release that follows a press on such a button belongs to that button alone; only without one
// are the dialogs asked.
bool GameCanvas3::mouseReleased(window::Event* e, lang::Object** source, lang::String* outName) {
    if (!pressedName.isEmpty()) {
        SpriteBase* sprite = getSprite(pressedName);
        // Cleared before the button is tested, so one press can give at most one click, even when
        // the pointer was let go elsewhere.
        pressedName = "";
        ButtonMixin* button = sprite ? asButton(sprite) : nullptr;
        if (button && button->release(e->x, e->y)) {
            *outName = sprite->getName();
            hold(source, sprite);
            return true;
        }
        return false;
    }
    int count = sprites ? sprites->size() : 0;
    for (int i = count - 1; i >= 0; --i) {
        SpriteBase* sprite = getSpriteAt(i);
        if (!sprite)
            continue;
        int verdict = 0;
        if (DialogSprite* dialog = asVisibleDialog(sprite)) {
            int answer = dialog->mouseReleased(e);
            if (answer == 1) {
                lang::String result = dialog->getResultName();
                int mapped =
                    mapFilterAnswer(dialog->filterResult(result, outName), result, outName);
                // An unmapped answer falls back on the dialog's own result: a filter answer of 5
                // maps to -2, the result becomes the name and verdict is 1. Only answer 3 ends the
                // walk without a name.
                if (mapped == -2)
                    *outName = result;
                verdict = mapped == -1 ? -1 : 1;
            } else if (answer == 2) {
                *outName = "CLOSED";
                verdict = 1;
            } else if (dialog->isModal()) {
                verdict = -1; // a modal dialog keeps the release from those below it
            }
            if (verdict != 0)
                hold(source, dialog);
        }
        sprite->release();
        if (verdict != 0)
            return verdict == 1;
    }
    return false;
}

// The topmost visible dialog that is open or modal ends the walk, whatever it makes of the key, so
// dialogs under it don't see the key.
bool GameCanvas3::keyPressed(window::Event* e, lang::Object** source, lang::String* outName) {
    int count = sprites ? sprites->size() : 0;
    for (int i = count - 1; i >= 0; --i) {
        SpriteBase* sprite = getSpriteAt(i);
        if (!sprite)
            continue;
        int verdict = 0;
        if (DialogSprite* dialog = asVisibleDialog(sprite)) {
            if (dialog->isOpen()) {
                hold(source, dialog);
                // Zero means the key gave no result; it is swallowed. Any other answer goes
                // through the filter as a click would, with a fixed 1 where mousePressed passes
                // the event's modifiers.
                if (dialog->keyPressed(e->key) == 0) {
                    verdict = -1;
                } else {
                    lang::String result = dialog->getResultName();
                    int mapped =
                        mapFilterAnswer(dialog->buttonClicked(result, outName, 1), result, outName);
                    if (mapped == -2)
                        *outName = result;
                    verdict = mapped == -1 ? -1 : 1;
                }
            } else if (dialog->isModal()) {
                // A modal dialog that isn't open still keeps the key from those below it.
                hold(source, dialog);
                verdict = -1;
            }
        }
        sprite->release();
        if (verdict != 0)
            return verdict == 1;
    }
    return false;
}

bool GameCanvas3::keyReleased(window::Event*, lang::Object**, lang::String*) {
    return false;
}

// Finds what lies under the pointer and produces a name only when the cursor has to change; drags
// and the pointer's exit come through here as well.
bool GameCanvas3::mouseMoved(window::Event* e, lang::Object** source, lang::String* outName) {
    ObjectLock guard(this);
    SpriteBase* over = nullptr;
    bool hot = false;
    bool blocked = false;
    if (sprites) {
        ObjectLock listGuard(sprites);
        for (int i = sprites->size() - 1; i >= 0; --i) {
            auto* sprite = static_cast<SpriteBase*>(sprites->elementAtUnchecked(i));
            if (!sprite->isVisible())
                continue;
            if (sprite->isInteractive() && sprite->isInstanceOf("DialogSprite")) {
                auto* dialog = static_cast<DialogSprite*>(sprite);
                // The dialog is called before blocked is tested, so covered dialogs are still told
                // of the move and only their answer is discarded. Swapping the two operands would
                // stop those calls; the same holds for mouseOver below.
                if (dialog->mouseMoved(e) && !blocked) {
                    over = dialog;
                    hot = true;
                    break;
                }
                if (dialog->isModal())
                    break;
                // A dialog that isn't modal covers just its own area: what lies under the point no
                // longer counts as hit, but the walk goes on.
                if (dialog->contains(e->x, e->y))
                    blocked = true;
            } else if (sprite->isInteractive()) {
                if (sprite->mouseOver(e->x, e->y) && !blocked) {
                    hot = true;
                    if (!over)
                        over = sprite;
                }
            } else if (sprite->getPointerCursor() != -1) {
                // A sprite that isn't interactive can ask for the hand cursor, but it doesn't
                // become the source of the event.
                if (sprite->contains(e->x, e->y) && sprite->getPointerCursor() == 1)
                    hot = true;
            }
        }
        // Sprites in this walk are borrowed from the list without a reference, so the source must
        // be held before the list lock is let go.
        if (over)
            hold(source, over);
    }
    // While the hand is already shown and the pointer stays on something hot, neither test below
    // passes and further moves produce no name.
    bool handShown = cursor == &window::handCursor.get();
    if (hot && !handShown) {
        *outName = "handCursor";
        return true;
    }
    if (!hot && handShown) {
        *outName = "normalCursor";
        return true;
    }
    return false;
}

// Cursor names are settled here and reach no dialog. Other names are offered to the visible
// dialogs from the top down until one answers 1, 2 or 3; the source is not used.
void GameCanvas3::onNamedEvent(lang::Object*, lang::String* eventName) {
    if (!eventName || eventName->isEmpty())
        return;
    if (eventName->equals("handCursor")) {
        setCursor(&window::handCursor.get());
        return;
    }
    if (eventName->equals("normalCursor")) {
        setCursor(&window::normalCursor.get());
        return;
    }
    if (eventName->equals("openHandCursor")) {
        setCursor(&window::openHandCursor.get());
        return;
    }
    if (!sprites)
        return;
    ObjectLock listGuard(sprites);
    for (int i = sprites->size() - 1; i >= 0; --i) {
        auto* sprite = static_cast<SpriteBase*>(sprites->elementAtUnchecked(i));
        DialogSprite* dialog = asVisibleDialog(sprite);
        if (!dialog)
            continue;
        int answer = dialog->onNamedEvent(eventName);
        if (answer >= 1 && answer <= 3)
            return;
    }
}

// Handles the name at once on the calling thread instead of queueing it, whatever the event's id,
// and returns true even when there was no name to handle.
bool GameCanvas3::receive(window::Event* event) {
    if (event && event->arg) {
        auto* text = dynamic_cast<lang::String*>(event->arg);
        if (text && text->isInstanceOf("String"))
            onNamedEvent(dynamic_cast<lang::Object*>(event->source), text);
    }
    return true;
}

} // namespace sprite
