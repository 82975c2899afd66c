// sprite::ExplosionSpritePSX: the radial start of each particle.
#include "sprite/ExplosionSpritePSX.h"

#include "util/Random.h"

#include <cstring>

namespace sprite {

namespace {

constexpr int FewParticles = 50;
constexpr float GravityPerFifty = 0.1f;

} // namespace

lang::StartupGlobal<ExplosionSpritePSX::ExplosionSpritePSXClass> ExplosionSpritePSX::classObject;

lang::Object* ExplosionSpritePSX::ExplosionSpritePSXClass::newInstance() {
    return new ExplosionSpritePSX(0);
}

ExplosionSpritePSX::ExplosionSpritePSX(int count) : ParticleSpritePSX(count) {}

ExplosionSpritePSX::~ExplosionSpritePSX() = default;

bool ExplosionSpritePSX::isInstanceOf(const char* className) const {
    return std::strcmp(className, "ExplosionSpritePSX") == 0 ||
           ParticleSpritePSX::isInstanceOf(className);
}

SpriteBase* ExplosionSpritePSX::clone() {
    auto* copy = new ExplosionSpritePSX(0);
    copyEmitterInto(copy);
    return copy;
}

void ExplosionSpritePSX::initParticle(Particle* p) {
    // The base runs first, so the step, motion, velocity and friction set below replace whatever
    // it stored in the particle.
    ParticleSpritePSX::initParticle(p);
    if (stepSetting != 0)
        p->step = stepSetting;
    else
        p->step = particleCount < FewParticles ? 2 : 1;
    // Only when both components are zero is gravity derived from the count. The division is whole:
    // 49 particles get 0, 50 to 99 get 0.1 and 120 get 0.2.
    if (accelerationX == 0.0f && accelerationY == 0.0f)
        p->acceleration =
            util::Vector3D(0.0f, float(particleCount / FewParticles) * GravityPerFifty);
    // PickCurl is drawn per particle, so one burst can mix both curls; any other setting is
    // narrowed to a byte and shared.
    if (motionFlags == PickCurl)
        p->motion = randomFraction() <= 0.5 ? Particle::CURL_BACK : Particle::CURL;
    else
        p->motion = static_cast<unsigned char>(motionFlags);
    p->velocity.setRandomBetween(util::Vector3D(-1.0f, -1.0f, -1.0f),
                                 util::Vector3D(1.0f, 1.0f, 1.0f));
    p->velocity.normalize();
    // Scaling must follow normalize, which would otherwise discard the speed. A fraction of 0.5
    // gives 4 times speedFactor.
    p->velocity.scale(float((2.0 * randomFraction() + 3.0) * speedFactor));
    p->friction = friction;
}

} // namespace sprite
