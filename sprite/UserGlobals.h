// The settings store's value names, built as start-up globals at sprite units 12 to 18 by
// placeUserGlobals: "CREDITS", "SCORE", "LEVEL", "SCORENAME", "SCOREMODE", "SCORESETTING" and the
// empty String (the default score table's name and the default text).
#pragma once

#include "lang/Startup.h"
#include "lang/StartupGlobal.h"
#include "lang/String.h"

namespace sprite {

extern lang::StartupGlobal<lang::String> creditsKey;
extern lang::StartupGlobal<lang::String> scoreKey;
extern lang::StartupGlobal<lang::String> levelKey;
extern lang::StartupGlobal<lang::String> scoreNameKey;
extern lang::StartupGlobal<lang::String> scoreModeKey;
extern lang::StartupGlobal<lang::String> scoreSettingKey;
extern lang::StartupGlobal<lang::String> emptyKey;

void placeUserGlobals(lang::StartupTable& table);

} // namespace sprite
