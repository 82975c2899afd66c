// The game units' places in the second start-up run.
#include "game/shell/GameUnitGlobals.h"

#include "game/dialogs/ChallengeDialogGlobals.h"
#include "game/dialogs/MenuDialogGlobals.h"
#include "game/dialogs/TableDialogGlobals.h"
#include "game/shell/DealerSprite.h"

// Defines four profile value names as start-up globals and enters them in the start-up table,
// together with the dealer's and dialogs' globals. Each name has a function that constructs its
// String by placement new at the address it receives, and placeGameUnitGlobals pairs the global
// with a run, a position and a label.
lang::StartupGlobal<lang::String> scoreSharingKey([](void* at) {
    new (at) lang::String("VOROREREDE");
});
lang::StartupGlobal<lang::String> cardBackKey([](void* at) {
    new (at) lang::String("Kartenruckseite");
});
lang::StartupGlobal<lang::String> firstWinKey([](void* at) {
    new (at) lang::String("Spiel Gewonnen");
});
lang::StartupGlobal<lang::String> challengeSavedGameKey([](void* at) {
    new (at) lang::String("ChallengeModeSavedGame");
});

void placeGameUnitGlobals(lang::StartupTable& table) {
    using lang::globalEntry;
    namespace order = lang::startup;
    const lang::StartupRun run = lang::StartupRun::GameUnits;
    // The label repeats the string's text in quotes, so a changed name has to be changed in both
    // places.
    table.place(globalEntry<scoreSharingKey>(run, order::TextVorerede, "\"VOROREREDE\""));
    table.place(globalEntry<cardBackKey>(run, order::TextKartenruckseite, "\"Kartenruckseite\""));
    table.place(globalEntry<firstWinKey>(run, order::TextSpielGewonnen, "\"Spiel Gewonnen\""));
    table.place(globalEntry<challengeSavedGameKey>(run, order::TextChallengeModeSavedGame,
                                                   "\"ChallengeModeSavedGame\""));
    // These functions receive the table but not the run, so they name their own.
    placeDealerGlobals(table);
    placeMenuDialogGlobals(table);
    placeChallengeDialogGlobals(table);
    placeTableDialogGlobals(table);
}
