// The desktop boxes in which the game tells the player of something that went wrong (settings
// that could not be read, a saved game that could not be read, a web address no browser opened):
// every one under the one caption, the game's own title.
#pragma once

#include "platform/user/user.h"

#include <string>

// The game's title as the archive gives it ("IDS_GAMETITLE", else "GAMENAME"); the program's
// own name when the archive gives neither.
std::string noticeCaption();
// A box over owner with text under noticeCaption; icon is one of the MB_ICON... kinds.
void tellPlayer(HWND owner, const std::string& text, UINT icon);
