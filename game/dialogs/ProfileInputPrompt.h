// ProfileInputPrompt, the one-line name entry of the profile chooser: up to seven name characters,
// submit while the name is not blank, cancel only when a profile exists to go back to.
#pragma once

#include "lang/Class.h"
#include "lang/StartupGlobal.h"
#include "sprite/DialogSprite.h"

class ProfileInputPrompt : public sprite::DialogSprite {
public:
    class ProfileInputPromptClass : public lang::Class {
    public:
        ProfileInputPromptClass() : lang::Class("ProfileInputPrompt") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<ProfileInputPromptClass> classObject;

    // The longest name a player may type.
    static constexpr int MaxNameLength = 7;

    ProfileInputPrompt();

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "ProfileInputPrompt"; }

    // The entry shows its caret; the buttons' places as loaded are kept.
    void childrenLoaded(sprite::DataLoader* nested) override;
    // Showing lays the buttons out (cancel only with profiles), empties the entry and disables
    // submit until a name is typed.
    void setVisible(bool on) override;
    // Enter submits (or cancels while submit is disabled), Escape cancels; any other key edits
    // the name and is not counted as handled.
    int keyPressed(int key) override;
    // The chooser holding it was shown or hidden: the entry's caret blinks in the steps only
    // while it can be seen.
    void setHolderShown(bool shown);
    // Its tick is the dialog's: what it changes from input and the canvas goes through its
    // children's setters and setVisible, which announce it.
    bool announcesMotion() override {
        return isExactly<ProfileInputPrompt>() && childrenAnnounceMotion();
    }

    // The entry's text as typed (untrimmed), empty without an entry.
    lang::String getTypedName();
    // The name without leading and trailing spaces. Unlike String::trim it keeps the accented
    // letters (0xC0 to 0xFF) that a name may begin or end with.
    static lang::String trimName(const lang::String& typed);

    int hasProfiles;
    int submitX;
    int cancelX;

private:
    // Tells the entry whether it can be seen: the prompt shown, in a shown chooser.
    void updateCaretSeen();

    bool holderShown = true;
};
