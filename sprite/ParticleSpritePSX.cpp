// sprite::ParticleSpritePSX: lifetimes, colour modes, the images shared out, the particles' step
// and their drawing through the batch.
#include "sprite/ParticleSpritePSX.h"

#include "lang/ObjectLock.h"
#include "sprite/StageGlobals.h"
#include "util/Vector.h"
#include "window/ColorBase.h"
#include "window/Graphics.h"
#include "window/GraphicsParticle.h"
#include "window/ImageBase.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace sprite {

// Built in place in the global's own storage. getBounds returns this rectangle and stepParticles
// takes its limits from there, so its size has to agree with ScreenWidth and ScreenHeight, which
// the constructor gives the base.
lang::StartupGlobal<util::Rectangle> particleArea([](void* at) {
    new (at) util::Rectangle(0, 0, 800, 600);
});

namespace {

constexpr int ScreenWidth = 800;
constexpr int ScreenHeight = 600;
constexpr uint32_t NeutralGrey = 0xFF808080u;
constexpr uint32_t Opaque = 0xFF000000u;
// What damping leaves of the velocity each frame: after ten frames about 0.6 of it remains. It
// applies only to particles whose own friction is zero on both axes.
constexpr float DampingFactor = 0.95f;
constexpr float CurlFactor = 0.1f;

// Returns a signed int so that the difference of two channels can go below zero. Shift 0 is blue,
// 8 green, 16 red and 24 alpha.
int channel(uint32_t argb, int shift) {
    return int((argb >> shift) & 0xFF);
}

} // namespace

lang::StartupGlobal<ParticleSpritePSX::ParticleSpritePSXClass> ParticleSpritePSX::classObject;

lang::Object* ParticleSpritePSX::ParticleSpritePSXClass::newInstance() {
    return new ParticleSpritePSX(0);
}

// The count starts at 0 and is then set through setParticleCount, so the particles, the count and
// the images are set up in one place. The lifetimes of -1 mean that no range is set.
ParticleSpritePSX::ParticleSpritePSX(int count)
    : BoundsSprite(0, 0, ScreenWidth, ScreenHeight), speedFactor(1.0f), fadePoint(0.0f),
      pointSize(1.0f), particleCount(0), friction(0.0f, 0.0f), motionFlags(0),
      firstColour(0xFFFFFFFFu), secondColour(0xFFFFFFFFu), stepSetting(0), accelerationX(0.0f),
      accelerationY(0.0f), images(nullptr), batch(nullptr), frameCounter(0), runFrames(-1),
      minimumLifetime(-1), maximumLifetime(-1), colourMode(GREY), running(false), anyAlive(false) {
    setAnchor(ANCHOR_CENTRE);
    visible = 0;
    setParticleCount(count);
}

// Only the vector and the batch are released. The particles' image pointers carry no reference of
// their own.
ParticleSpritePSX::~ParticleSpritePSX() {
    lang::safeRelease(images);
    lang::safeRelease(batch);
}

bool ParticleSpritePSX::isInstanceOf(const char* className) const {
    return std::strcmp(className, "ParticleSpritePSX") == 0 ||
           BoundsSprite::isInstanceOf(className);
}

// Hands out the shared rectangle itself, not a copy, so a change made through the pointer would
// reach the other emitters that use it.
util::Rectangle* ParticleSpritePSX::getBounds() {
    return &particleArea.get();
}

// A visible emitter whose last particle has died does not count as showing.
bool ParticleSpritePSX::isShowing() {
    return particleCount > 0 && anyAlive && SpriteBase::isShowing();
}

bool ParticleSpritePSX::isAnimating() {
    return SpriteBase::isAnimating() || running;
}

// ---- Settings
// -------------------------------------------------------------------------------------

void ParticleSpritePSX::setParticleCount(int n) {
    // start, tick and paint lock the same object, so the vector is not replaced while one of them
    // walks it.
    ObjectLock guard(this, true);
    // An unchanged count keeps the particles and their state. Any other count replaces them with
    // new ones that are not alive, which stay undrawn until they are initialised.
    if (n == particleCount)
        return;
    particles.clear();
    particleCount = 0;
    if (n > 0)
        particles.assign(size_t(n), Particle());
    particleCount = std::max(n, 0);
    // New particles have no image yet, so the shares are dealt again.
    shareImages();
}

void ParticleSpritePSX::setColors(int mode, const ColorBase& first, const ColorBase& second) {
    colourMode = mode;
    firstColour.value = first.value;
    secondColour.value = second.value;
}

void ParticleSpritePSX::setLifetime(double seconds, double minSeconds, double maxSeconds) {
    // Whole frames per second, with the fraction dropped: a period of 40 gives 25, so 2 seconds
    // become 50 frames, while a period of 30 gives 33.
    const int perSecond = 1000 / framePeriod;
    runFrames = int(perSecond * seconds);
    if (0 < minSeconds && minSeconds < maxSeconds) {
        minimumLifetime = int(perSecond * minSeconds);
        maximumLifetime = int(perSecond * maxSeconds);
    } else {
        // Any other range clears both limits, and initParticle then gives each particle the whole
        // run as its lifetime.
        minimumLifetime = -1;
        maximumLifetime = -1;
    }
}

void ParticleSpritePSX::setFriction(float fx, float fy) {
    friction = util::Vector3D(fx, fy, 0.0f);
}

void ParticleSpritePSX::setAcceleration(float ax, float ay) {
    accelerationX = ax;
    accelerationY = ay;
}

void ParticleSpritePSX::setImages(int count, window::ImageBase* const* newImages) {
    // Releasing the vector may free images the particles still point to, so shareImages has to run
    // before the particles are drawn again.
    lang::safeRelease(images);
    images = nullptr;
    if (count > 0 && newImages != nullptr) {
        images = new util::Vector(count);
        for (int i = 0; i < count; ++i)
            images->addElement(newImages[i]);
    }
    shareImages();
}

// Deals the images out from the last to the first, each going to a consecutive run of particles of
// roughly equal but random length. With fewer particles than images, the images at the low indexes
// get none: 2 particles and 3 images use only indexes 2 and 1.
void ParticleSpritePSX::shareImages() {
    if (images == nullptr || images->size() == 0) {
        for (Particle& p : particles)
            p.image = nullptr;
        return;
    }
    const int imageCount = images->size();
    int remaining = particleCount;
    int next = 0;
    for (int index = imageCount - 1; index >= 0 && remaining >= 1; --index) {
        // An even share of what is left among the images still to come: 10 particles and 3 images
        // give 3 here, and the random length is then drawn around it, from the limits 2 and 4.
        int share = remaining / (index + 1);
        int take;
        // The first image comes last and takes the whole rest, so no particle keeps an old
        // pointer.
        if (index == 0)
            take = remaining;
        else if (share < 2)
            take = 1;
        else
            take = random.nextInt(share - share / 2, share + share / 2);
        // The loop condition keeps remaining at 1 or more, so the limits are in order. The upper
        // one keeps next inside the vector.
        take = std::clamp(take, 1, remaining);
        auto* image = static_cast<window::ImageBase*>(images->elementAt(index));
        for (int k = 0; k < take; ++k)
            particles[size_t(next++)].image = image;
        remaining -= take;
    }
}

// ---- Start and step
// -------------------------------------------------------------------------------

void ParticleSpritePSX::start() {
    // Held through the whole restart, so a paint or step that takes the lock sees either the old
    // run or the new one, not a mixture.
    ObjectLock guard(this, true);
    announceMotion(); // it may be shown already
    initParticles();
    running = true;
    anyAlive = true;
    setVisible(true);
    frameCounter = 0;
}

void ParticleSpritePSX::initParticles() {
    for (Particle& p : particles)
        initParticle(&p);
}

// Resets a particle to rest at the sprite's position. The velocity is zero here, so an emitter
// whose particles should fly apart has to set it afterwards or override this method.
void ParticleSpritePSX::initParticle(Particle* p) {
    p->position = util::Vector3D(float(x), float(y));
    p->velocity = util::Vector3D(0.0f, 0.0f, 0.0f);
    p->friction = friction;
    p->lifetime = maximumLifetime >= 1
                      ? random.nextInt(maximumLifetime - minimumLifetime) + minimumLifetime
                      : runFrames;
    p->age = 0;
    p->fadeFrames = 0;
    if (fadePoint != 0.0f) {
        // fadePoint is the fraction of the life that passes before the closing fade: a lifetime of
        // 40 with 0.75 leaves 10 frames of fading. The clamp covers fractions outside 0 to 1.
        int fade = p->lifetime - int(p->lifetime * fadePoint);
        p->fadeFrames = std::clamp(fade, 0, std::max(p->lifetime, 0));
    }
    if (accelerationX != 0.0f || accelerationY != 0.0f)
        p->acceleration = util::Vector3D(accelerationX, accelerationY, 0.0f);
    switch (colourMode) {
    case GREY:
        p->colour = images != nullptr ? NeutralGrey : 0xFFFFFFFFu;
        break;
    case FIRST:
        p->colour = firstColour.value;
        break;
    case RANDOM_DARK: {
        uint32_t r = uint32_t(random.nextInt(128));
        uint32_t g = uint32_t(random.nextInt(128));
        uint32_t b = uint32_t(random.nextInt(128));
        p->colour = Opaque | r << 16 | g << 8 | b;
        break;
    }
    case RANDOM_BETWEEN: {
        uint32_t result = Opaque;
        for (int shift : {0, 8, 16}) {
            // Each channel is drawn on its own, starting from the lower of the two values, so the
            // order of the two colours does not matter.
            int a = channel(firstColour.value, shift);
            int b = channel(secondColour.value, shift);
            result |= uint32_t(std::min(a, b) + random.nextInt(std::abs(a - b))) << shift;
        }
        p->colour = result;
        break;
    }
    case FADE:
        p->colour = firstColour.value;
        p->startColour = firstColour.value;
        p->endColour = secondColour.value;
        break;
    default:
        break;
    }
    // In FADE mode the colour is rebuilt with full alpha on every step, so the closing fade starts
    // from 255 there. The other modes start from the alpha just chosen.
    p->fadeFrom = colourMode == FADE ? 255 : int(p->colour >> 24);
    p->alive = 1;
}

bool ParticleSpritePSX::stepParticles() {
    if (runFrames > 0) {
        ++frameCounter;
        // A run of 3 frames moves the particles three times; the fourth call ends it without
        // moving them. With runFrames at 0 or below there is no such limit.
        if (frameCounter > runFrames) {
            running = false;
            return false;
        }
    }
    anyAlive = false;
    const util::Rectangle area = *getBounds();
    // The update stands before the || on purpose: the other way round, the first living particle
    // would keep the rest from being stepped.
    for (Particle& p : particles)
        anyAlive = updateParticle(p, area) || anyAlive;
    return anyAlive;
}

bool ParticleSpritePSX::updateParticle(Particle& p, const util::Rectangle& area) {
    if (!p.alive)
        return false;
    // The position moves by the velocity left from the previous frame; friction, curl and
    // acceleration take effect on the next one.
    p.position.x += p.velocity.x;
    p.position.y += p.velocity.y;
    // Friction is a multiplier, so 1 keeps the speed. Zero on both axes means no friction is set,
    // and the DAMPING flag then decides.
    if (p.friction.x == 0.0f && p.friction.y == 0.0f) {
        if (p.motion & Particle::DAMPING) {
            p.velocity.x *= DampingFactor;
            p.velocity.y *= DampingFactor;
            p.velocity.z = 0.0f;
        }
    } else {
        p.velocity.x *= p.friction.x;
        p.velocity.y *= p.friction.y;
    }
    if (p.motion & Particle::CURL) {
        // Turns the velocity a little each step. The second line uses the x just changed: (0, 10)
        // at step 1 becomes (-1, 9.9). With the old x, the curl alone would raise the speed every
        // frame.
        p.velocity.x = p.velocity.x - p.velocity.y * CurlFactor * float(p.step);
        p.velocity.y = p.velocity.y + float(p.step) * (CurlFactor * p.velocity.x);
    } else if (p.motion & Particle::CURL_BACK) {
        p.velocity.x = p.velocity.x + p.velocity.y * CurlFactor * float(p.step);
        p.velocity.y = p.velocity.y - float(p.step) * (CurlFactor * p.velocity.x);
    }
    if (p.motion & Particle::ACCELERATION) {
        p.velocity.x += p.acceleration.x;
        p.velocity.y += p.acceleration.y;
    }
    p.age += p.step;
    // With a step of 1, a lifetime of 3 survives ages 1 to 3 and ends at 4.
    if (p.age > p.lifetime) {
        p.alive = 0;
        return false;
    }
    const int px = int(p.position.x);
    const int py = int(p.position.y);
    // Only the position counts, not the drawn size. The right and bottom edges lie outside: x =
    // 799 lives, 800 dies.
    if (px < area.x || px >= area.x + area.width || py < area.y || py >= area.y + area.height) {
        p.alive = 0;
        return false;
    }
    if (colourMode == FADE) {
        // The share of life used up: a channel going from 200 to 100 stands at 175 at age 10 of
        // 40.
        double t = p.age == 0 || p.lifetime == 0 ? 0.0 : double(p.age) / p.lifetime;
        uint32_t result = Opaque;
        for (int shift : {0, 8, 16}) {
            int from = channel(p.startColour, shift);
            int to = channel(p.endColour, shift);
            result |= uint32_t(std::clamp(from + int((to - from) * t), 0, 255)) << shift;
        }
        p.colour = result;
    }
    if (p.fadeFrames > 0 && p.fadeFrames > p.lifetime - p.age) {
        p.fadeFrames = std::min(p.fadeFrames, p.lifetime);
        // The fade runs down from the particle's own alpha, on the scale the batch draws with;
        // from 128 it gives the 0-to-128 steps, from 255 it never jumps to half opacity.
        int elapsed = p.fadeFrames - p.lifetime + p.age;
        // Worked out from fadeFrom each time, so the steps do not compound. With lifetime 40, 10
        // fade frames and 255, one step is 25: age 31 gives 230 and age 40 gives 5.
        int alpha = std::max(0, p.fadeFrom - elapsed * (p.fadeFrom / p.fadeFrames));
        p.colour = (p.colour & 0x00FFFFFFu) | uint32_t(alpha) << 24;
    }
    return true;
}

// ---- Frame and drawing
// ----------------------------------------------------------------------------

bool ParticleSpritePSX::isIdle() {
    return !running && BoundsSprite::isIdle();
}

bool ParticleSpritePSX::tick(int frame, util::Rectangle* outBounds, util::Region* region) {
    bool alive = false;
    if (running) {
        ObjectLock guard(this, true);
        // Stepped before the base's tick, so that hiding the sprite at the end of the run is
        // already in place when the base works out this frame's change.
        alive = stepParticles();
        if (alive)
            markRepaint(); // the particles moved
        if (!alive) {
            setVisible(false);
            running = false;
            finished = 1;
        }
    }
    bool changed = BoundsSprite::tick(frame, outBounds, region);
    return changed || alive;
}

// Uses the particles' own positions and colours. The batch receives living particles only, so it
// may get fewer points than the count paint announced.
void ParticleSpritePSX::drawParticles(window::GraphicsParticle* target) {
    for (const Particle& p : particles) {
        if (!p.alive)
            continue;
        ColorBase colour;
        colour.value = p.colour;
        target->addPoint(p.position, colour, pointSize, p.image);
    }
}

void ParticleSpritePSX::paint(window::Graphics* g) {
    ObjectLock guard(this, true);
    // Created at the first paint, because it needs a drawing surface, then kept until the
    // destructor.
    if (batch == nullptr) {
        batch = g->createParticle();
        if (batch == nullptr)
            return; // no point sprites here: asked again on the next paint
    }
    batch->m_pointCount = particleCount;
    batch->m_begun = false;
    drawParticles(batch);
    // m_begun was cleared before the particles were added, so the batch is drawn only if adding
    // them set it again.
    if (batch->m_begun) {
        batch->m_begun = false;
        batch->draw();
    }
}

// ---- Copies
// ---------------------------------------------------------------------------------------

SpriteBase* ParticleSpritePSX::clone() {
    auto* copy = new ParticleSpritePSX(0);
    copyEmitterInto(copy);
    return copy;
}

// The copy must be fresh: its images pointer is overwritten without a release. The batch is left
// out, so the copy asks for its own when first painted.
void ParticleSpritePSX::copyEmitterInto(ParticleSpritePSX* copy) {
    copyBoundsInto(copy);
    copy->frameCounter = frameCounter;
    copy->runFrames = runFrames;
    copy->minimumLifetime = minimumLifetime;
    copy->maximumLifetime = maximumLifetime;
    copy->friction = friction;
    copy->motionFlags = motionFlags;
    copy->colourMode = colourMode;
    copy->firstColour = firstColour;
    copy->secondColour = secondColour;
    copy->running = running;
    copy->fadePoint = fadePoint;
    // Both emitters share one vector, and this reference is the one the copy's destructor gives
    // back.
    if (images != nullptr)
        images->addRef();
    copy->images = images;
    // Deals images at random in the copy, so the particles are copied afterwards to bring back the
    // original assignment.
    copy->setParticleCount(particleCount);
    for (int i = 0; i < particleCount; ++i)
        copy->particles[size_t(i)] = particles[size_t(i)];
}

} // namespace sprite
