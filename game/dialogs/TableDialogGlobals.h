// The class objects of the card table's dialogs (console, pop-up menu, exit box, options, win
// and game-over screens), placed at their positions of the game units' start-up run.
#pragma once

#include "lang/Startup.h"

void placeTableDialogGlobals(lang::StartupTable& table);
