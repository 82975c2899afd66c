// The class objects of the main menu, its marquee and the profile dialogs, at their places in the
// second start-up run (lang/StartupOrder.h).
#pragma once

#include "lang/Startup.h"

void placeMenuDialogGlobals(lang::StartupTable& table);
