// Telling the player, once at start, what became of a settings store that could not be read.
#pragma once

#include "platform/user/user.h"

// A message box over owner when the settings store was kept aside as unreadable (where the old
// file is now), or could not be read because another program holds it; nothing otherwise.
void tellAboutSettingsStore(HWND owner);
