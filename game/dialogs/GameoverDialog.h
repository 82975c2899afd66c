// GameoverDialog, the screen shown when a game is lost. The canvas's loss
// sequence drives it step by step: contents hidden, the title animation, the
// background, the longest-streak line, the won/lost line, then the buttons. Its
// animation ends go straight to the canvas as the next step.
#pragma once

#include "lang/StartupGlobal.h"
#include "sprite/DialogSprite.h"

class GameoverDialog : public sprite::DialogSprite {
public:
    class GameoverDialogClass : public lang::Class {
    public:
        GameoverDialogClass() : lang::Class("GameoverDialog") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<GameoverDialogClass> classObject;

    GameoverDialog();
    ~GameoverDialog() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "GameoverDialog"; }
    // The sprite as a GameoverDialog, or null when it is none or null.
    static GameoverDialog* cast(sprite::SpriteBase* sprite);
    void childrenLoaded(sprite::DataLoader* nested) override;
    int mousePressed(window::Event* event) override;
    // Its tick is the dialog's: what it changes from input and the canvas goes through its
    // children's setters and setVisible, which announce it.
    bool announcesMotion() override {
        return isExactly<GameoverDialog>() && childrenAnnounceMotion();
    }

    void hideContents();
    void fadeInBackground(bool immediate);
    void showTitle(bool immediate);
    // Line 1: won, lost and percent; line 2: the longest win streak. Any other
    // line: nothing.
    void showStatisticsLine(int line, const lang::String& doneEvent);
    void showButtons();

private:
    static constexpr int ChildCount = 8;

    sprite::SpriteBase* m_background;
    sprite::SpriteBase* m_title;
    sprite::SpriteBase* m_winLossLine;
    sprite::SpriteBase* m_streakLine;
    sprite::SpriteBase* m_newDealButton;
    sprite::SpriteBase* m_sameDealButton;
    sprite::SpriteBase* m_mainMenuButton;
    sprite::SpriteBase* m_challengeMenuButton;
};
