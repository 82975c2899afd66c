// sprite::ExplosionSpritePSX, the firework: every particle leaves the centre with a random radial
// speed, falls under a gravity that grows with the particle count and may curl.
#pragma once

#include "sprite/ParticleSpritePSX.h"

namespace sprite {

class ExplosionSpritePSX : public ParticleSpritePSX {
public:
    // Creates an explosion of 0 particles by the name "ExplosionSpritePSX".
    class ExplosionSpritePSXClass : public lang::Class {
    public:
        ExplosionSpritePSXClass() : lang::Class("ExplosionSpritePSX") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<ExplosionSpritePSXClass> classObject;

    explicit ExplosionSpritePSX(int count);
    ~ExplosionSpritePSX() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "ExplosionSpritePSX"; }
    SpriteBase* clone() override;
    void initParticle(Particle* p) override;
    // Its own work is its particles' start, which start announces.
    bool announcesMotion() override { return isExactly<ExplosionSpritePSX>(); }
};

} // namespace sprite
