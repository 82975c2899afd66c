// FennimoorCanvas: the high-score ticker under the main menu's statistics.
#include "game/shell/FennimoorCanvas.h"

bool FennimoorCanvas::onTickerEvent(const lang::String& /*name*/) { return false; }
