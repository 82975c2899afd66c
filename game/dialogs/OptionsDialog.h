// OptionsDialog, the options box over the menus and the card table: the effects-volume slider with
// its draggable knob and looping test sound, the four card backs, the full-screen switch and the
// opt-in to the global high-score service, and the program's version. Program-wide values go to
// the settings store, the card back and the opt-in to the profile's store.
#pragma once

#include "lang/StartupGlobal.h"
#include "sprite/DialogSprite.h"

namespace sprite {
class ImageSprite;
class User;
} // namespace sprite

namespace window {
class AudioClip;
class Frame;
} // namespace window

class OptionsDialog : public sprite::DialogSprite {
public:
    class OptionsDialogClass : public lang::Class {
    public:
        OptionsDialogClass() : lang::Class("OptionsDialog") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<OptionsDialogClass> classObject;

    static constexpr int CardBackCount = 4;
    // The knob travels this many pixels from volume 0 to full volume.
    static constexpr int VolumeRange = 255;
    static constexpr const char* Version = "1.00.94";

    OptionsDialog();
    // Releases both stores and the test sound.
    ~OptionsDialog() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "OptionsDialog"; }
    // The sprite as a OptionsDialog, or null when it is none or null.
    static OptionsDialog* cast(sprite::SpriteBase* sprite);
    bool tick(int frame, util::Rectangle* outBounds, util::Region* region) override;
    bool isIdle() override;
    // Only while hidden: shown, it follows the window's full screen, which changes without a
    // word to it (a key, the window manager); it is shown only through setVisible.
    bool announcesMotion() override {
        return isExactly<OptionsDialog>() && !visible && childrenAnnounceMotion();
    }
    void childrenLoaded(sprite::DataLoader* nested) override;
    int mousePressed(window::Event* event) override;
    int mouseReleased(window::Event* event) override;
    bool mouseMoved(window::Event* event) override;

    // Keeps both stores (either may be null), releasing the previous ones.
    void setUserStores(sprite::User* settings, sprite::User* profile);
    void setFrame(window::Frame* frame) { m_frame = frame; }
    // Keeps the clip the knob plays while it is dragged.
    void setTestSound(window::AudioClip* clip);
    // The controls as the stores and the window stand: knob, sharing mark, slider overlay,
    // card-back selector, full-screen mark. The sharing mark shows the stored choice in every
    // mode: a mark that said "not shared" while results are sent would mislead the player.
    void updateControls();

    int getKnobLeft() const { return m_knobLeft; }
    int getKnobY() const { return m_knobY; }
    bool isDraggingKnob() const { return m_dragged != nullptr; }

private:
    // The local x of the pointer while dragging, clamped to the drag range.
    int dragX(window::Event* event) const;
    // The coloured part of the slider ends under the knob's centre.
    void clipOverlayToKnob();
    // The selector frame around the picture of back i.
    void selectCardBack(int i);
    void toggleFullScreen();
    void toggleScoreSharing();
    bool isFullScreen() const;

    sprite::User* m_settingsStore;
    sprite::User* m_profileStore;
    sprite::SpriteBase* m_knob;
    sprite::SpriteBase* m_closeButton;
    sprite::SpriteBase* m_fullScreenMark;
    sprite::SpriteBase* m_globalScoresMark;
    sprite::SpriteBase* m_sliderOverlay;
    sprite::SpriteBase* m_cardBackSelector;
    sprite::SpriteBase* m_cardBackButtons[CardBackCount];
    int m_knobLeft;
    int m_knobY;
    window::AudioClip* m_testSound;
    sprite::SpriteBase* m_dragged;
    int m_grabOffset;
    int m_dragMinimum;
    int m_dragMaximum;
    window::Frame* m_frame;
};
