// ChallengeDialog, the challenge menu: ten game logos; a logo pressed flies the places of that
// game's challenges in (up to eight), each with its rule picture and, once achieved, its mark;
// the pointer over a place shows its statistics and the rule's description; a place pressed
// asks the canvas to start that challenge. The menu also counts the profile's achievements,
// plays the fade and sparkle of a challenge just achieved, and knows the seconds of each game's
// beat-the-clock challenge.
#pragma once

#include "lang/Class.h"
#include "lang/StartupGlobal.h"
#include "lang/String.h"
#include "sprite/DialogSprite.h"

namespace sprite {
class AnimateSprite;
class ButtonSprite;
class NewFontSprite;
class User;
} // namespace sprite

class MarqueeLightsDialog;

class ChallengeDialog : public sprite::DialogSprite {
public:
    // Creates the dialog by name ("ChallengeDialog").
    class ChallengeDialogClass : public lang::Class {
    public:
        ChallengeDialogClass() : lang::Class("ChallengeDialog") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<ChallengeDialogClass> classObject;

    static constexpr int Games = 10;
    static constexpr int Places = 8;
    static constexpr int RecordLength = 23;
    // The description's numbers: 80 ids, then ten records.
    static constexpr int NumberCount = Games * Places + Games * RecordLength;
    // Record slots.
    static constexpr int RecordPlaceCount = 1;
    static constexpr int RecordFirstRule = 2;
    static constexpr int RecordClockSeconds = 10;
    // Fly-in and fly-out timing, in frames.
    static constexpr int MoveFrames = 6;
    static constexpr int FadeInFrames = 7;
    static constexpr int FadeOutFrames = 8;
    // Full opacity on the sprites' alpha scale.
    static constexpr int FullAlpha = 128;
    static constexpr int FlyInDelay = 10;
    static constexpr int BlingDelay = 30;
    static constexpr int BlingFadeFrames = 14;
    // Where the statistics lines are centred.
    static constexpr int StatisticsCentreX = 400;
    static constexpr int DescriptionWrapWidth = 200;
    // Index of the sparkle's sound in the canvas's sound table.
    static constexpr int SparkleSound = 26;

    // The logo buttons, games 0 to 9 in order.
    static const char* const LogoButtons[Games];
    // How far each place's four sprites fly apart.
    static const int FlyOffsets[Places][2];

    ChallengeDialog();
    // Releases the store and the bound children.
    ~ChallengeDialog() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "ChallengeDialog"; }
    // "FlyIn", "DisplayWinBling_" + i, "DisplaySparkles_" + i, "HideSparkles_" + i.
    void onNotify(lang::Object* argument, lang::String* notifyName) override;
    bool tick(int frame, util::Rectangle* outBounds, util::Region* region) override;
    // Only while hidden, when its tick is the dialog's (the resting places forgotten once):
    // shown, it follows the pointer over its places every frame. Only setVisible shows it.
    bool announcesMotion() override {
        return !visible && isExactly<ChallengeDialog>() && childrenAnnounceMotion();
    }
    void childrenLoaded(sprite::DataLoader* nested) override;
    int mousePressed(window::Event* event) override;
    bool mouseMoved(window::Event* event) override;
    // A place's faded-in mark tells of its end with a notification name as argument.
    bool receive(window::Event* event) override;

    void setProfileStore(sprite::User* store);
    int getSelectedChallenge() const { return m_selectedGame; }
    // Shows the places of a game with their marks (-1: nothing).
    void showChallengeProgress(int game);
    void showInstructionsBox();
    // true flies the places in, false apart.
    void animateGameLogos(bool contract);
    // Stores the game's beat-the-clock seconds for a beat-the-clock id; any other id leaves
    // seconds as it is.
    void getBeatClockTime(int& seconds, int id);
    void resetMarqueeLights();
    // Counts the achieved challenges and shows "achieved n of total".
    void updateChallengeStats();
    // The challenge name of a base game and a rule type ("Challenge_" outside the tables).
    static lang::String makeChallengeName(int game, int ruleType);

    // The numbers as the description gave them, after the checks.
    int getChallengeId(int game, int place) const;
    int getRecord(int game, int slot) const;
    // How many challenges the menu counts: every id the ladder has.
    static int challengeTotal();
    bool isLoaded() const { return m_loaded; }
    sprite::User* getProfileStore() const { return m_profileStore; }
    MarqueeLightsDialog* getMarqueeLights() const { return m_marqueeLights; }

private:
    // The four sprites of a place (button, mark, rule picture, achieved picture); any may be
    // null.
    void placeSprites(int place, sprite::SpriteBase* out[4]) const;
    // The place's rule type from its rule picture's frame (-1 without one).
    int ruleTypeOfPlace(int place);
    // True when a place's button is at rest under the pointer (dialog-local point): a place
    // that flies apart or in shows a game that is going or not yet settled, and takes no
    // pointer.
    bool placeUnder(int place, int lx, int ly);
    // The place is moving, or fading out to go.
    bool isFlying(int place) const;
    bool flyingPlaceUnder(int lx, int ly);
    // A place that flew apart and was never flown back in comes home at full opacity at once:
    // shown again without a flight, it would otherwise stay invisible. A place in flight is left
    // to its flight.
    void settleAtHome(int place);
    // The challenge a place stands for: the id of the game whose places are laid out, -1 for
    // an empty place.
    int challengeOfPlace(int place) const;
    // Hover over place i: statistics, description, challenge name.
    void hoverPlace(int place);
    // Takes away what a pointer resting on a place showed: its frame, statistics and rule text.
    void clearHover();
    // A place has come to rest (flown in, or shown at home) under the pointer, which has not
    // moved since: it shows what a pointer moved onto it shows. True when it did.
    bool hoverAtPointer();
    // Copies and checks the description's numbers.
    void readNumbers(const lang::IntArray& data);
    bool achieved(int id);
    void hideSparkle(int place);
    void centreLine(const char* childName, const lang::String& text);
    // The index i of a "<prefix>i" notification name, -1 when it names no place.
    static int placeOfNotice(const lang::String& name, const char* prefix);

    MarqueeLightsDialog* m_marqueeLights;
    sprite::User* m_profileStore;
    int m_selectedGame;
    // The game whose challenges the places were last laid out for (-1 none): during the flight
    // after another logo the selected game has changed, the places have not.
    int m_placesGame;
    int m_challengeIds[Games][Places];
    int m_gameRecords[Games][RecordLength];
    sprite::NewFontSprite* m_description;
    sprite::ButtonSprite* m_challenges[Places];
    sprite::ButtonSprite* m_challengesCompleted[Places];
    sprite::AnimateSprite* m_challengeNames[Places];
    sprite::AnimateSprite* m_challengeNamesCompleted[Places];
    int m_homeX;
    int m_homeY;
    // Where each place sprite stood when loaded: flying apart twice never carries a place away.
    int m_spriteHomes[Places][4][2];
    bool m_loaded;
    // The places that could take the pointer at the last step (bit i: place i), none while
    // the menu is hidden.
    unsigned m_restingPlaces = 0;
};
