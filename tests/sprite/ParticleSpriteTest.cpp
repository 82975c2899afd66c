// sprite::ParticleSpritePSX and ExplosionSpritePSX: lifetimes from seconds, images shared out over
// many particles, colour modes, the closing fade, the explosion's start, death by age and off the
// screen, the emitter's end, and surfaces without a particle batch; drawn headless as well.
#include "sprite/ExplosionSpritePSX.h"
#include "tests/sprite/RecordingGraphics.h"
#include "tests/sprite/SpriteTestSupport.h"
#include "tests/window/GraphicsDXFixture.h"
#include "window/ImageWinDX.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using sprite::ExplosionSpritePSX;
using sprite::Particle;
using sprite::ParticleSpritePSX;

namespace {

// The area particles must stay in to live, and also the bounds an emitter reports. Most emitters
// here stand at its centre, 400, 300.
const util::Rectangle Screen(0, 0, 800, 600);

ColorBase argb(uint32_t value) {
    ColorBase c;
    c.value = value;
    return c;
}

// A surface without point sprites that counts how often it was asked for a batch.
class NoParticleGraphics : public spritetest::RecordingGraphics {
public:
    window::GraphicsParticle* createParticle() override {
        ++asked;
        return nullptr;
    }
    // Hands out itself with one more reference, so a drawing that works on a created surface still
    // counts in the same asked and records in the same log.
    Graphics* create() override {
        addRef();
        return this;
    }
    int asked = 0;
};

} // namespace

// Seconds become frames at 25 a second, rounded down: 1.99 gives 49.75 and so 49, 0.7 gives 17.
// Bounds are taken only if 0 < minimum < maximum; otherwise both read -1, while the run length is
// set all the same.
TEST(ParticleSprite, LifetimeFromSeconds) {
    struct Case {
        double seconds, minSeconds, maxSeconds;
        int run, minimum, maximum;
    } cases[] = {
        {2.0, 1.0, 1.0, 50, -1, -1}, // equal bounds are refused
        {2.0, 0.0, 1.0, 50, -1, -1}, // the minimum must be above 0
        {2.0, 1.0, 3.0, 50, 25, 75}, {0.5, 2.0, 1.0, 12, -1, -1}, {1.99, 0.5, 0.7, 49, 12, 17},
    };
    for (const Case& c : cases) {
        auto* emitter = new ParticleSpritePSX(1);
        emitter->setLifetime(c.seconds, c.minSeconds, c.maxSeconds);
        EXPECT_EQ(emitter->getRunFrames(), c.run) << c.seconds;
        EXPECT_EQ(emitter->getMinimumLifetime(), c.minimum) << c.seconds;
        EXPECT_EQ(emitter->getMaximumLifetime(), c.maximum) << c.seconds;
        emitter->release();
    }
}

TEST(ParticleSprite, ImagesSharedOutOverManyParticles) {
    window::ImageBase* textures[4];
    for (auto*& t : textures)
        t = new window::ImageWinDX(16, 16, 1, false);
    for (int seed = 1; seed <= 20; ++seed) {
        auto* emitter = new ParticleSpritePSX(200);
        // Seeded before setImages, which is what hands the images out. An even share would be 200
        // / 4 = 50 particles for each image; the limits of 25 and 75 leave room for chance over
        // twenty seeds.
        emitter->getRandom().setSeed(seed);
        emitter->setImages(4, textures);
        std::map<window::ImageBase*, int> counts;
        for (int i = 0; i < 200; ++i)
            ++counts[emitter->particle(i).image];
        EXPECT_EQ(counts.count(nullptr), 0u);
        EXPECT_GE(counts[textures[3]], 25) << seed;
        EXPECT_LE(counts[textures[3]], 75) << seed;
        EXPECT_GE(counts[textures[0]], 1) << seed;
        EXPECT_EQ(emitter->particle(0).image, textures[3]) << "the last image comes first";
        emitter->setImages(0, nullptr);
        EXPECT_EQ(emitter->particle(0).image, nullptr);
        emitter->release();
    }
    // With fewer particles than images, the images are taken from the end of the list and the
    // first ones are left out.
    auto* few = new ParticleSpritePSX(2);
    few->setImages(4, textures);
    EXPECT_EQ(few->particle(0).image, textures[3]);
    EXPECT_EQ(few->particle(1).image, textures[2]);
    few->release();
    for (auto* t : textures)
        t->release();
}

// Particles get their colours in start, so it is called again after a change of mode. Mode 2 picks
// each channel from 0 to 128; 2000 particles with three channels are enough draws for the highest
// value to turn up.
TEST(ParticleSprite, ColourModes) {
    auto* emitter = new ParticleSpritePSX(2000);
    emitter->setLocation(400, 300);
    emitter->setColors(2, argb(0), argb(0));
    emitter->start();
    int highest = 0;
    for (int i = 0; i < 2000; ++i) {
        uint32_t c = emitter->particle(i).colour;
        EXPECT_EQ(c >> 24, 255u);
        for (int shift : {0, 8, 16})
            highest = std::max(highest, int((c >> shift) & 0xFF));
    }
    EXPECT_EQ(highest, 128) << "the bound is inclusive";

    // Mode 3 picks each channel between those of the two colours, whichever is the larger: red
    // rises from 0x10 to 0x20 while blue falls from 0x30 to 0x20.
    emitter->setColors(3, argb(0xFF102030u), argb(0xFF201020u));
    emitter->start();
    for (int i = 0; i < 2000; ++i) {
        uint32_t c = emitter->particle(i).colour;
        EXPECT_TRUE(((c >> 16) & 0xFF) >= 0x10 && ((c >> 16) & 0xFF) <= 0x20);
        EXPECT_TRUE((c & 0xFF) >= 0x20 && (c & 0xFF) <= 0x30);
    }

    emitter->setColors(0, argb(0), argb(0));
    emitter->start();
    EXPECT_EQ(emitter->particle(0).colour, 0xFFFFFFFFu) << "untextured";

    emitter->setColors(4, argb(0xFF000000u), argb(0xFF6432C8u));
    emitter->setLifetime(2.0, 0, 0);
    emitter->start();
    Particle& p = emitter->particle(0);
    // The update counts the age up first, so 24 becomes 25 of the 50 frames. Mode 4 is then half
    // way to the second colour: 0x64, 0x32 and 0xC8 become 0x32, 0x19 and 0x64.
    p.age = 24;
    emitter->updateParticle(p, Screen);
    EXPECT_EQ(p.colour, 0xFF321964u) << "half way from black";
    emitter->release();
}

TEST(ParticleSprite, FadeAtTheEndOfLife) {
    // The fade once wrote values on the 0-to-128 scale into an alpha drawn on the 0-to-255 one:
    // an opaque particle dropped to half opacity on its first fading frame.
    struct Case {
        uint32_t colour;
        int alphaAt25, alphaAt26, alphaAt50;
    } cases[] = {
        {0x80FFFFFFu, 128, 123, 3}, // 128 - 1 x 5 and 128 - 25 x 5
        {0xFFFFFFFFu, 255, 245, 5}, // from its own alpha: 255 - 1 x 10 and 255 - 25 x 10
    };
    for (const Case& c : cases) {
        auto* emitter = new ParticleSpritePSX(1);
        emitter->setLocation(400, 300);
        // Bounds of 0 and 0 are refused, so the particle lives the full 50 frames of the run. A
        // fade point of 0.5 makes the last 25 of them the fade.
        emitter->setLifetime(2.0, 0, 0);
        emitter->fadePoint = 0.5f;
        emitter->setColors(1, argb(c.colour), argb(0));
        emitter->start();
        Particle& p = emitter->particle(0);
        EXPECT_EQ(p.lifetime, 50);
        EXPECT_EQ(p.fadeFrames, 25);
        std::map<int, int> alphaAt;
        int previous = int(p.colour >> 24);
        // The update returns false at age 51, so the map ends at 50. The largest drop allowed is
        // one fade step and 1 more: 128 / 25 + 1 = 6, or 255 / 25 + 1 = 11.
        while (emitter->updateParticle(p, Screen)) {
            int alpha = int(p.colour >> 24);
            alphaAt[p.age] = alpha;
            EXPECT_LE(previous - alpha, c.alphaAt25 / 25 + 1) << "no jump at age " << p.age;
            previous = alpha;
        }
        EXPECT_EQ(alphaAt[25], c.alphaAt25);
        EXPECT_EQ(alphaAt[26], c.alphaAt26);
        EXPECT_EQ(alphaAt[50], c.alphaAt50);
        EXPECT_EQ(p.age, 51) << "dies after its lifetime";
        emitter->release();
    }
}

// The number of particles decides how they move: at 40 and 49 they take steps of 2 without
// gravity, at 50 and 200 steps of 1 with a gravity of 0.1 and 0.4.
TEST(ParticleSprite, ExplosionStepAndAcceleration) {
    struct Case {
        int count, step;
        float gravity;
    } cases[] = {{40, 2, 0.0f}, {200, 1, 0.4f}, {49, 2, 0.0f}, {50, 1, 0.1f}};
    for (const Case& c : cases) {
        auto* explosion = new ExplosionSpritePSX(c.count);
        explosion->setLocation(400, 300);
        // PickCurl is a choice left to the particles: each ends up with one of the two curl
        // directions, and among 40 or more both should occur.
        explosion->setMotion(ParticleSpritePSX::PickCurl);
        explosion->start();
        bool bothCurls[2] = {false, false};
        for (int i = 0; i < c.count; ++i) {
            Particle& p = explosion->particle(i);
            EXPECT_EQ(p.step, c.step);
            EXPECT_FLOAT_EQ(p.acceleration.y, c.gravity);
            EXPECT_EQ(p.acceleration.x, 0.0f);
            float speed = std::hypot(p.velocity.x, p.velocity.y);
            EXPECT_LT(speed, 5.0f) << "x and y of a vector of length 3 to 5";
            EXPECT_TRUE(p.motion == Particle::CURL || p.motion == Particle::CURL_BACK);
            bothCurls[p.motion == Particle::CURL] = true;
            EXPECT_FLOAT_EQ(p.position.x, 400.0f);
        }
        if (c.count >= 40) {
            EXPECT_TRUE(bothCurls[0] && bothCurls[1]) << c.count;
        }
        explosion->release();
    }
}

TEST(ParticleSprite, DeathOffTheScreenAndTheEmittersEnd) {
    auto* emitter = new ParticleSpritePSX(2);
    emitter->setLocation(400, 300);
    emitter->setLifetime(2.0, 0, 0);
    spritetest::Recorder listener;
    emitter->setFinishListener(&listener, nullptr);
    emitter->start();
    EXPECT_TRUE(emitter->isVisible());
    Particle& edge = emitter->particle(0);
    // One step takes it from 799 to 801, past the right edge at 800. It is dead before the loop
    // starts, so only the other particle keeps the emitter running, until the tick that brings its
    // age to 51.
    edge.position = util::Vector3D(799.0f, 300.0f);
    edge.velocity = util::Vector3D(2.0f, 0.0f);
    EXPECT_FALSE(emitter->updateParticle(edge, Screen)) << "left the screen";
    int frames = 0;
    while (emitter->isRunning() && frames < 100)
        emitter->tick(++frames, nullptr, nullptr);
    EXPECT_EQ(frames, 51) << "the other particle lives out its 50 frames";
    EXPECT_FALSE(emitter->isVisible());
    EXPECT_EQ(listener.heard.size(), 1u);
    EXPECT_TRUE(emitter->getBounds()->equals(Screen));
    emitter->release();
}

TEST(ParticleSprite, NoBatchDrawsNothingAndAsksAgain) {
    auto* emitter = new ParticleSpritePSX(10);
    emitter->setLocation(400, 300);
    emitter->setLifetime(2.0, 0, 0);
    emitter->start();
    auto* g = new NoParticleGraphics();
    // Drawing twice shows that a failed request is not remembered: the emitter asks again at the
    // next drawing and does not draw through a missing batch.
    emitter->draw(g);
    emitter->draw(g);
    EXPECT_EQ(g->asked, 2);
    EXPECT_FALSE(emitter->hasBatch());
    EXPECT_TRUE(g->log->cells.empty());
    g->release();
    emitter->release();
}

TEST(ParticleSprite, CloneCopiesTheParticles) {
    spritetest::SpriteGlobalsScope globals;
    lang::Class* explosionClass = lang::Class::forName("ExplosionSpritePSX");
    ASSERT_NE(explosionClass, nullptr);
    auto* made = static_cast<ExplosionSpritePSX*>(explosionClass->newInstance());
    EXPECT_EQ(made->getParticleCount(), 0);
    // An instance made through its class starts without particles, so the number has to be set
    // before start. The equal velocities below show that the clone takes over the particles as
    // they are and does not start new ones.
    made->setParticleCount(30);
    made->setLocation(100, 100);
    made->setLifetime(1.0, 0, 0);
    made->start();
    auto* copy = static_cast<ParticleSpritePSX*>(made->clone());
    EXPECT_TRUE(copy->isInstanceOf("ExplosionSpritePSX"));
    EXPECT_EQ(copy->getParticleCount(), 30);
    EXPECT_EQ(copy->particle(7).velocity.x, made->particle(7).velocity.x);
    EXPECT_TRUE(copy->isRunning());
    copy->release();
    made->release();
}

class ParticleDrawingTest : public GraphicsDXFixture {};

TEST_F(ParticleDrawingTest, HeadlessExplosionLightsPointsAroundItsCentre) {
    auto* explosion = new ExplosionSpritePSX(40);
    explosion->setLocation(48, 32);
    explosion->setLifetime(2.0, 0, 0);
    explosion->pointSize = 2.0f;
    explosion->setColors(1, argb(0xFFFFFFFFu), argb(0));
    explosion->start();
    // Three frames spread the points out from the centre. The 40 points of size 2 may overlap, so
    // only more than 20 lit pixels are asked for, not an exact number.
    for (int frame = 1; frame <= 3; ++frame)
        explosion->tick(frame, nullptr, nullptr);
    std::vector<uint32_t> back = paint([&](window::Graphics* p) {
        p->fillRectColor(0, 0, Width, Height, 0xFF000000u);
        explosion->draw(p);
    });
    int lit = 0;
    for (uint32_t pixel : back)
        lit += (pixel & 0xFFFFFFu) != 0;
    EXPECT_GT(lit, 20);
    EXPECT_TRUE(explosion->hasBatch());
    explosion->release();
}

TEST_F(ParticleDrawingTest, HeadlessFadeStartsFromTheParticlesOwnAlpha) {
    // On screen an opaque particle once fell to half brightness on the first frame of its fade.
    auto* emitter = new ParticleSpritePSX(1);
    emitter->setLocation(48, 32);
    emitter->setLifetime(2.0, 0, 0);
    emitter->fadePoint = 0.5f;
    emitter->pointSize = 4.0f;
    emitter->setColors(1, argb(0xFFFFFFFFu), argb(0));
    emitter->start();
    Particle& p = emitter->particle(0);
    std::vector<int> brightness;
    while (emitter->updateParticle(p, Screen)) {
        // Only ages 24 to 28 are painted: two before the fade and three in it. On black, the
        // brightness of a white point follows its alpha, about 255, 255, 245, 235 and 225; the
        // limit of 12 allows the step of 10 and some rounding.
        if (p.age < 24 || p.age > 28)
            continue;
        std::vector<uint32_t> back = paint([&](window::Graphics* g) {
            g->fillRectColor(0, 0, Width, Height, 0xFF000000u);
            emitter->draw(g);
        });
        brightness.push_back(int((at(back, 48, 32) >> 16) & 0xFF));
    }
    ASSERT_EQ(brightness.size(), 5u);
    EXPECT_GE(brightness[0], 250) << "opaque before the fade";
    for (size_t i = 1; i < brightness.size(); ++i)
        EXPECT_LE(brightness[i - 1] - brightness[i], 12) << "age " << 24 + i;
    emitter->release();
}
