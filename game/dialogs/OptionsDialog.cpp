// The options box: its bindings, the knob drag, the marks and the card-back choice.
#include "game/dialogs/OptionsDialog.h"

#include "game/dialogs/DialogParameters.h"
#include "lang/ObjectLock.h"
#include "sound/AudioClip.h"
#include "sprite/ButtonMixin.h"
#include "sprite/TextSprite.h"
#include "sprite/User.h"
#include "window/Event.h"
#include "window/Font.h"
#include "window/Frame.h"

#include <algorithm>
#include <cstring>

namespace {

// Keeps four choices in two stores: volume and full screen in the settings store, score sharing
// and card back in the profile store. childrenLoaded finds the controls and has to run before
// updateControls, which sets them from the stores. A press toggles a mark, picks a card back or
// grabs the knob; moves then shift the knob and the effects volume together, and the release
// stores the volume. The volume is the knob's distance from m_knobLeft. Controls and stores may be
// absent, so they are tested for null before use.
const lang::String VolumeValue("VOLUMEFX");
const lang::String FullScreenValue("FULLSCREEN");
const lang::String ScoreSharingValue("VOROREREDE");
const lang::String CardBackValue("Kartenruckseite");
// Serves as the volume when none is stored, as the upper bound for a stored one, and as the value
// kept on closing when there is no knob to read.
constexpr int FullVolume = 255;
// The selector frame stands this far left of and above the picture it marks.
constexpr int SelectorMargin = 5;

sprite::ButtonMixin* asButton(sprite::SpriteBase* sprite) {
    return sprite != nullptr ? dynamic_cast<sprite::ButtonMixin*>(sprite) : nullptr;
}

// Expects coordinates already converted with toLocal. A missing sprite contains no point, so
// callers need no null test of their own.
bool inside(sprite::SpriteBase* sprite, int px, int py) {
    return sprite != nullptr && sprite->contains(px, py);
}

} // namespace

lang::StartupGlobal<OptionsDialog::OptionsDialogClass> OptionsDialog::classObject;

lang::Object* OptionsDialog::OptionsDialogClass::newInstance() {
    return new OptionsDialog();
}

OptionsDialog::OptionsDialog()
    : sprite::DialogSprite(false), m_settingsStore(nullptr), m_profileStore(nullptr),
      m_knob(nullptr), m_closeButton(nullptr), m_fullScreenMark(nullptr),
      m_globalScoresMark(nullptr), m_sliderOverlay(nullptr),
      m_cardBackSelector(nullptr), m_cardBackButtons{}, m_knobLeft(0), m_knobY(0),
      m_testSound(nullptr), m_dragged(nullptr), m_grabOffset(0), m_dragMinimum(0), m_dragMaximum(0),
      m_frame(nullptr) {}

// Gives back the references taken through holdReference in setUserStores and setTestSound. The
// sprites and m_frame are plain pointers and are not released here.
OptionsDialog::~OptionsDialog() {
    lang::safeRelease(m_settingsStore);
    lang::safeRelease(m_profileStore);
    lang::safeRelease(m_testSound);
}

// The static_cast is reached only after isInstanceOf has matched the name; null and other kinds of
// sprite give null.
OptionsDialog* OptionsDialog::cast(sprite::SpriteBase* sprite) {
    return sprite != nullptr && sprite->isInstanceOf("OptionsDialog")
               ? static_cast<OptionsDialog*>(sprite)
               : nullptr;
}

bool OptionsDialog::isInstanceOf(const char* className) const {
    return std::strcmp(className, "OptionsDialog") == 0 || DialogSprite::isInstanceOf(className);
}

// Only swaps the stores. The controls go on showing the old values until updateControls runs.
void OptionsDialog::setUserStores(sprite::User* settings, sprite::User* profile) {
    lang::holdReference(m_settingsStore, settings);
    lang::holdReference(m_profileStore, profile);
}

void OptionsDialog::setTestSound(window::AudioClip* clip) {
    lang::holdReference(m_testSound, clip);
}

void OptionsDialog::childrenLoaded(sprite::DataLoader* nested) {
    DialogSprite::childrenLoaded(nested);
    m_knob = getSprite("butfxknob");
    m_closeButton = getSprite("bcloseoptions");
    m_fullScreenMark = getSprite("bFullScreen");
    m_globalScoresMark = getSprite("bGlobalScoresX");
    m_sliderOverlay = getSprite("sliderSound_colorOverlay");
    m_cardBackSelector = getSprite("cardbackselector");
    // Without the numbers the knob's own place in the description is volume 0.
    int knob[2] = {m_knob != nullptr ? m_knob->getX() : 0, m_knob != nullptr ? m_knob->getY() : 0};
    readDialogParameters(nested, "OptionsDialog", 2, knob);
    m_knobLeft = knob[0];
    m_knobY = knob[1];
    // Stays hidden until updateControls reads the choice from a profile store or the player
    // toggles it.
    if (m_globalScoresMark != nullptr)
        m_globalScoresMark->setVisible(false);
    if (m_cardBackSelector != nullptr)
        m_cardBackSelector->setVisible(true);
    sprite::SpriteBase* version = getSprite("version");
    if (version != nullptr && version->isInstanceOf("TextSprite")) {
        auto* text = static_cast<sprite::TextSprite*>(version);
        auto* font = new window::Font("Arial");
        text->setFont(font);
        // The dialog gives up its own reference once the text has been handed the font, and keeps
        // no pointer to it.
        font->release();
        text->setColors(ColorBase(25, 25, 0, 255), ColorBase(0, 0, 0, 255));
        text->setText(lang::String("v") + Version);
        text->setVisible(true);
    }
    // The names count from 0 (cardback0, cardback1 and so on), and the index in this array is also
    // the number stored as the chosen card back.
    for (int i = 0; i < CardBackCount; ++i)
        m_cardBackButtons[i] = getSprite(lang::String("cardback") + i);
    lastSeenVisible = 1;
}

bool OptionsDialog::isFullScreen() const {
    return m_frame != nullptr && m_frame->fullScreen;
}

void OptionsDialog::updateControls() {
    if (m_settingsStore != nullptr && m_knob != nullptr) {
        // A stored volume outside the slider's range would put the knob off the slider.
        int volume = std::clamp(m_settingsStore->getInt(VolumeValue, FullVolume), 0, FullVolume);
        // One step of volume is one unit of x: with m_knobLeft at 120 a stored 200 puts the knob
        // at 320, while a stored 300 is clamped to 255 and puts it at 375.
        m_knob->setLocation(m_knobLeft + volume, m_knobY);
    }
    if (m_profileStore != nullptr && m_globalScoresMark != nullptr)
        m_globalScoresMark->setVisible(m_profileStore->getInt(ScoreSharingValue, 1) != 0);
    // Has to follow the knob's move, because the clip is worked out from where the knob stands
    // now.
    clipOverlayToKnob();
    int chosen = m_profileStore != nullptr ? m_profileStore->getInt(CardBackValue, 1) : 1;
    // A stored number outside 0 to CardBackCount - 1 matches no i, so the selector stays where it
    // was.
    for (int i = 0; i < CardBackCount; ++i)
        if (i == chosen)
            selectCardBack(i);
    if (m_frame != nullptr && m_fullScreenMark != nullptr)
        m_fullScreenMark->setVisible(isFullScreen());
}

// Shows the overlay only from its left edge to the middle of the knob. With the overlay at x 100
// and a knob 20 wide at x 150, the middle is 160 and 60 units show. A knob left of the overlay
// gives width 0, not a negative one.
void OptionsDialog::clipOverlayToKnob() {
    if (m_sliderOverlay == nullptr || m_knob == nullptr)
        return;
    int left = m_sliderOverlay->getX();
    int knobCentre = m_knob->getX() + m_knob->getWidth() / 2;
    util::Rectangle area(left, m_sliderOverlay->getY(), std::max(0, knobCentre - left),
                         m_sliderOverlay->getHeight());
    m_sliderOverlay->setClip(&area);
}

// The pictures are numbered from 1 but i from 0, so i = 2 looks up cardbacks3. This only moves the
// frame; storing the choice is left to mousePressed.
void OptionsDialog::selectCardBack(int i) {
    sprite::SpriteBase* picture = getSprite(lang::String("cardbacks") + (i + 1));
    if (picture != nullptr && m_cardBackSelector != nullptr)
        m_cardBackSelector->setLocation(picture->getX() - SelectorMargin,
                                        picture->getY() - SelectorMargin);
}

// While the mark disagrees with the window's mode the box does not count as idle, so that a tick
// can bring the mark into line.
bool OptionsDialog::isIdle() {
    if (visible && m_frame != nullptr && m_fullScreenMark != nullptr &&
        m_fullScreenMark->isVisible() != isFullScreen())
        return false;
    return DialogSprite::isIdle();
}

bool OptionsDialog::tick(int frame, util::Rectangle* outBounds, util::Region* region) {
    if (visible && m_frame != nullptr && m_fullScreenMark != nullptr)
        m_fullScreenMark->setVisible(isFullScreen());
    return DialogSprite::tick(frame, outBounds, region);
}

// The new choice is the opposite of what the mark shows, not of the window's mode. It is stored
// and shown before the window is asked to switch, which is why the window's mode is looked at
// again at the end.
void OptionsDialog::toggleFullScreen() {
    if (m_fullScreenMark == nullptr)
        return;
    bool on = !m_fullScreenMark->isVisible();
    if (m_settingsStore != nullptr)
        m_settingsStore->setInt(FullScreenValue, on ? 1 : 0);
    m_fullScreenMark->setVisible(on);
    if (m_frame != nullptr && m_frame->fullScreen != on)
        m_frame->setFullScreen(on, false);
    // A display that cannot show full screen leaves the window as it was: so does the choice,
    // and the next start is windowed too.
    if (on && m_frame != nullptr && !m_frame->fullScreen) {
        if (m_settingsStore != nullptr)
            m_settingsStore->setInt(FullScreenValue, 0);
        m_fullScreenMark->setVisible(false);
    }
}

// The mark flips even without a profile store; the choice is then shown but kept nowhere.
void OptionsDialog::toggleScoreSharing() {
    if (m_globalScoresMark == nullptr)
        return;
    bool on = !m_globalScoresMark->isVisible();
    if (m_profileStore != nullptr)
        m_profileStore->setInt(ScoreSharingValue, on ? 1 : 0);
    m_globalScoresMark->setVisible(on);
}

int OptionsDialog::mousePressed(window::Event* event) {
    if (!visible)
        return NOT_HANDLED;
    // Cleared first, so that a name left from an earlier press cannot match the comparisons below.
    resultName = "";
    int answer = DialogSprite::mousePressed(event);
    int px = event->x, py = event->y;
    // Converts copies, after the base class has had the event with its own coordinates.
    toLocal(&px, &py);
    if (resultName.equalsIgnoreCase("bcloseoptions")) {
        // The volume is read back from the knob's place, the reverse of updateControls: a knob at
        // 320 with m_knobLeft at 120 gives 200.
        int volume = m_knob != nullptr ? m_knob->getX() - m_knobLeft : FullVolume;
        if (m_settingsStore != nullptr)
            m_settingsStore->setInt(VolumeValue, volume);
        window::AudioClip::setEffectsVolume(volume);
        resultName = "boptionsclose";
        return RESULT;
    }
    if (inside(m_fullScreenMark, px, py) || resultName.equals("fullscreenhotspot")) {
        toggleFullScreen();
        return RESULT;
    }
    // Unlike the full-screen branch this one does not return: the knob and card-back tests still
    // run, and the base class's answer is passed on unless the knob is hit.
    if (inside(m_globalScoresMark, px, py) || resultName.equals("globalhshotspot"))
        toggleScoreSharing();
    if (m_knob != nullptr && m_knob->isVisible() && m_knob->contains(px, py)) {
        dragging = 0;
        m_dragged = m_knob;
        // Remembers where on the knob the press landed, so that it does not jump to the pointer: a
        // press at 207 on a knob at 200 gives 7, and a move to 230 then puts the knob at 223.
        m_grabOffset = px - m_knob->getX();
        m_dragMinimum = m_knobLeft;
        m_dragMaximum = m_knobLeft + VolumeRange;
        if (m_testSound != nullptr)
            m_testSound->loop();
        return RESULT;
    }
    // A hit is stored at once but does not change the answer, which stays the one the base class
    // gave.
    for (int i = 0; i < CardBackCount; ++i) {
        sprite::ButtonMixin* button = asButton(m_cardBackButtons[i]);
        if (button != nullptr && button->hitTest(px, py)) {
            selectCardBack(i);
            if (m_profileStore != nullptr)
                m_profileStore->setInt(CardBackValue, i);
        }
    }
    return answer;
}

// Where the dragged sprite's left edge belongs for this event. The grab offset comes off before
// the clamp, so the limits apply to the sprite and not to the pointer. The const_cast is there
// because toLocal is called on a const object.
int OptionsDialog::dragX(window::Event* event) const {
    int px = event->x, py = event->y;
    const_cast<OptionsDialog*>(this)->toLocal(&px, &py);
    return std::clamp(px - m_grabOffset, m_dragMinimum, m_dragMaximum);
}

bool OptionsDialog::mouseMoved(window::Event* event) {
    if (!visible)
        return false;
    // During a drag the base class is not told of the move, and the event counts as handled
    // wherever the pointer is.
    if (m_dragged != nullptr) {
        int x = dragX(event);
        m_dragged->setLocation(x, m_dragged->getY());
        if (m_dragged == m_knob) {
            window::AudioClip::setEffectsVolume(x - m_dragMinimum);
            if (m_testSound != nullptr && !m_testSound->isPlaying())
                m_testSound->play();
            clipOverlayToKnob();
        }
        return true;
    }
    int px = event->x, py = event->y;
    toLocal(&px, &py);
    bool overActive =
        inside(m_fullScreenMark, px, py) || inside(m_knob, px, py) || inside(m_closeButton, px, py);
    if (!overActive) {
        // The list stays locked while it is walked by index; the guard ends with this block,
        // before the base class gets the move.
        ObjectLock guard(&children, true);
        for (int i = 0; i < children.size() && !overActive; ++i) {
            auto* child = static_cast<sprite::SpriteBase*>(children.elementAtUnchecked(i));
            if (child == m_fullScreenMark || child == m_knob || child == m_closeButton)
                continue;
            overActive = child->isVisible() && child->isInteractive() && child->contains(px, py);
        }
    }
    // Called even when overActive is already true, so the base class gets every move made outside
    // a drag.
    bool baseOver = DialogSprite::mouseMoved(event);
    return baseOver || overActive;
}

// Does not ask whether the box is visible, so a drag still ends, with its sound stopped and its
// volume stored, if the box was hidden meanwhile.
int OptionsDialog::mouseReleased(window::Event* event) {
    if (m_dragged != nullptr) {
        int x = dragX(event);
        if (m_dragged == m_knob) {
            m_knob->setLocation(x, m_knobY);
            window::AudioClip::setEffectsVolume(x - m_dragMinimum);
            // The player has heard the new volume: it is kept however the box is left, as
            // the other choices of the box are kept as soon as they are made.
            if (m_settingsStore != nullptr)
                m_settingsStore->setInt(VolumeValue, x - m_dragMinimum);
            if (m_testSound != nullptr)
                m_testSound->stop();
            clipOverlayToKnob();
        }
        // Ends the drag; until this is null, mouseMoved goes on moving the sprite.
        m_dragged = nullptr;
    }
    return DialogSprite::mouseReleased(event);
}
