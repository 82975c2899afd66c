// FennimoorCanvas: the sound cues the dialogs and the card games post by name, played from the
// sound table by entry, and the dealer's steps around a deal.
#include "game/shell/FennimoorCanvas.h"

#include "game/shell/CardGame.h"
#include "game/shell/DealerSprite.h"
#include "lang/NumberUtil.h"
#include "sprite/User.h"

#include <climits>

namespace {

const int PopUpMenuRollsUp = 23;

struct Cue {
    const char* name;
    int entry;
};

// Cues compared whole, case-insensitively; the first that matches plays its entry.
const Cue PlainCues[] = {
    {"Sound:  button clicked", 0}, // two blanks, as the console and the rule books send it
    {"Sound: click button", 0},
    {"Sound: flip card", 17},
    {"Sound: pick up card", 13},
    {"Sound: place card", 14},
    {"Sound: wrong placement card", 15},
    {"Sound: flip cards to discard pile", 16},
    {"Sound: expand", 20},
    {"Sound: contract", 21},
    {"Sound: Roll up pop up menu", PopUpMenuRollsUp},
    {"Sound: Pop up menu button clicked", 24},
    {"Sound: play card sparkle", 26},
    {"Sound: autoplay", 41},
    {"Sound: Start rollover game button", 42},
};

const char* const ShuffleCue = "Sound: shuffle cards";
// Followed by the game whose lights run: entry FirstGlamourLights + n.
const char* const GlamourLightsPrefix = "Sound: glamour lights ";
const char* const WindowGlamourLightsPrefix = "Sound: window glamour lights ";
const char* const StopWindowGlamourLightsCue = "Sound: stop window glamour lights";
const int FirstGlamourLights = 27;
// The two menu tunes; the glamour lights play over neither.
const int MenuMusicAfterLoading = 38;
const int MenuMusicOnReturn = 39;
const int ClockWarning = 25;

const int DealerDefaultBack = 1;

bool startsWithIgnoreCase(const lang::String& name, const char* prefix) {
    const lang::String head(prefix);
    return name.length() >= head.length() &&
           name.substring(0, head.length()).equalsIgnoreCase(head);
}

} // namespace

bool FennimoorCanvas::onSoundCue(const lang::String& name) {
    bool acted = false;
    // The pop-up's way to the main menu leaves a beat-the-clock game: its warning stops.
    if (name.equalsIgnoreCase("bmainmenupopup") && isBeatTheClockChallenge(currentId)) {
        stopSoundAt(ClockWarning);
        acted = true;
    }
    for (const Cue& cue : PlainCues) {
        if (!name.equalsIgnoreCase(cue.name))
            continue;
        // The pop-up menu rolls up over a game: whatever autoplay was doing stops with it.
        if (cue.entry == PopUpMenuRollsUp && currentGame != nullptr)
            stopGameAutoplay();
        playSoundAt(cue.entry);
        return true;
    }
    if (name.equalsIgnoreCase(ShuffleCue)) {
        playShuffleSound();
        return true;
    }
    if (startsWithIgnoreCase(name, GlamourLightsPrefix)) {
        stopSoundAt(MenuMusicAfterLoading);
        stopSoundAt(MenuMusicOnReturn);
        const lang::String number = name.substring(lang::String(GlamourLightsPrefix).length());
        const long long entry =
            FirstGlamourLights + static_cast<long long>(lang::parseInt(number.getBytes()));
        if (entry >= 0 && entry <= INT_MAX)
            playSoundAt(static_cast<int>(entry));
        return true;
    }
    // The lights of the main menu's windows have no sound of their own.
    if (startsWithIgnoreCase(name, WindowGlamourLightsPrefix) ||
        name.equalsIgnoreCase(StopWindowGlamourLightsCue))
        return true;
    return acted;
}

bool FennimoorCanvas::onDealerEvent(const lang::String& name) {
    if (name.equalsIgnoreCase("Set up dealer")) {
        // A profile that never chose a back deals with the first design, as the card table
        // shows it; a broken negative value deals with design 0 and is mended in the store.
        int back = DealerDefaultBack;
        if (profileStore != nullptr) {
            lang::String key("Kartenruckseite");
            back = profileStore->getInt(key, DealerDefaultBack);
            if (back < 0)
                back = 0;
            profileStore->setInt(key, back);
        }
        bringDealer(back);
        return true;
    }
    if (name.equalsIgnoreCase("Start dealer dealing")) {
        if (currentGame != nullptr)
            currentGame->startDealing();
        return true;
    }
    if (name.startsWith("Stop dealer hands")) {
        if (DealerSprite* hands = getDealerSprite())
            hands->setDealing(false);
        return true;
    }
    if (name.equalsIgnoreCase("Dealer done")) {
        returnDealer();
        return true;
    }
    return false;
}
