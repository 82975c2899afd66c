// The class objects of the challenge menu and the rule books, at their places in the game's run
// of the start-up order; the game's placing function calls this.
#pragma once

#include "lang/Startup.h"

void placeChallengeDialogGlobals(lang::StartupTable& table);
