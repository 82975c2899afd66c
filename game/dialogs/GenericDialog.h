// GenericDialog, the profile chooser's small message box: the question before a player is deleted
// and the notice that a name is taken. Its buttons answer by the first two letters of their names:
// "b1..." gives the first result, "b2..." the second; Enter presses the default button.
#pragma once

#include "lang/Class.h"
#include "lang/StartupGlobal.h"
#include "lang/String.h"
#include "sprite/DialogSprite.h"

class GenericDialog : public sprite::DialogSprite {
public:
    class GenericDialogClass : public lang::Class {
    public:
        GenericDialogClass() : lang::Class("GenericDialog") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<GenericDialogClass> classObject;

    // The kinds setup lays out.
    enum Kind { DELETE_QUESTION = 0, DUPLICATE_NOTICE = 1 };

    GenericDialog();

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "GenericDialog"; }

    // Lays the box out for kind with message as its text; the third text is not used. The
    // buttons then answer result1 ("b1...") and result2 ("b2...").
    void setup(int kind, const lang::String& message, const lang::String& unused,
               const lang::String& result1, const lang::String& result2);

    // A "b1..." or "b2..." button hides the box and answers its result.
    int filterResult(const lang::String& buttonName, lang::String* outName) override;
    // Enter presses the default button while it is shown.
    int keyPressed(int key) override;
    // Its tick is the dialog's: what it changes from input and the canvas goes through its
    // children's setters and setVisible, which announce it.
    bool announcesMotion() override {
        return isExactly<GenericDialog>() && childrenAnnounceMotion();
    }

    const lang::String& getResult1() const { return result1; }
    const lang::String& getResult2() const { return result2; }
    sprite::SpriteBase* getDefaultButton() const { return defaultButton; }

private:
    lang::String result1;
    lang::String result2;
    // A child of this dialog (no reference of its own), or null.
    sprite::SpriteBase* defaultButton;
};
