// sprite::ParticleSpritePSX, an emitter: a fixed set of particles started together at the
// sprite's position, moved one step a frame, dying by age or by leaving the screen, and drawn as
// point sprites through the drawing surface's particle batch. The explosion derives from it.
#pragma once

#include "lang/Class.h"
#include "lang/StartupGlobal.h"
#include "sprite/BoundsSprite.h"
#include "util/Random.h"
#include "util/Rectangle.h"
#include "util/Vector3D.h"

#include <cstdint>
#include <vector>

namespace util {
class Vector;
}

namespace window {
class GraphicsParticle;
class ImageBase;
} // namespace window

namespace sprite {

// One particle: plain values the emitter owns.
struct Particle {
    enum Motion { DAMPING = 1, CURL = 2, ACCELERATION = 4, CURL_BACK = 8 };

    util::Vector3D position{0.0f, 0.0f};
    util::Vector3D velocity{0.0f, 0.0f};
    util::Vector3D friction{0.95f, 0.95f};
    util::Vector3D acceleration{0.0f, 0.0f};
    window::ImageBase* image = nullptr; // no reference: the emitter's vector holds it
    int32_t lifetime = 0;
    int32_t age = 0;
    int32_t step = 1;
    int32_t fadeFrames = 0;
    uint32_t colour = 0xFF000000u;
    uint32_t startColour = 0xFF000000u;
    uint32_t endColour = 0xFF000000u;
    unsigned char motion = 0;
    unsigned char alive = 0;
    // The alpha the closing fade starts from: the particle's own, on the scale it is drawn with.
    int32_t fadeFrom = 255;
};

// The screen the particles live on: (0, 0, 800, 600).
extern lang::StartupGlobal<util::Rectangle> particleArea;

class ParticleSpritePSX : public BoundsSprite {
public:
    enum ColourMode { GREY = 0, FIRST = 1, RANDOM_DARK = 2, RANDOM_BETWEEN = 3, FADE = 4 };
    static constexpr int PickCurl = 10;

    // Creates an emitter of 0 particles by the name "ParticleSpritePSX".
    class ParticleSpritePSXClass : public lang::Class {
    public:
        ParticleSpritePSXClass() : lang::Class("ParticleSpritePSX") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<ParticleSpritePSXClass> classObject;

    // Hidden, over the whole screen, anchored at its centre.
    explicit ParticleSpritePSX(int count);
    ~ParticleSpritePSX() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "ParticleSpritePSX"; }

    void paint(window::Graphics* g) override;
    SpriteBase* clone() override;
    bool tick(int frame, util::Rectangle* outBounds, util::Region* region) override;
    bool isIdle() override;
    // Its particles are its own motion, and start announces them.
    bool announcesMotion() override { return isExactly<ParticleSpritePSX>(); }
    bool isShowing() override;
    bool isAnimating() override;
    // The particle area: particles live only on the screen.
    util::Rectangle* getBounds() override;

    // ---- Virtual operations added here, in slot order ----
    virtual void initParticles();
    virtual void initParticle(Particle* p);
    virtual void drawParticles(window::GraphicsParticle* batch);

    void setParticleCount(int n);
    void setColors(int mode, const ColorBase& first, const ColorBase& second);
    // Seconds of running (and the default lifetime); a lifetime range when 0 < min < max.
    void setLifetime(double seconds, double minSeconds, double maxSeconds);
    void setMotion(int flags) { motionFlags = flags; }
    void setFriction(float fx, float fy);
    // Textures shared out among the particles (references are held); count 0 drops them.
    void setImages(int count, window::ImageBase* const* images);
    void setAcceleration(float ax, float ay);
    void setStepSetting(int16_t value) { stepSetting = value; }
    void start();

    // Set directly by the sprite's user.
    float speedFactor;
    float fadePoint;
    float pointSize;

    int getParticleCount() const { return particleCount; }
    Particle& particle(int i) { return particles[size_t(i)]; }
    bool isRunning() const { return running; }
    int getRunFrames() const { return runFrames; }
    int getMinimumLifetime() const { return minimumLifetime; }
    int getMaximumLifetime() const { return maximumLifetime; }
    bool hasBatch() const { return batch != nullptr; }
    util::Random& getRandom() { return random; }

    // One particle's frame; false when it is (or just became) dead.
    bool updateParticle(Particle& p, const util::Rectangle& area);

protected:
    // Copies this class's fields and particles into a fresh emitter of count 0.
    void copyEmitterInto(ParticleSpritePSX* copy);
    // The particles' step of one frame; false when none is alive or the run time is over.
    bool stepParticles();
    void shareImages();

    std::vector<Particle> particles;
    int particleCount;
    util::Vector3D friction;
    int motionFlags;
    ColorWin32 firstColour;
    ColorWin32 secondColour;
    int16_t stepSetting;
    float accelerationX;
    float accelerationY;
    util::Vector* images;
    window::GraphicsParticle* batch;
    int frameCounter;
    int runFrames;
    int minimumLifetime;
    int maximumLifetime;
    int colourMode;
    bool running;
    bool anyAlive;
    util::Random random;
};

} // namespace sprite
