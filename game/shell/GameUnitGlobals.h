// The game's start-up globals, the second run of the start-up order (lang/StartupOrder.h): the
// class objects of the dialogs, the games and the dealer, and the profile value names below.
// Whoever adds one of those classes places its class object at its position from
// placeGameUnitGlobals (directly or through a placing function of its own), in the same commit:
// the program creates only the classes placed here.
#pragma once

#include "lang/Startup.h"
#include "lang/StartupGlobal.h"
#include "lang/String.h"

// Profile values, built as game units 8, 12, 13 and 14.
extern lang::StartupGlobal<lang::String> scoreSharingKey;       // "VOROREREDE": results may be sent
extern lang::StartupGlobal<lang::String> cardBackKey;           // "Kartenruckseite"
extern lang::StartupGlobal<lang::String> firstWinKey;           // "Spiel Gewonnen"
extern lang::StartupGlobal<lang::String> challengeSavedGameKey; // "ChallengeModeSavedGame"

// Places every game unit that exists; the program calls it after sprite::placeAllLayerGlobals.
void placeGameUnitGlobals(lang::StartupTable& table);
