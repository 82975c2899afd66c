// The menu dialogs' class objects in the game units' run.
#include "game/dialogs/MenuDialogGlobals.h"

#include "game/dialogs/ChoosePlayer.h"
#include "game/dialogs/GenericDialog.h"
#include "game/dialogs/MainMenuDialog.h"
#include "game/dialogs/MarqueeLightsDialog.h"
#include "game/dialogs/ProfileInputPrompt.h"

// Registers the class objects of five dialogs in the start-up table it is given. Every entry goes
// into the GameUnits run and pairs a class object with its own position constant from
// lang::startup and its class name.
void placeMenuDialogGlobals(lang::StartupTable& table) {
    using lang::globalEntry;
    namespace order = lang::startup;
    const lang::StartupRun run = lang::StartupRun::GameUnits;
    // The class object is a template argument, so each entry is bound to one particular global;
    // the position and the name beside it must belong to that same class.
    table.place(globalEntry<ChoosePlayer::classObject>(run, order::ChoosePlayerClass,
                                                       "ChoosePlayer"));
    table.place(globalEntry<GenericDialog::classObject>(run, order::GenericDialogClass,
                                                        "GenericDialog"));
    table.place(globalEntry<MainMenuDialog::classObject>(run, order::MainMenuDialogClass,
                                                         "MainMenuDialog"));
    table.place(globalEntry<ProfileInputPrompt::classObject>(run, order::ProfileInputPromptClass,
                                                             "ProfileInputPrompt"));
    table.place(globalEntry<MarqueeLightsDialog::classObject>(
        run, order::MarqueeLightsDialogClass, "MarqueeLightsDialog"));
}
