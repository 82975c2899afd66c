// The challenge menu's and the rule books' class objects in the game's start-up run.
#include "game/dialogs/ChallengeDialogGlobals.h"

#include "game/dialogs/ChallengeDialog.h"
#include "game/dialogs/InstructionsDialog.h"

void placeChallengeDialogGlobals(lang::StartupTable& table) {
    using lang::globalEntry;
    const lang::StartupRun run = lang::StartupRun::GameUnits;
    namespace order = lang::startup;
    table.place(globalEntry<InstructionsDialog::classObject>(run, order::InstructionsDialogClass,
                                                             "InstructionsDialog"));
    table.place(globalEntry<ChallengeDialog::classObject>(run, order::ChallengeDialogClass,
                                                          "ChallengeDialog"));
}
