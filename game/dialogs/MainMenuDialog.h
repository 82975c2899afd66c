// MainMenuDialog, the game chooser: one button per game, the challenge menu, options, exit and
// web-link buttons, the player's name with the welcome line, a spinning logo, two rows of window
// lights and the marquee lights. Hovering a game makes it the canvas's current game (statistics
// and a preview of its layout); pressing it starts the marquee's show, after which the canvas
// starts the game.
#pragma once

#include "lang/Class.h"
#include "lang/StartupGlobal.h"
#include "lang/String.h"
#include "sprite/DialogSprite.h"
#include "util/Random.h"

class MarqueeLightsDialog;
namespace sprite {
class AnimateSprite;
class User;
} // namespace sprite

class MainMenuDialog : public sprite::DialogSprite {
public:
    class MainMenuDialogClass : public lang::Class {
    public:
        MainMenuDialogClass() : lang::Class("MainMenuDialog") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<MainMenuDialogClass> classObject;

    static constexpr int GameCount = 10;
    static constexpr int LightsPerRow = 15;
    // The window-light and marquee pattern of the challenge button.
    static constexpr int ChallengePattern = 10;
    // Hovered ticks per window-light step.
    static constexpr int LightTicks = 5;
    // The ten game buttons, in game-identifier order.
    static const char* const GameButtonNames[GameCount];
    // The captions of the canvas's statistics numbers: won, lost, win percentage, longest streak.
    static constexpr int StatisticsCount = 4;
    static const char* const StatisticsLabelNames[StatisticsCount];

    MainMenuDialog();
    ~MainMenuDialog() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "MainMenuDialog"; }
    // The sprite as a MainMenuDialog, or null when it is none or null.
    static MainMenuDialog* cast(sprite::SpriteBase* sprite);

    void childrenLoaded(sprite::DataLoader* nested) override;
    // The logo's wobble after a spin.
    void onNotify(lang::Object* argument, lang::String* name) override;
    // A named notification (the logo's finish event) goes to onNotify with its text.
    bool receive(window::Event* event) override;
    bool tick(int frame, util::Rectangle* outBounds, util::Region* region) override;
    bool isIdle() override;
    // It works only while shown, and only setVisible, which announces it, shows it; hidden, its
    // tick is the dialog's.
    bool announcesMotion() override {
        return isExactly<MainMenuDialog>() && childrenAnnounceMotion();
    }
    // Shown and not hovered, it waits for the shimmer's next chance (drawn ahead, one draw a
    // frame as the tick draws them).
    int idleFrames() override;
    void skipIdleFrames(int count) override;
    int mousePressed(window::Event* event) override;
    bool mouseMoved(window::Event* event) override;

    // Nothing calls these.
    virtual bool hookA();
    virtual bool hookB();
    virtual lang::Object* hookC();

    // ---- What the canvas calls ----
    // Keeps both stores; the link shows only while "SHOWLINK" (default 1) is 1.
    void setUserStores(sprite::User* settingsStore, sprite::User* profiles);
    void showWelcome(const lang::String& displayName);
    void hideWelcome();
    void setButtonsEnabled(bool on);
    // Buttons enabled, the marquee idle and dark.
    void resetMenu();
    // Every button is disabled (a choice is under way).
    bool isMenuBusy();

    void updateLogoSpin(bool hovered);
    // Hides the thirty window lights.
    void allWindowLightsOff();
    // One step of window-light pattern (0 to 10).
    void windowLightStep(int pattern);

    MarqueeLightsDialog* getMarquee() const { return marquee; }
    int getHoveredGame() const { return hoveredGame; }
    bool isHovering() const { return hovering; }
    bool isLinkShown() const { return linkShown; }
    int getLightStep() const { return lightStep; }
    // Window light i (0 to 14) of row 1 or 2, or null.
    sprite::SpriteBase* getWindowLight(int rowNumber, int i) const;

private:
    // Shows the info box of the challenge button: the saved challenge's title, if any.
    void showChallengeInfo();
    void hideChallengeInfo();
    // Posts a named notification to the canvas.
    void post(const lang::String& name, int delay);
    // Window-light primitives: outside 0 to 14 nothing happens; skipMiddle keeps row one's
    // lights 7 and 8 (indices 6 and 7) dark.
    void setLight(int rowNumber, int i, bool on, bool skipMiddle = false);
    void setRow(int rowNumber, bool on, bool skipMiddle = false);
    // Row 1 lights from..to on, the others off; the same for row 2.
    void lightRanges(int fromA, int toA, int fromB, int toB);
    // The step of pattern starts again when it lies outside that pattern's cycle.
    int lightStepFor(int pattern);
    sprite::AnimateSprite* logo();
    // Each caption shows exactly while the canvas shows its number.
    void followStatistics();
    bool statisticsFollowed();
    // This frame's one-in-a-hundred chance of a shimmer, from the draws made ahead first.
    bool takeShimmerChance();

    sprite::User* settings;
    sprite::User* profileStore;
    util::Random random;
    int shimmerMissesAhead = 0;   // frames whose draw, made ahead, gave no shimmer
    bool shimmerHitAhead = false; // the frame after those drew a shimmer
    sprite::SpriteBase* gameButtons[GameCount];
    sprite::SpriteBase* exitButton;
    sprite::SpriteBase* linkButton;
    bool linkShown;
    sprite::SpriteBase* profileName;
    sprite::SpriteBase* profileWelcome;
    int hoveredGame;
    sprite::AnimateSprite* shimmer;
    sprite::SpriteBase* lightsA[LightsPerRow];
    sprite::SpriteBase* lightsB[LightsPerRow];
    sprite::SpriteBase* statisticsLabels[StatisticsCount];
    int lightStep;
    int hoverTicks;
    bool hovering;
    bool rolloverPlaying;
    MarqueeLightsDialog* marquee;
    bool loaded;
};
