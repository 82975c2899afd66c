// The sprite units' class objects and shared random generator, and their places in the first run.
#include "sprite/SpriteGlobals.h"

#include "sprite/AnimateSprite.h"
#include "sprite/BoundsSprite.h"
#include "sprite/CardTextGlobals.h"
#include "sprite/ButtonSprite.h"
#include "sprite/DialogSprite.h"
#include "sprite/FancyContainer.h"
#include "sprite/ImageSprite.h"
#include "sprite/RectButtonSprite.h"
#include "sprite/RectSprite.h"
#include "sprite/TransitionMask.h"
#include "sprite/TransitionSprite.h"

namespace sprite {

lang::StartupGlobal<util::Random> sharedRandom;

void placeSpriteGlobals(lang::StartupTable& table) {
    using lang::globalEntry;
    const lang::StartupRun run = lang::StartupRun::SpriteUnits;
    namespace order = lang::startup;
    table.place(
        globalEntry<DialogSprite::classObject>(run, order::DialogSpriteClass, "DialogSprite"));
    table.place(globalEntry<FancyContainer::classObject>(run, order::FancyContainerClass,
                                                         "FancyContainer"));
    table.place(globalEntry<ImageSprite::classObject>(run, order::ImageSpriteClass, "Sprite"));
    table.place(
        globalEntry<BoundsSprite::classObject>(run, order::BoundsSpriteClass, "BoundsSprite"));
    table.place(
        globalEntry<AnimateSprite::classObject>(run, order::AnimateSpriteClass, "AnimateSprite"));
    table.place(
        globalEntry<ButtonSprite::classObject>(run, order::ButtonSpriteClass, "ButtonSprite"));
    table.place(globalEntry<TransitionMask::classObject>(run, order::TransitionMaskClass,
                                                         "TransitionMask"));
    table.place(globalEntry<sharedRandom>(run, order::SharedRandom, "sharedRandom"));
    table.place(globalEntry<RectButtonSprite::classObject>(run, order::RectButtonSpriteClass,
                                                           "RectButtonSprite"));
    table.place(globalEntry<RectSprite::classObject>(run, order::RectSpriteClass, "RectSprite"));
    table.place(globalEntry<TransitionSprite::classObject>(run, order::TransitionSpriteClass,
                                                           "TransitionSprite"));
    placeCardAndTextGlobals(table);
}

} // namespace sprite
