// FennimoorCanvas: the win and loss sequences.
#include "game/shell/FennimoorCanvas.h"

bool FennimoorCanvas::onWinLossEvent(const lang::String& /*name*/) { return false; }
