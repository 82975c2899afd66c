// Process-wide settings that sit beside the resource chain: the debug-mode flag (set by the loading
// frame from a setting, read by the canvas's key handling), the default font name of the text
// sprites ("Arial" from start-up) and the font-metrics setting "nonAscentDescent" that the
// settings store reads.
#pragma once

#include "lang/StartupGlobal.h"
#include "lang/String.h"

namespace lang {
// Built at its place among the start-up globals (the last of the game units).
extern StartupGlobal<String> defaultFontName;
} // namespace lang

bool isDebugMode();
void setDebugMode(bool flag);

void setDefaultFontName(const lang::String& name);
// A copy, so a change on another thread cannot pull the text away from the caller.
lang::String getDefaultFontName();

// The settings store's "nonAscentDescent" (2 until a store says otherwise).
void setNonAscentDescent(int value);
int getNonAscentDescent();
