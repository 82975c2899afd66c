// Places the table dialogs' class objects in the game units' run.
#include "game/dialogs/TableDialogGlobals.h"

#include "game/dialogs/ConsoleDialog.h"
#include "game/dialogs/ExitDialog.h"
#include "game/dialogs/GameoverDialog.h"
#include "game/dialogs/OptionsDialog.h"
#include "game/dialogs/PopUpMenu.h"
#include "game/dialogs/WinnerDialog.h"

// Enters the class objects of six dialogs in the start-up table it is given. Each entry names the
// game units' run, the dialog's own position constant and its class name. It only fills the table;
// the caller owns it.
void placeTableDialogGlobals(lang::StartupTable& table) {
    using lang::globalEntry;
    namespace order = lang::startup;
    const auto run = lang::StartupRun::GameUnits;
    // The class object is a template argument, so the entry is bound to it at compile time and a
    // misspelt dialog does not build.
    table.place(
        globalEntry<ConsoleDialog::classObject>(run, order::ConsoleDialogClass, "ConsoleDialog"));
    table.place(globalEntry<ExitDialog::classObject>(run, order::ExitDialogClass, "ExitDialog"));
    table.place(globalEntry<GameoverDialog::classObject>(run, order::GameoverDialogClass,
                                                         "GameoverDialog"));
    table.place(
        globalEntry<OptionsDialog::classObject>(run, order::OptionsDialogClass, "OptionsDialog"));
    table.place(globalEntry<PopUpMenu::classObject>(run, order::PopUpMenuClass, "PopUpMenu"));
    table.place(
        globalEntry<WinnerDialog::classObject>(run, order::WinnerDialogClass, "WinnerDialog"));
}
