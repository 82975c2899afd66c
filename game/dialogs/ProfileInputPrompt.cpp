// ProfileInputPrompt: the new player's name.
#include "game/dialogs/ProfileInputPrompt.h"

#include "game/dialogs/MenuDialogChildren.h"
#include "sprite/NewFontSprite.h"
#include "window/Event.h"

#include <cstring>

using namespace menuchildren;

namespace {

// Takes a typed name and answers Enter and Escape with the names of the submit and cancel buttons.
// childrenLoaded records where the buttons stand, and setVisible uses those places to lay them out
// by hasProfiles, which therefore has to be set before the prompt is shown. Keys go through the
// "name" entry, and after each edit the submit button follows whether the trimmed text is empty.
constexpr int KeyEnter = 13;
constexpr int KeyEscape = 27;
constexpr int KeyBackspace = 8;

// The class name is checked before the static cast, so a sprite of another kind gives null just
// like a missing one, and callers need only one test.
sprite::NewFontSprite* asFont(sprite::SpriteBase* sprite) {
    if (sprite == nullptr || !sprite->isInstanceOf("NewFontSprite"))
        return nullptr;
    return static_cast<sprite::NewFontSprite*>(sprite);
}

// Moves the sprite so that its left edge is at left, whatever its anchor.
void placeLeftEdge(sprite::SpriteBase* sprite, int left) {
    // Moves by the difference, not to a location: bounds starting at 40 and a wanted edge of 100
    // give a shift of 60.
    if (sprite != nullptr)
        sprite->translate(left - sprite->getBounds()->x, 0);
}

} // namespace

lang::StartupGlobal<ProfileInputPrompt::ProfileInputPromptClass> ProfileInputPrompt::classObject;

lang::Object* ProfileInputPrompt::ProfileInputPromptClass::newInstance() {
    return new ProfileInputPrompt();
}

ProfileInputPrompt::ProfileInputPrompt()
    : sprite::DialogSprite(false), hasProfiles(0), submitX(0), cancelX(0) {}

bool ProfileInputPrompt::isInstanceOf(const char* className) const {
    return std::strcmp(className, "ProfileInputPrompt") == 0 ||
           DialogSprite::isInstanceOf(className);
}

void ProfileInputPrompt::childrenLoaded(sprite::DataLoader* nested) {
    DialogSprite::childrenLoaded(nested);
    if (sprite::NewFontSprite* entry = asFont(getSprite("name")))
        entry->setCaret(true);
    updateCaretSeen();
    // Kept because setVisible may centre the submit button; without the loaded x the layout with
    // two buttons could not be restored.
    if (sprite::SpriteBase* submit = getSprite("submitNewProfile"))
        submitX = submit->getX();
    if (sprite::SpriteBase* cancel = getSprite("cancelAddProfile"))
        cancelX = cancel->getX();
}

void ProfileInputPrompt::setVisible(bool on) {
    if (on) {
        sprite::SpriteBase* submit = getSprite("submitNewProfile");
        sprite::SpriteBase* cancel = getSprite("cancelAddProfile");
        if (hasProfiles == 0) {
            show(cancel, false);
            if (submit != nullptr) {
                // With no profile to go back to, submit stands alone in the middle: a prompt 300
                // wide and a button 80 wide put its left edge at 110.
                placeLeftEdge(submit, (getWidth() - submit->getWidth()) / 2);
                submit->setVisible(true);
            }
        } else {
            if (submit != nullptr) {
                submit->setLocation(submitX, submit->getY());
                submit->setVisible(true);
            }
            show(cancel, true);
            setButtonState(cancel, sprite::ButtonMixin::NORMAL);
        }
        // An empty field shows its caret from the first frame: that is where the name goes.
        if (sprite::NewFontSprite* entry = asFont(getSprite("name"))) {
            entry->setText("");
            entry->restartCaretBlink();
        }
        // The entry has just been emptied, so there is nothing to submit until keyPressed finds a
        // name.
        setButtonState(submit, sprite::ButtonMixin::DISABLED);
    }
    DialogSprite::setVisible(on);
    // Has to follow the base's call, since it reads isVisible and would otherwise tell the entry
    // the old state.
    updateCaretSeen();
}

void ProfileInputPrompt::setHolderShown(bool shown) {
    holderShown = shown;
    updateCaretSeen();
}

void ProfileInputPrompt::updateCaretSeen() {
    if (sprite::NewFontSprite* entry = asFont(getSprite("name")))
        entry->setCaretSeen(isVisible() && holderShown);
}

lang::String ProfileInputPrompt::getTypedName() {
    sprite::NewFontSprite* entry = asFont(getSprite("name"));
    return entry != nullptr ? entry->getText() : lang::String();
}

// The range shrinks from both ends: " Al " leaves begin 1 and end 3, which gives "Al". For nothing
// but spaces begin runs up to end, and the result is empty.
lang::String ProfileInputPrompt::trimName(const lang::String& typed) {
    int begin = 0;
    int end = typed.length();
    while (begin < end && typed.charAt(begin) == ' ')
        ++begin;
    while (end > begin && typed.charAt(end - 1) == ' ')
        --end;
    return typed.substring(begin, end);
}

int ProfileInputPrompt::keyPressed(int key) {
    if (key == KeyEnter) {
        // State 0 is taken as submit being unavailable, so Enter on a blank name answers with
        // cancel.
        const bool canSubmit = buttonState(getSprite("submitNewProfile")) != 0;
        resultName = canSubmit ? "submitNewProfile" : "cancelAddProfile";
        return RESULT;
    }
    if (key == KeyEscape) {
        resultName = "cancelAddProfile";
        return RESULT;
    }
    sprite::NewFontSprite* entry = asFont(getSprite("name"));
    if (entry == nullptr)
        return NOT_HANDLED;
    // Only name characters are typed; editing keys (backspace, the arrows, delete) pass.
    const bool character = key >= 0 && key <= 255 && key != KeyBackspace;
    // A code from 0 to 255 other than backspace must be a name character to reach the entry; codes
    // outside that range go through unfiltered as editing keys.
    if (!character || lang::isNameChar(key)) {
        auto* event = new window::Event(this, window::Event::KEY_PRESS, nullptr);
        event->key = key;
        entry->editKey(event, MaxNameLength, true);
        event->release();
        entry->restartCaretBlink();
    }
    // Decided on the trimmed text, so three typed spaces leave submit disabled, and deleting the
    // last letter disables it again.
    setButtonEnabled(getSprite("submitNewProfile"), !trimName(entry->getText()).isEmpty());
    return NOT_HANDLED;
}
