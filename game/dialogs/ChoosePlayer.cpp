// ChoosePlayer: the list of players, and creating, choosing and deleting a profile.
#include "game/dialogs/ChoosePlayer.h"

#include "game/dialogs/GenericDialog.h"
#include "game/dialogs/MenuDialogChildren.h"
#include "game/dialogs/ProfileInputPrompt.h"
#include "lang/IntArray.h"
#include "lang/loadText.h"
#include "platform/kernel/kernel.h"
#include "sprite/ButtonSprite.h"
#include "sprite/DataLoader.h"
#include "sprite/NewFontSprite.h"
#include "sprite/User.h"
#include "util/sortStringsIgnoreCase.h"
#include "window/Event.h"

#include <cstdlib>
#include <cstring>

using namespace menuchildren;

namespace {

// Rows' x, first row's y, spacing, red, green, blue, as the chooser's description has them.
const int DefaultNumbers[ChoosePlayer::NumberCount] = {80, 90, 36, 255, 255, 255};

// showControls switches these together. The background panel is one of them, so code that hides
// the list in favour of the prompt or a message box shows that panel again straight afterwards.
const char* const ListControls[] = {"bkgSelectPlayer", "selectPlayer_title", "acceptProfile",
                                    "deleteProfile"};

// Compared with >=, so a third quick click counts as a double click too.
constexpr int DoubleClickKind = 2;

// Row 0 gives "Hilite0". buttonClicked takes the same name apart again by its six-letter prefix,
// so the two must change together.
lang::String hiliteName(int row) {
    return lang::String("Hilite") + row;
}

// The prompt's caret blinks in the steps only while the chooser holding it is shown.
void tellPromptHolderShown(sprite::SpriteBase* prompt, bool shown) {
    // getSprite may find no prompt or a sprite of another class; the check has to come before the
    // cast.
    if (prompt != nullptr && prompt->isInstanceOf("ProfileInputPrompt"))
        static_cast<ProfileInputPrompt*>(prompt)->setHolderShown(shown);
}

} // namespace

lang::StartupGlobal<ChoosePlayer::ChoosePlayerClass> ChoosePlayer::classObject;

lang::Object* ChoosePlayer::ChoosePlayerClass::newInstance() {
    return new ChoosePlayer();
}

// The stores stay null until setUserStores, so each use of them is preceded by a null check.
// rowTop holds the default 90 until childrenLoaded reads the description.
ChoosePlayer::ChoosePlayer()
    : sprite::DialogSprite(false), settings(nullptr), profileStore(nullptr), rows(RowCount),
      rowTop(DefaultNumbers[1]), names(RowCount), pressClickCount(0) {}

// Drops what the chooser holds itself: one reference to each store and one to each row clone.
ChoosePlayer::~ChoosePlayer() {
    lang::safeRelease(settings);
    lang::safeRelease(profileStore);
    for (int i = 0; i < rows.length; ++i)
        lang::safeRelease(rows.data[i]);
}

bool ChoosePlayer::isInstanceOf(const char* className) const {
    return std::strcmp(className, "ChoosePlayer") == 0 || DialogSprite::isInstanceOf(className);
}

// Changing the stores does not read them. The list on screen stays as it was until refreshList
// runs, directly or through setProfileName.
void ChoosePlayer::setUserStores(sprite::User* settingsStore, sprite::User* profiles) {
    lang::holdReference(settings, settingsStore);
    lang::holdReference(profileStore, profiles);
}

// The upper-case copy is the sub-key that deleteSelectedProfile removes, so both fields change
// together. An empty name does not stay empty while profiles exist, because refreshList then picks
// the first one.
void ChoosePlayer::setProfileName(const lang::String& displayName) {
    selectedName = displayName;
    selectedNameUpper = displayName.toUpperCase();
    refreshList();
}

// An index outside the list gives the empty text, so callers may ask for a row that has no
// profile.
lang::String ChoosePlayer::getNameAt(int i) {
    if (i < 0 || i >= names.size())
        return lang::String();
    return *static_cast<lang::String*>(names.elementAt(i));
}

// ---- Layout
// --------------------------------------------------------------------------------------

void ChoosePlayer::childrenLoaded(sprite::DataLoader* nested) {
    DialogSprite::childrenLoaded(nested);
    int numbers[NumberCount];
    const int given = nested != nullptr ? nested->data.length : 0;
    if (given < NumberCount) {
        const lang::String line = lang::String("ChoosePlayer: the description gives ") + given +
                                  " of " + NumberCount + " numbers; the rest take their defaults\n";
        OutputDebugStringA(line.getBytes());
    }
    // A short description is filled up by position. With only four numbers given, x, first y,
    // spacing and red come from the description, while green and blue become 255.
    for (int i = 0; i < NumberCount; ++i)
        numbers[i] = i < given ? nested->data.data[i] : DefaultNumbers[i];
    rowTop = numbers[1];

    // The prototype is only a pattern for the rows. Without it the slots stay null, and
    // refreshList passes over them.
    sprite::SpriteBase* proto = getSprite("protoName");
    for (int i = 0; i < RowCount; ++i) {
        lang::safeRelease(rows.data[i]);
        // Cleared at once, so that the slot does not keep pointing at a released sprite when there
        // is no prototype to clone.
        rows.data[i] = nullptr;
        if (proto == nullptr)
            continue;
        sprite::SpriteBase* row = proto->clone();
        row->setColor(128, numbers[3], numbers[4], numbers[5]);
        // With the default numbers the five rows stand at y 90, 126, 162, 198 and 234.
        row->setLocation(numbers[0], rowTop + i * numbers[2]);
        row->setVisible(true);
        add(row);
        // The reference that came with the clone stays in this slot; the destructor or the next
        // load releases it.
        rows.data[i] = row;
    }
    for (int i = 0; i < RowCount; ++i) {
        sprite::SpriteBase* hilite = getSprite(hiliteName(i));
        if (hilite != nullptr && hilite->isInstanceOf("ButtonSprite"))
            static_cast<sprite::ButtonSprite*>(hilite)->setStateFrames(2, 0, -1, 1, -1, -2, -2);
    }
    // The title waits for showControls(true), which brings it up with the rest of the list.
    show(getSprite("selectPlayer_title"), false);
    // A setVisible call made before the children existed could not reach the prompt, so it learns
    // the present state here.
    tellPromptHolderShown(getSprite("inputPrompt"), isVisible());
}

// ---- The list
// ------------------------------------------------------------------------------------

void ChoosePlayer::listProfiles() {
    // Emptied before the store is checked, so that without a store the list is empty and not a
    // leftover of the last reading.
    names.removeAllElements();
    if (settings == nullptr)
        return;
    lang::ObjectArray keys;
    settings->listKeys(&keys);
    // The last argument is the index of the last key, not the count. Sorting the keys fixes the
    // row order, since the names below are added in key order.
    if (keys.length > 1)
        sortStringsIgnoreCase(keys, 0, keys.length - 1);
    for (int i = 0; i < keys.length; ++i) {
        auto* key = static_cast<lang::String*>(keys.data[i]);
        // For the key "MAX" this reads "MAX\displayName", the same place submitNewProfile writes
        // to.
        lang::String displayName =
            settings->getString(key->toUpperCase() + "\\displayName", lang::String());
        // A sub-key without a name is no profile (nothing could choose or show it).
        if (!displayName.isEmpty()) {
            auto* entry = new lang::String(displayName);
            // The vector keeps the entry alive from here on; the reference that came from new is
            // given up on the next line.
            names.addElement(entry);
            entry->release();
        }
    }
    lang::releaseElements(&keys);
}

// Reads the store, settles the selection, and then brings buttons and rows in line with both. The
// order matters: the button states depend on the selection, and the rows on the fresh names.
void ChoosePlayer::refreshList() {
    listProfiles();
    const int count = names.size();
    // With profiles but no selection, the first in sorted order is taken, so play and delete have
    // something to act on.
    if (count > 0 && selectedName.isEmpty()) {
        selectRow(0);
        selectedName = getNameAt(0);
        selectedNameUpper = selectedName.toUpperCase();
    }
    setButtonEnabled(getSprite("acceptProfile"), !selectedName.isEmpty());
    setButtonEnabled(getSprite("deleteProfile"), !selectedName.isEmpty());
    // With five profiles there is no row left for another, so the new-player button is disabled.
    setButtonEnabled(getSprite("createNewProfile"), count < RowCount);
    for (int i = 0; i < RowCount; ++i) {
        auto* row = static_cast<sprite::SpriteBase*>(rows.data[i]);
        sprite::SpriteBase* hilite = getSprite(hiliteName(i));
        const bool used = i < count;
        if (used && row != nullptr && row->isInstanceOf("NewFontSprite"))
            static_cast<sprite::NewFontSprite*>(row)->setText(getNameAt(i));
        show(row, used);
        show(hilite, used);
        // This comparison minds upper and lower case. If "max" is selected but the store holds
        // "Max", no row is highlighted and getSelectedRow gives -1.
        if (used)
            setButtonState(hilite, getNameAt(i).equals(selectedName)
                                       ? sprite::ButtonMixin::SELECTED
                                       : sprite::ButtonMixin::NORMAL);
    }
    if (count == 0)
        openInputPrompt();
}

// A row past the end of the list changes nothing. A negative row takes the highlights off and
// disables delete, but leaves selectedName as it was.
void ChoosePlayer::selectRow(int row) {
    const int count = names.size();
    if (row >= count)
        return;
    // All highlights go first, so that at most one row is selected afterwards.
    for (int i = 0; i < RowCount; ++i) {
        sprite::SpriteBase* hilite = getSprite(hiliteName(i));
        if (i < count)
            setButtonState(hilite, sprite::ButtonMixin::NORMAL);
        show(hilite, i < count);
    }
    if (row < 0) {
        setButtonState(getSprite("deleteProfile"), sprite::ButtonMixin::DISABLED);
        return;
    }
    selectedName = getNameAt(row);
    selectedNameUpper = selectedName.toUpperCase();
    setButtonEnabled(getSprite("deleteProfile"), true);
    setButtonEnabled(getSprite("acceptProfile"), true);
    setButtonState(getSprite(hiliteName(row)), sprite::ButtonMixin::SELECTED);
}

// The selection is read back from the buttons, not from selectedName, so it is only as current as
// the last selectRow or refreshList.
int ChoosePlayer::getSelectedRow() {
    for (int i = 0; i < RowCount; ++i) {
        sprite::SpriteBase* hilite = getSprite(hiliteName(i));
        const int state = buttonState(hilite);
        if (isShown(hilite) && (state == sprite::ButtonMixin::SELECTED ||
                                state == sprite::ButtonMixin::SELECTED_HOVER ||
                                state == sprite::ButtonMixin::SELECTED_PRESSED))
            return i;
    }
    return -1;
}

// ---- Showing
// -------------------------------------------------------------------------------------

void ChoosePlayer::showControls(bool on) {
    for (const char* control : ListControls)
        show(getSprite(control), on);
    // Set anew each time the list returns, because the delete question disables the play button
    // and that must not last after the question is answered.
    if (on) {
        setButtonEnabled(getSprite("acceptProfile"), !selectedName.isEmpty());
        setButtonEnabled(getSprite("deleteProfile"), !selectedName.isEmpty());
    }
}

// The selection, not the number of profiles, decides between list and prompt. The children are
// arranged before the base class shows the dialog. On hiding, they stay as they are and only the
// prompt is told.
void ChoosePlayer::setVisible(bool on) {
    if (on) {
        sprite::SpriteBase* prompt = getSprite("inputPrompt");
        const bool isPrompt = prompt != nullptr && prompt->isInstanceOf("ProfileInputPrompt");
        if (selectedName.isEmpty()) {
            showControls(false);
            show(getSprite("bkgSelectPlayer"), true);
            if (isPrompt)
                static_cast<ProfileInputPrompt*>(prompt)->hasProfiles = 0;
            show(prompt, true);
        } else {
            showControls(true);
            if (isPrompt)
                static_cast<ProfileInputPrompt*>(prompt)->hasProfiles = 1;
        }
    }
    DialogSprite::setVisible(on);
    tellPromptHolderShown(getSprite("inputPrompt"), on);
}

void ChoosePlayer::openInputPrompt() {
    sprite::SpriteBase* prompt = getSprite("inputPrompt");
    if (prompt != nullptr) {
        if (prompt->isInstanceOf("ProfileInputPrompt"))
            static_cast<ProfileInputPrompt*>(prompt)->hasProfiles = names.size() > 0 ? 1 : 0;
        add(prompt);
        prompt->setVisible(true);
    }
    // This hides the panel along with the list, so the panel is shown again on the next line as
    // the prompt's background.
    showControls(false);
    show(getSprite("bkgSelectPlayer"), true);
}

// ---- Input
// ---------------------------------------------------------------------------------------

int ChoosePlayer::mousePressed(window::Event* event) {
    // Stored before the base class handles the press, so that a row click coming out of it finds
    // this press's count. A missing event counts as no click.
    pressClickCount = event != nullptr ? event->count : 0;
    return DialogSprite::mousePressed(event);
}

int ChoosePlayer::keyPressed(int key) {
    // The message box comes before the prompt, as the duplicate notice opens while the prompt is
    // still up. The first overlay shown gets the key and its answer is final, even NOT_HANDLED.
    const char* const overlays[] = {"genericDialog", "inputPrompt"};
    for (const char* overlay : overlays) {
        sprite::SpriteBase* child = getSprite(overlay);
        if (!isShown(child) || !child->isInstanceOf("DialogSprite"))
            continue;
        auto* nested = static_cast<sprite::DialogSprite*>(child);
        const int answer = nested->keyPressed(key);
        // The caller reads the result name from the chooser, so the overlay's name is copied up
        // once it has handled the key.
        if (answer != NOT_HANDLED)
            resultName = nested->getResultName();
        return answer;
    }
    return NOT_HANDLED;
}

// Takes the clicks of the list and also the names given to the overlays' buttons, such as
// "confirmDeleteProfile". outName is written only when the answer is RESULT.
int ChoosePlayer::buttonClicked(const lang::String& buttonName, lang::String* outName,
                                int eventKind) {
    (void)eventKind; // the stage hands over modifier bits; a double click is read from the press
    if (buttonName.equalsIgnoreCase("acceptProfile")) {
        if (selectedName.isEmpty())
            return NOT_HANDLED;
        setVisible(false);
        *outName = lang::String("profile:") + selectedName;
        return RESULT;
    }
    if (buttonName.equalsIgnoreCase("cancelAddProfile") ||
        buttonName.equalsIgnoreCase("cancelDelete")) {
        // Without any profile there is nothing to go back to: the prompt stays.
        if (buttonName.equalsIgnoreCase("cancelAddProfile") && names.size() == 0 &&
            isShown(getSprite("inputPrompt")))
            return CONSUMED;
        // The delete question also uses "cancelAddProfile" for its second button, so this path
        // brings the list back from the question as well as from the prompt.
        showControls(true);
        if (buttonName.equalsIgnoreCase("cancelAddProfile"))
            show(getSprite("inputPrompt"), false);
        setButtonEnabled(getSprite("acceptProfile"), !selectedName.isEmpty());
        return CONSUMED;
    }
    if (buttonName.equalsIgnoreCase("deleteProfile")) {
        setButtonState(getSprite("acceptProfile"), sprite::ButtonMixin::DISABLED);
        lang::String message = loadText("STR_REALLY_DELETE");
        // The question's text carries "%1" where the player's name belongs.
        message.replace(lang::String("%1"), selectedName);
        sprite::SpriteBase* box = getSprite("genericDialog");
        if (box != nullptr && box->isInstanceOf("GenericDialog")) {
            static_cast<GenericDialog*>(box)->setup(GenericDialog::DELETE_QUESTION, message,
                                                    lang::String(), "confirmDeleteProfile",
                                                    "cancelAddProfile");
            add(box);
            box->setVisible(true);
        }
        showControls(false);
        // The question stands on the chooser's panel, as the duplicate notice does.
        show(getSprite("bkgSelectPlayer"), true);
        return CONSUMED;
    }
    if (buttonName.equalsIgnoreCase("confirmDeleteProfile"))
        return deleteSelectedProfile(outName);
    if (buttonName.equalsIgnoreCase("createNewProfile")) {
        openInputPrompt();
        return CONSUMED;
    }
    if (buttonName.equalsIgnoreCase("submitNewProfile"))
        return submitNewProfile(outName);
    // The length test asks for at least one character after the prefix; "Hilite3" gives row 3.
    if (buttonName.length() > 6 && buttonName.substring(0, 6).equalsIgnoreCase("Hilite")) {
        const int row = std::atoi(buttonName.substring(6).getBytes());
        // Must be read before selectRow, which would make it true for each valid row. The first
        // click of a double click selects the row, and the second finds it selected and plays. Two
        // quick clicks on different rows only move the selection.
        const bool wasSelected = !selectedName.isEmpty() && getSelectedRow() == row;
        selectRow(row);
        if (pressClickCount >= DoubleClickKind && wasSelected)
            return buttonClicked("acceptProfile", outName, eventKind);
        return CONSUMED;
    }
    return NOT_HANDLED;
}

// The profile store is opened with this full key, while the settings store takes the upper-case
// name alone as its sub-key.
lang::String ChoosePlayer::profileKey(const lang::String& displayName) const {
    return loadText("REGISTRYNAME") + "\\" + displayName.toUpperCase();
}

// Case is ignored because the sub-key is in upper case: "Max" and "MAX" would share one key. The
// check uses the names last read, so the caller runs listProfiles first.
bool ChoosePlayer::isTakenName(const lang::String& name) {
    if (name.equalsIgnoreCase("Player"))
        return true;
    for (int i = 0; i < names.size(); ++i)
        if (getNameAt(i).equalsIgnoreCase(name))
            return true;
    return false;
}

int ChoosePlayer::submitNewProfile(lang::String* outName) {
    showControls(true);
    sprite::SpriteBase* prompt = getSprite("inputPrompt");
    if (prompt == nullptr || !prompt->isInstanceOf("ProfileInputPrompt"))
        return CONSUMED;
    // The trimmed text is the one checked, stored and handed out, so the three cannot differ.
    const lang::String name =
        ProfileInputPrompt::trimName(static_cast<ProfileInputPrompt*>(prompt)->getTypedName());
    if (name.isEmpty())
        return CONSUMED;
    // The list is read afresh: another window of the store may have changed it.
    listProfiles();
    // A taken name writes nothing. The prompt is not hidden here, so it is still there once the
    // notice has gone.
    if (isTakenName(name)) {
        sprite::SpriteBase* box = getSprite("genericDialog");
        if (box != nullptr && box->isInstanceOf("GenericDialog")) {
            static_cast<GenericDialog*>(box)->setup(GenericDialog::DUPLICATE_NOTICE,
                                                    loadText("STR_DUPLICATE_NAME"),
                                                    lang::String(), lang::String(),
                                                    lang::String());
            add(box);
            box->setVisible(true);
        }
        showControls(false);
        show(getSprite("bkgSelectPlayer"), true);
        return CONSUMED;
    }
    // Either way the name as typed ends up under its upper-case sub-key: in the profile store if
    // there is one, otherwise through a path in the settings.
    if (profileStore != nullptr) {
        profileStore->open(profileKey(name));
        profileStore->setString("displayName", name);
    } else if (settings != nullptr) {
        settings->setString(name.toUpperCase() + "\\displayName", name);
    }
    if (settings != nullptr)
        settings->setString("LASTPROFILE", name);
    // Must follow the writing above: it reads the list again, and the new player would otherwise
    // have no row to highlight.
    setProfileName(name);
    prompt->setVisible(false);
    *outName = lang::String("profile:") + name;
    return RESULT;
}

int ChoosePlayer::deleteSelectedProfile(lang::String* outName) {
    showControls(true);
    // Copied first, because setProfileName below replaces selectedName and the answer still needs
    // the old name.
    const lang::String deleted = selectedName;
    // Only the profile's own sub-key goes: a setting that shares the name stays.
    if (settings != nullptr && !selectedNameUpper.isEmpty())
        settings->removeKey(selectedNameUpper);
    // With the selection emptied, refreshList moves on to the first remaining profile, or opens
    // the name prompt when none is left.
    setProfileName(lang::String());
    if (settings != nullptr)
        settings->setString("LASTPROFILE", lang::String());
    // Nothing was selected, so there is no player to report to the canvas.
    if (deleted.isEmpty())
        return CONSUMED;
    // The chooser stays open; the canvas hears of it, as the menu behind may greet this player.
    *outName = lang::String(DeletedPrefix) + deleted;
    return RESULT;
}
