// The sprite units' class objects and shared random generator, and their places in the first run.
#include "sprite/SpriteGlobals.h"

#include "sprite/BoundsSprite.h"
#include "sprite/DialogSprite.h"
#include "sprite/FancyContainer.h"
#include "sprite/RectButtonSprite.h"

namespace sprite {

// Defines the random generator that the sprite units share, and enters it into a start-up table
// together with the class objects of four sprite classes.
lang::StartupGlobal<util::Random> sharedRandom;

void placeSpriteGlobals(lang::StartupTable& table) {
    using lang::globalEntry;
    // The five entries share this run value and differ in their order constant from lang::startup,
    // so a global added here needs an order constant of its own as well as a name.
    const lang::StartupRun run = lang::StartupRun::SpriteUnits;
    namespace order = lang::startup;
    table.place(
        globalEntry<DialogSprite::classObject>(run, order::DialogSpriteClass, "DialogSprite"));
    table.place(globalEntry<FancyContainer::classObject>(run, order::FancyContainerClass,
                                                         "FancyContainer"));
    table.place(
        globalEntry<BoundsSprite::classObject>(run, order::BoundsSpriteClass, "BoundsSprite"));
    table.place(globalEntry<sharedRandom>(run, order::SharedRandom, "sharedRandom"));
    table.place(globalEntry<RectButtonSprite::classObject>(run, order::RectButtonSpriteClass,
                                                           "RectButtonSprite"));
}

} // namespace sprite
