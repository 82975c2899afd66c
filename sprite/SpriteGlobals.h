// The sprite units' start-up globals: the class objects of the sprite classes and the shared
// random generator, placed at their positions of the first run by placeSpriteGlobals. Sprite
// classes built later place theirs in placing functions of their own.
#pragma once

#include "lang/Startup.h"
#include "lang/StartupGlobal.h"
#include "util/Random.h"

namespace sprite {

// The random generator the sprite engine and the game draw from, seeded from the tick count.
extern lang::StartupGlobal<util::Random> sharedRandom;

void placeSpriteGlobals(lang::StartupTable& table);

} // namespace sprite
