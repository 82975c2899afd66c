// ChoosePlayer, the profile chooser: up to five players in a list with play, delete and new-player
// buttons, the name prompt for a new player and the message box for the delete question and the
// duplicate-name notice. Each profile is a sub-key of the settings key, named by the player's
// name in upper case and holding the name as typed ("displayName"). A choice reaches the canvas
// as the named event "profile:" followed by the name.
#pragma once

#include "lang/Class.h"
#include "lang/ObjectArray.h"
#include "lang/StartupGlobal.h"
#include "lang/String.h"
#include "sprite/DialogSprite.h"
#include "util/Vector.h"

namespace sprite {
class User;
}
namespace window {
class Event;
}

class ChoosePlayer : public sprite::DialogSprite {
public:
    class ChoosePlayerClass : public lang::Class {
    public:
        ChoosePlayerClass() : lang::Class("ChoosePlayer") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<ChoosePlayerClass> classObject;

    // Rows in the list, and so the most profiles there may be.
    static constexpr int RowCount = 5;
    // The description's numbers: rows' x, first row's y, spacing, then red, green, blue.
    static constexpr int NumberCount = 6;
    // The chooser's answer once a profile is gone, followed by its display name: the canvas
    // must stop showing that player if it was the current one.
    static constexpr const char* DeletedPrefix = "profileDeleted:";

    ChoosePlayer();
    ~ChoosePlayer() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "ChoosePlayer"; }

    // Keeps both stores (references held; the old ones released).
    void setUserStores(sprite::User* settingsStore, sprite::User* profiles);
    // Selects the profile of that display name (none for the empty name) and refreshes the list.
    void setProfileName(const lang::String& displayName);

    // Makes the five rows from "protoName" and the description's numbers.
    void childrenLoaded(sprite::DataLoader* nested) override;
    // Showing opens the list, or the name prompt when no profile is selected.
    void setVisible(bool on) override;
    int buttonClicked(const lang::String& buttonName, lang::String* outName,
                      int eventKind) override;
    // Keys go to the prompt or the message box while one is shown.
    int keyPressed(int key) override;
    // Remembers whether the press was the second click of a double click.
    int mousePressed(window::Event* event) override;
    // Its tick is the dialog's: what it changes from input and the canvas goes through its
    // children's setters and setVisible, which announce it.
    bool announcesMotion() override {
        return isExactly<ChoosePlayer>() && childrenAnnounceMotion();
    }

    void listProfiles();
    void refreshList();
    void selectRow(int row);
    // The first row whose selection button is shown and selected, or -1.
    int getSelectedRow();
    void openInputPrompt();
    // Shows the list's own controls; play and delete are enabled only with a selection.
    void showControls(bool on);

    int getProfileCount() { return names.size(); }
    const lang::String& getSelectedName() const { return selectedName; }
    // Display name of row i, or the empty text.
    lang::String getNameAt(int i);

private:
    // A name the chooser cannot take: one that an existing profile has ignoring case, or
    // "Player", which the canvas reads as "no profile".
    bool isTakenName(const lang::String& name);
    int submitNewProfile(lang::String* outName);
    int deleteSelectedProfile(lang::String* outName);
    lang::String profileKey(const lang::String& displayName) const;

    sprite::User* settings;
    sprite::User* profileStore;
    lang::String selectedName;
    lang::String selectedNameUpper;
    lang::ObjectArray rows; // RowCount text sprites, one reference each
    int rowTop;
    util::Vector names; // lang::String display names in list order
    int pressClickCount;
};
