// The sprite units' class objects and shared random generator, and their places in the first run.
#include "sprite/SpriteGlobals.h"

#include "sprite/BoundsSprite.h"

namespace sprite {

lang::StartupGlobal<util::Random> sharedRandom;

void placeSpriteGlobals(lang::StartupTable& table) {
    using lang::globalEntry;
    const lang::StartupRun run = lang::StartupRun::SpriteUnits;
    namespace order = lang::startup;
    table.place(
        globalEntry<BoundsSprite::classObject>(run, order::BoundsSpriteClass, "BoundsSprite"));
    table.place(globalEntry<sharedRandom>(run, order::SharedRandom, "sharedRandom"));
}

} // namespace sprite
