// FennimoorCanvas: the rockets of the win sequence and their explosions.
#include "game/shell/FennimoorCanvas.h"

bool FennimoorCanvas::onFireworkEvent(lang::Object* /*source*/, const lang::String& /*name*/) {
    return false;
}
