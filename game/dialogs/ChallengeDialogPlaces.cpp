// ChallengeDialog: the places of a game with their marks, their flight apart and back, the
// instructions box, the achievement count, the beat-the-clock seconds and the marquee's reset.
#include "game/dialogs/ChallengeDialog.h"

#include "game/dialogs/MarqueeLightsDialog.h"
#include "game/shell/ChallengeLadder.h"
#include "game/shell/FennimoorCanvas.h"
#include "lang/ObjectLock.h"
#include "lang/loadText.h"
#include "sprite/AnimateSprite.h"
#include "sprite/ButtonSprite.h"
#include "sprite/NewFontSprite.h"
#include "sprite/User.h"

namespace {

// The canvas state in which the game just played was won.
constexpr int StateWon = 2;

// Null is accepted because a place may lack any of its four sprites, and getSprite's result is
// handed in unchecked.
void setVisibleIf(sprite::SpriteBase* sprite, bool on) {
    if (sprite != nullptr)
        sprite->setVisible(on);
}

// Normal unless selected: a selected button keeps its state.
void enable(sprite::SpriteBase* sprite) {
    if (sprite != nullptr && sprite->isInstanceOf("ButtonSprite"))
        static_cast<sprite::ButtonSprite*>(sprite)->setEnabled(true);
}

// Sets the state directly, so a selected button is disabled too. The button has to go through
// enable() again before it can take the pointer.
void disable(sprite::ButtonSprite* button) {
    if (button != nullptr) {
        button->setVisible(false);
        button->setState(sprite::ButtonMixin::DISABLED);
    }
}

// The frame of a rule picture doubles as data: ruleTypeOfPlace reads the place's rule type back
// from it.
void setFrameIf(sprite::AnimateSprite* picture, int frame) {
    if (picture != nullptr)
        picture->setFrame(frame);
}

} // namespace

// The order is a contract: the index k here is also the middle index of m_spriteHomes, and
// animateGameLogos treats k below 2 as buttons to enable. Entries may be null.
void ChallengeDialog::placeSprites(int place, sprite::SpriteBase* out[4]) const {
    out[0] = m_challenges[place];
    out[1] = m_challengesCompleted[place];
    out[2] = m_challengeNames[place];
    out[3] = m_challengeNamesCompleted[place];
}

// Nothing is cached: each call reads the wins and the longest streak from the profile store, and
// the ladder decides from the two whether the challenge is achieved. Without a store nothing
// counts as achieved.
bool ChallengeDialog::achieved(int id) {
    if (m_profileStore == nullptr)
        return false;
    // A value the profile does not hold yet reads as 0.
    const int won = m_profileStore->getInt(ChallengeLadder::wonValueName(id), 0);
    const int longest = m_profileStore->getInt(ChallengeLadder::longestStreakValueName(id), 0);
    return ChallengeLadder::isChallengeAchieved(id, won, longest);
}

// Lays the places out in two passes: all eight are hidden first, then those the game's record
// names are shown again, with mark and achieved picture only where achieved() says so.
void ChallengeDialog::showChallengeProgress(int game) {
    ObjectLock guard(this, true);
    // Back from a game the pointer rests on no place yet: the last hover's texts must not linger.
    clearHover();
    // For an index outside 0 to 9 only the hover is cleared; the places and m_placesGame are left
    // as they were.
    if (game < 0 || game >= Games)
        return;
    m_placesGame = game;
    // A game may fill fewer than eight places, so every place is emptied first; otherwise
    // challenges of the game shown before would remain.
    for (int i = 0; i < Places; ++i) {
        disable(m_challenges[i]);
        disable(m_challengesCompleted[i]);
        setVisibleIf(m_challengeNames[i], false);
        setVisibleIf(m_challengeNamesCompleted[i], false);
        hideSparkle(i);
    }
    FennimoorCanvas* canvas = getCanvas();
    // The count comes from the description's data, so the loop is also bounded by Places to stay
    // inside the arrays.
    const int count = m_gameRecords[game][RecordPlaceCount];
    for (int i = 0; i < count && i < Places; ++i) {
        // An id of -1 is an empty place, which stays hidden from the pass above; later places are
        // still looked at.
        const int id = m_challengeIds[game][i];
        if (id == -1)
            continue;
        // Rule types start at slot 2, so place 3 reads slot 5 and place 7 reads slot 9, the last
        // one before the clock seconds in slot 10.
        const int rule = m_gameRecords[game][RecordFirstRule + i];
        sprite::ButtonSprite* button = m_challenges[i];
        sprite::ButtonSprite* mark = m_challengesCompleted[i];
        sprite::AnimateSprite* picture = m_challengeNamesCompleted[i];
        settleAtHome(i);
        setVisibleIf(button, true);
        enable(button);
        setFrameIf(m_challengeNames[i], rule);
        setFrameIf(picture, rule);
        setVisibleIf(m_challengeNames[i], true);
        setVisibleIf(picture, false);
        if (!achieved(id))
            continue;
        if (mark != nullptr)
            add(mark);
        if (picture != nullptr)
            add(picture);
        enable(mark);
        setVisibleIf(mark, true);
        setVisibleIf(picture, true);
        // A challenge achieved by the game just won gets its mark with the fade and sparkle.
        if (picture != nullptr && picture->isVisible() && !picture->isAnimating() &&
            canvas != nullptr && canvas->getState() == StateWon && canvas->getCurrentId() == id) {
            // Mark and picture are hidden again until the notification arrives. It carries the
            // place in its name, so place 3 sends "DisplayWinBling_3" to this dialog after a delay
            // of 30.
            setVisibleIf(mark, false);
            picture->setVisible(false);
            canvas->notifyIn(BlingDelay, lang::String("DisplayWinBling_") + i, 0, nullptr, this);
        }
    }
}

// Works on each of the four sprites separately, so one may be brought home while another is left
// alone.
void ChallengeDialog::settleAtHome(int place) {
    sprite::SpriteBase* sprites[4];
    placeSprites(place, sprites);
    for (int k = 0; k < 4; ++k) {
        sprite::SpriteBase* s = sprites[k];
        // The top byte of the target colour is its alpha. Only a sprite that has finished fading
        // to 0 is reset; one still moving, or meant to be visible, is skipped.
        if (s == nullptr || s->isAnimating() || (s->getTargetColor().value >> 24) != 0)
            continue;
        s->setLocation(m_spriteHomes[place][k][0], m_spriteHomes[place][k][1]);
        s->setAlpha(FullAlpha);
    }
}

void ChallengeDialog::showInstructionsBox() {
    animateGameLogos(false);
    setVisibleIf(getSprite("infoBox_instructions"), true);
    setVisibleIf(getSprite("logos_gamenames"), false);
}

// Both directions start from m_spriteHomes rather than from current positions, so repeated calls
// do not add up.
void ChallengeDialog::animateGameLogos(bool contract) {
    ObjectLock guard(this, true);
    // Targets of an earlier flight are committed before new ones are set, and before the first
    // button's position is compared with home below.
    for (int i = 0; i < Places; ++i) {
        sprite::SpriteBase* sprites[4];
        placeSprites(i, sprites);
        for (sprite::SpriteBase* s : sprites)
            if (s != nullptr)
                s->commitTargets();
    }
    if (FennimoorCanvas* canvas = getCanvas())
        canvas->notifyIn(1, contract ? "Sound: contract" : "Sound: expand", 0, nullptr, nullptr);
    if (contract) {
        // The first button stands for all places: if it is already at home, or missing, the
        // sprites only fade in and no move is started.
        const bool moved = m_challenges[0] != nullptr && (m_challenges[0]->getX() != m_homeX ||
                                                          m_challenges[0]->getY() != m_homeY);
        for (int i = 0; i < Places; ++i) {
            sprite::SpriteBase* sprites[4];
            placeSprites(i, sprites);
            for (int k = 0; k < 4; ++k) {
                sprite::SpriteBase* s = sprites[k];
                if (s == nullptr)
                    continue;
                s->setVisible(true);
                if (k < 2)
                    enable(s);
                if (moved)
                    s->moveTo(m_spriteHomes[i][k][0], m_spriteHomes[i][k][1], MoveFrames);
                // The fade takes 7 frames and the move 6, so full opacity comes just after
                // arrival.
                s->fadeTo(FullAlpha, FadeInFrames, 0);
            }
        }
        return;
    }
    setVisibleIf(getSprite("highlightgamelogo_challenge"), false);
    setVisibleIf(getSprite("logos_gamenames"), false);
    for (int i = 0; i < Places; ++i) {
        sprite::SpriteBase* sprites[4];
        placeSprites(i, sprites);
        for (int k = 0; k < 4; ++k) {
            sprite::SpriteBase* s = sprites[k];
            if (s == nullptr)
                continue;
            // Flown apart from where the place belongs, however often it is asked: a second
            // flight apart does not carry the place further off than the flight back returns.
            s->moveTo(m_spriteHomes[i][k][0] + FlyOffsets[i][0],
                      m_spriteHomes[i][k][1] + FlyOffsets[i][1], MoveFrames);
            // Gone at the end: a place nobody sees takes no pointer.
            s->fadeTo(0, FadeOutFrames, sprite::SpriteBase::HIDE_AT_ZERO);
        }
        // The sparkle is not among the four sprites of placeSprites, so it has to be taken away
        // separately.
        hideSparkle(i);
    }
}

// The caller should give seconds a value first: it is also left alone when the base game lies
// outside 0 to 9.
void ChallengeDialog::getBeatClockTime(int& seconds, int id) {
    if (!ChallengeLadder::isBeatTheClockChallenge(id))
        return;
    const int game = ChallengeLadder::baseGameOf(id);
    if (game >= 0 && game < Games)
        seconds = m_gameRecords[game][RecordClockSeconds];
}

void ChallengeDialog::resetMarqueeLights() {
    if (m_marqueeLights != nullptr)
        m_marqueeLights->reset();
}

// Recounts from the store on each call, so it has to be called again after an achievement for the
// line to change. Without a store the old text stays.
void ChallengeDialog::updateChallengeStats() {
    if (m_profileStore == nullptr)
        return;
    int count = 0;
    // Both ends of the id range are included.
    for (int id = ChallengeLadder::FIRST_CHALLENGE; id <= ChallengeLadder::LAST_CHALLENGE; ++id)
        if (achieved(id))
            ++count;
    sprite::SpriteBase* stats = getSprite("challengestats");
    if (stats == nullptr || !stats->isInstanceOf("NewFontSprite"))
        return;
    // Counted against every challenge the ladder has, so that all of them can be achieved.
    lang::String text = loadText("IDS_CHALLENGES_ACHIEVED");
    text.append(count);
    text.append(loadText("IDS_CHALLENGES_OF"));
    text.append(challengeTotal());
    static_cast<sprite::NewFontSprite*>(stats)->setText(text);
}
