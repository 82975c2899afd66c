// FennimoorCanvas: sound cues and the dealer's steps.
#include "game/shell/FennimoorCanvas.h"

bool FennimoorCanvas::onSoundCue(const lang::String& /*name*/) { return false; }

bool FennimoorCanvas::onDealerEvent(const lang::String& /*name*/) { return false; }
