// Process-wide settings that sit beside the resource chain: the debug-mode flag (set by the loading
// frame from a setting, read by the canvas's key handling) and the default font name of the text
// sprites ("Arial" from start-up).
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
