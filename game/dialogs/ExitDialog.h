// ExitDialog, the small confirmation box with "bendgameexit" and "bcancelexit": either button
// hides it; cancelling reports the box as closed, any other button by its name. Keys are ignored.
#pragma once

#include "lang/StartupGlobal.h"
#include "sprite/DialogSprite.h"

class ExitDialog : public sprite::DialogSprite {
public:
    class ExitDialogClass : public lang::Class {
    public:
        ExitDialogClass() : lang::Class("ExitDialog") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<ExitDialogClass> classObject;

    ExitDialog();
    ~ExitDialog() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "ExitDialog"; }
    // The sprite as a ExitDialog, or null when it is none or null.
    static ExitDialog* cast(sprite::SpriteBase* sprite);
    void childrenLoaded(sprite::DataLoader* nested) override;
    int keyPressed(int key) override;
    int mousePressed(window::Event* event) override;

    sprite::SpriteBase* getEndGameButton() const { return m_endGameButton; }

private:
    sprite::SpriteBase* m_endGameButton;
};
