// WinnerDialog, the win screen: it owns the pieces of the win presentation and
// offers one operation per step of the canvas's win sequence (contents hidden,
// the challenge medal with its pop and shimmer, the two title fan-outs, the
// background, the two results lines, the buttons), and rains spinning card
// suits while it is up. Animation ends come back through receive and go on to
// the canvas as the sequence's next step.
#pragma once

#include "lang/StartupGlobal.h"
#include "sprite/DialogSprite.h"
#include "util/Random.h"

namespace sprite {
class AnimateSprite;
class User;
} // namespace sprite

class WinnerDialog : public sprite::DialogSprite {
public:
    class WinnerDialogClass : public lang::Class {
    public:
        WinnerDialogClass() : lang::Class("WinnerDialog") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<WinnerDialogClass> classObject;

    // Suits of each size that can fall at once.
    static constexpr int SuitCount = 40;
    enum SuitSize { SMALL = 0, MEDIUM = 1, LARGE = 2, SIZE_COUNT = 3 };
    // A suit at or below this y has left the screen and may fall again.
    static constexpr int ScreenBottom = 600;
    static constexpr int SuitRestY = 650;

    WinnerDialog();
    // Releases the suit copies and the profile store.
    ~WinnerDialog() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "WinnerDialog"; }
    // The sprite as a WinnerDialog, or null when it is none or null.
    static WinnerDialog* cast(sprite::SpriteBase* sprite);
    // The suit rain, then the base's tick.
    bool tick(int frame, util::Rectangle* outBounds, util::Region* region) override;
    bool isIdle() override;
    // It works only while shown, and only setVisible, which announces it, shows it; hidden, its
    // tick is the dialog's.
    bool announcesMotion() override {
        return isExactly<WinnerDialog>() && childrenAnnounceMotion();
    }
    void childrenLoaded(sprite::DataLoader* nested) override;
    // Animation ends of the presentation: the pop starts the shimmer, every other
    // name goes to the canvas as the next step.
    bool receive(window::Event* event) override;

    void setProfileStore(sprite::User* store);
    void hideContents(bool withMedal);
    // Where the title sprites stand on the canvas; false with (0, 0) when one is
    // missing.
    bool getYouTitlePosition(int& x, int& y);
    bool getWinTitlePosition(int& x, int& y);
    void fadeInBackground(bool immediate);
    void showChallengePop(bool show, bool immediate);
    void fanOutYouCards(bool immediate);
    void fanOutWinCards(bool immediate);
    void startSuitRain() { m_suitRain = true; }
    bool isSuitRaining() const { return m_suitRain; }
    void showWinStreakLine(int streak, const lang::String& doneEvent);
    void showWinLossLine(const lang::String& doneEvent);
    void showButtons();
    // While a question is asked over the win (the score-sharing consent), the box's panel,
    // medal, titles, lines and buttons stand aside, so that no piece of the box sticks out
    // behind the question; the rain goes on. Coming back shows what stood aside.
    void setContentsAside(bool aside);
    bool areContentsAside() const { return m_asideMask != 0; }

    // The suit copies of a size (tests watch them fall).
    sprite::AnimateSprite* getSuit(int size, int i) const { return m_suits[size][i]; }
    util::Random& getRandom() { return m_random; }

private:
    void fanOut(sprite::SpriteBase* title, const char* completeEvent, bool immediate);
    bool titlePosition(sprite::SpriteBase* title, int& x, int& y);
    void stepSuitRain(int frame);
    void dropSuit(int size, int frame);
    // A suit that has fallen below the screen stops spinning in the steps (it is held), so that
    // it is left out of them: where its spin would stand is caught up when it falls again.
    void restFallenSuits(int frame);
    // The end listener of an animation: this dialog, hearing name.
    void listenTo(sprite::SpriteBase* sprite, const char* name);
    // The pieces of the box itself, in a fixed order (null where the description has none).
    static constexpr int PanelPartCount = 12;
    void panelParts(sprite::SpriteBase* (&parts)[PanelPartCount]) const;
    static bool isMedalPart(int i);

    util::Random m_random;
    sprite::User* m_profileStore;
    bool m_suitRain;
    sprite::SpriteBase* m_background;
    sprite::SpriteBase* m_medal;
    sprite::AnimateSprite* m_shimmer;
    sprite::AnimateSprite* m_pop;
    sprite::AnimateSprite* m_youTitle;
    sprite::AnimateSprite* m_winTitle;
    sprite::SpriteBase* m_streakLine;
    sprite::SpriteBase* m_winLossLine;
    sprite::SpriteBase* m_newDealButton;
    sprite::SpriteBase* m_mainMenuButton;
    sprite::SpriteBase* m_challengeMenuButton;
    sprite::SpriteBase* m_nextInRunButton;
    sprite::AnimateSprite* m_suits[SIZE_COUNT][SuitCount];
    // The frame on which each resting suit last spun.
    int m_suitRestFrame[SIZE_COUNT][SuitCount];
    sprite::SpriteBase* m_gameNames;
    // Bit i: panel part i was shown when the contents stood aside.
    unsigned m_asideMask;
};
