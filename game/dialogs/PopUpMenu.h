// PopUpMenu, the in-game menu that slides out of the console when its "bmenu"
// button is clicked and slides back when a choice is made or the player clicks
// elsewhere. Its entries are clipped to the menu's area, so they show only as
// they slide in. The canvas binds two: one for the plain games and one for the
// challenges.
#pragma once

#include "lang/StartupGlobal.h"
#include "sprite/DialogSprite.h"

class PopUpMenu : public sprite::DialogSprite {
public:
    class PopUpMenuClass : public lang::Class {
    public:
        PopUpMenuClass() : lang::Class("PopUpMenu") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<PopUpMenuClass> classObject;

    // The slide step when the description gives none.
    static constexpr int DefaultStep = 8;

    PopUpMenu();
    ~PopUpMenu() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "PopUpMenu"; }
    // The sprite as a PopUpMenu, or null when it is none or null.
    static PopUpMenu* cast(sprite::SpriteBase* sprite);
    // Slides the menu one step toward its target, then the base's tick.
    bool tick(int frame, util::Rectangle* outBounds, util::Region* region) override;
    bool isIdle() override;
    // Its slide is its own motion, and every new target announces it.
    bool announcesMotion() override {
        return isExactly<PopUpMenu>() && childrenAnnounceMotion();
    }
    // Only the menu's background and its button count; nothing while hidden.
    bool contains(int x, int y) override;
    void childrenLoaded(sprite::DataLoader* nested) override;
    bool isOpen() override;
    int mousePressed(window::Event* event) override;
    bool mouseMoved(window::Event* event) override;

    // The menu slides closed; an open menu on show says so with its roll-up sound.
    void rollUp();
    // Whether the point (canvas coordinates) lies over the menu's button or one
    // of its entries while no loss has been booked; otherwise the result name is
    // emptied.
    bool isOverButtons(int x, int y);
    sprite::SpriteBase* getMenuButton() const { return m_menuButton; }
    sprite::SpriteBase* getBackground() const { return m_background; }

    int getStep() const { return m_step; }
    int getPosition() const { return m_position; }
    int getTarget() const { return m_target; }
    int getHome() const { return m_home; }

private:
    // The opened offset: home less the background's height.
    int openTarget();
    // Every child but the menu button moves by dy.
    void slideChildren(int dy);

    int m_step;
    int m_position;
    int m_target;
    int m_home;
    sprite::SpriteBase* m_menuButton;
    sprite::SpriteBase* m_background;
};
