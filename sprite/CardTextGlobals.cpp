// The card, text, number and particle sprites' class objects in the first start-up run.
#include "sprite/CardTextGlobals.h"

#include "lang/StartupOrder.h"
#include "sprite/CardSprite.h"
#include "sprite/ExplosionSpritePSX.h"
#include "sprite/NewFontSprite.h"
#include "sprite/NumberSprite.h"
#include "sprite/RotateCardSprite.h"
#include "sprite/TextSprite.h"

namespace sprite {

// Hands the start-up table one entry for each of eight globals: seven sprite class objects and the
// particle area. Each entry binds a global, fixed at compile time as a template argument, to its
// order constant and a text name. All of them share one run, so their order constants tell them
// apart within it. Nothing is kept here; the table passed in receives the entries.
void placeCardAndTextGlobals(lang::StartupTable& table) {
    using lang::globalEntry;
    const lang::StartupRun run = lang::StartupRun::SpriteUnits;
    namespace order = lang::startup;
    table.place(globalEntry<CardSprite::classObject>(run, order::CardSpriteClass, "CardSprite"));
    table.place(globalEntry<RotateCardSprite::classObject>(run, order::RotateCardSpriteClass,
                                                           "RotateCardSprite"));
    table.place(
        globalEntry<NewFontSprite::classObject>(run, order::NewFontSpriteClass, "NewFontSprite"));
    table.place(
        globalEntry<NumberSprite::classObject>(run, order::NumberSpriteClass, "NumberSprite"));
    table.place(globalEntry<TextSprite::classObject>(run, order::TextSpriteClass, "TextSprite"));
    table.place(globalEntry<ExplosionSpritePSX::classObject>(run, order::ExplosionSpritePSXClass,
                                                             "ExplosionSpritePSX"));
    // This is the one entry that is no class object; its order constant is separate from those of
    // both particle classes.
    table.place(globalEntry<particleArea>(run, order::ParticleArea, "particleArea"));
    table.place(globalEntry<ParticleSpritePSX::classObject>(run, order::ParticleSpritePSXClass,
                                                            "ParticleSpritePSX"));
}

} // namespace sprite
