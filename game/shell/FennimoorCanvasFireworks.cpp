// FennimoorCanvas: the rockets of the win sequence and their explosions. A rocket is launched from
// the bottom edge near its target, turned to point at it and moved there; its arrival names it
// back to the canvas, which bursts an explosion at the rocket's tip.
#include "game/shell/FennimoorCanvas.h"

#include "sprite/AnimateSprite.h"
#include "sprite/ExplosionSpritePSX.h"
#include "window/ColorBase.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const FireworkArrived = "Set off firework = ";
const int LaunchSound = 8;
// The three bursts, chosen at random: entries 11, 10 and 9.
const int FirstBurstSound = 11;
const int BurstSoundChoices = 2;
// A launch point lies at most this far to either side of the target.
const int LaunchSpread = 200;
const int ShortestFlight = 5;
const int FlightSpread = 20;
const double Pi = 3.14159265358979323846;

// The explosion's look: a slow drag, falling and curling sparks that fade half-way.
const float BurstFrictionX = 0.99f;
const float BurstFrictionY = 0.98f;
const int BurstMotion = sprite::Particle::DAMPING | sprite::Particle::ACCELERATION;
const double BurstSeconds = 6.0;
const double BurstShortestLife = 1.5;
const double BurstLongestLife = 3.0;
const float BurstSpeed = 4.0f;
const float BurstFadePoint = 0.5f;

// The rocket's number after the prefix: one to several decimal digits, nothing else.
int rocketNumber(const lang::String& name, int prefixLength) {
    const char* digits = name.getBytes() + prefixLength;
    if (*digits == '\0')
        return -1;
    int n = 0;
    for (; *digits != '\0'; ++digits) {
        if (*digits < '0' || *digits > '9' || n > FennimoorCanvas::FIREWORK_COUNT)
            return -1;
        n = n * 10 + (*digits - '0');
    }
    return n;
}

// Half the width the turn added (the bounds against the picture), halved as the rocket's
// placement always was: by an arithmetic shift.
int halfWidthGain(sprite::SpriteBase* rocket) {
    return (rocket->getBounds()->width - rocket->getWidth()) >> 1;
}

int halfHeightLoss(sprite::SpriteBase* rocket) {
    return (rocket->getHeight() - rocket->getBounds()->height) >> 1;
}

} // namespace

void FennimoorCanvas::putOutFlame(sprite::SpriteBase* rocket) {
    if (rocket != nullptr && rocket->isInstanceOf("AnimateSprite"))
        static_cast<sprite::AnimateSprite*>(rocket)->animate(0, false);
}

void FennimoorCanvas::launchFirework(int n, int targetX, int targetY, int& frames) {
    frames = 1;
    sprite::SpriteBase* rocket = getFireworkRocket(n);
    if (rocket == nullptr)
        return;
    playSoundAt(LaunchSound);
    const util::Rectangle& area = getBoundsRef();
    const int lowest = std::max(0, targetX - LaunchSpread);
    const int highest = std::max(lowest, std::min(area.width, targetX + LaunchSpread));
    const int launchX = lowest + random.nextInt(highest - lowest);
    const int launchY = area.height;

    const double angle =
        90.0 - std::atan2(double(area.height - targetY), double(targetX - launchX)) * 180.0 / Pi;
    rocket->rotate(angle - rocket->getRotation());
    int offsetX = halfWidthGain(rocket);
    if (angle >= 0.0)
        offsetX = -offsetX;
    const int offsetY = halfHeightLoss(rocket);
    rocket->setLocation(launchX + offsetX, launchY - offsetY);
    if (rocket->isInstanceOf("AnimateSprite")) {
        auto* flame = static_cast<sprite::AnimateSprite*>(rocket);
        flame->setFrame(0);
        flame->setDelay(1);
        flame->setStartDelay(0);
        flame->animate(1, true);
    }
    rocket->setVisible(true);

    frames = skipAnimation ? 1 : ShortestFlight + random.nextInt(FlightSpread);
    rocket->moveTo(targetX + offsetX, targetY - offsetY, frames);
    auto* arrival = new lang::String(lang::String(FireworkArrived) + n);
    rocket->setFinishListener(this, arrival);
    arrival->release();
}

bool FennimoorCanvas::onFireworkEvent(lang::Object* /*source*/, const lang::String& name) {
    if (!name.startsWith(FireworkArrived))
        return false;
    const int n = rocketNumber(name, lang::String(FireworkArrived).length());
    sprite::SpriteBase* rocket = getFireworkRocket(n);
    if (rocket == nullptr)
        return false;
    rocket->setFinishListener(nullptr, nullptr);
    rocket->setVisible(false);
    putOutFlame(rocket);

    // The tip: the turn's width gain taken back on the side the rocket leans to.
    int gain = halfWidthGain(rocket);
    const double angle = rocket->getRotation();
    if (angle >= 0.0 && angle <= 180.0)
        gain = -gain;
    const int x = rocket->getX() - gain;
    const int y = rocket->getY() + halfHeightLoss(rocket);
    playSoundAt(FirstBurstSound - random.nextInt(BurstSoundChoices));

    sprite::SpriteBase* burst = getFireworkExplosion(n);
    if (burst == nullptr || !burst->isInstanceOf("ParticleSpritePSX"))
        return true;
    auto* explosion = static_cast<sprite::ParticleSpritePSX*>(burst);
    explosion->setLocation(x, y);
    explosion->setFriction(BurstFrictionX, BurstFrictionY);
    explosion->setMotion(BurstMotion);
    const ColorBase grey(128, 128, 128, 255);
    explosion->setColors(sprite::ParticleSpritePSX::FIRST, grey, grey);
    explosion->setLifetime(BurstSeconds, BurstShortestLife, BurstLongestLife);
    explosion->speedFactor = BurstSpeed;
    explosion->fadePoint = BurstFadePoint;
    explosion->pointSize = float(std::min(rocket->getWidth(), rocket->getHeight()));
    if (particleImages[PARTICLE_IMAGE_COUNT - 1] != nullptr)
        explosion->setImages(PARTICLE_IMAGE_COUNT, particleImages);
    else
        explosion->setImages(0, nullptr);
    explosion->start();
    explosion->setVisible(true);
    return true;
}
