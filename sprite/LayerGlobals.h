// One call that places the start-up globals of every layer below the game: the class library,
// Direct3D, the components, the window layer, audio and the sprite units. The program's entry and
// every test or demonstration that needs the globals call it, then place their own, then start.
#pragma once

#include "lang/Startup.h"

namespace sprite {

void placeAllLayerGlobals(lang::StartupTable& table);

} // namespace sprite
