// The win's fireworks on the loaded canvas: where a rocket starts, how it is turned and where it
// bursts, near the middle and at both edges; the burst at the tip of a rocket turned any way; the
// one-frame flight while the presentation is skipped.
#include "tests/shell/FennimoorCanvasFixture.h"

#include "sprite/ExplosionSpritePSX.h"

#include <algorithm>
#include <cmath>

namespace {

using CanvasFireworks = LoadedCanvas;

// Drives the rockets and their bursts on an 800 x 600 canvas that is loaded anew for each test. A
// rocket and its explosion share one index. launchFirework turns and starts the rocket, stepFrame
// moves it, and the event "Set off firework = n" hides it and starts the burst; some tests send
// that event themselves and so skip the flight. The sounds noted in played tell launch from burst.
constexpr int Width = 800;
constexpr int Height = 600;

// The angle a rocket launched from (launchX, Height) towards the target is turned to, as the
// sprite keeps angles: 0 to 360.
double expectedTurn(int launchX, int targetX, int targetY) {
    // Screen y grows downwards, hence Height - targetY. Taking the result from 90 makes 0 straight
    // up and turns to the right positive: from (300, 600) to (400, 500) atan2 gives 45, so the
    // turn is 45.
    double angle = 90.0 - std::atan2(double(Height - targetY), double(targetX - launchX)) * 180.0 /
                              3.14159265358979323846;
    // A target to the left gives a negative angle: from (500, 600) to (400, 500) it is 90 - 135 =
    // -45, kept as 315.
    return angle < 0.0 ? angle + 360.0 : angle;
}

// The static_cast checks nothing at run time, so it holds only while the canvas builds its
// explosions of this class.
sprite::ParticleSpritePSX* burst(FennimoorCanvas* canvas, int n) {
    return static_cast<sprite::ParticleSpritePSX*>(canvas->getFireworkExplosion(n));
}

// The launch point is held only to a range, so each target gets twelve rounds, and the turn must
// fit whatever point the round used.
TEST_F(CanvasFireworks, ARocketRisesFromTheBottomNearItsTargetAndBurstsOnIt) {
    struct Target {
        int x, y;
    };
    // The middle, the titles of the win box, both edges and a target low over the table.
    const Target targets[] = {{400, 100}, {150, 130}, {370, 130}, {0, 300},
                              {4, 20},    {800, 300}, {796, 40},  {400, 590}};
    sprite::SpriteBase* rocket = canvas->getFireworkRocket(3);
    ASSERT_NE(rocket, nullptr);
    for (const Target& target : targets) {
        for (int round = 0; round < 12; ++round) {
            SCOPED_TRACE(testing::Message() << "target " << target.x << "," << target.y);
            // Empties played, so that entry 0 is this round's launch and entry 1 its burst.
            canvas->forget();
            int frames = 0;
            canvas->launchFirework(3, target.x, target.y, frames);
            EXPECT_EQ(canvas->played, std::vector<int>{8});
            EXPECT_GE(frames, 5);
            EXPECT_LE(frames, 25);
            ASSERT_TRUE(rocket->isVisible());

            // Where it was launched from, read back through the turn's offsets.
            const int gain = (rocket->getBounds()->width - rocket->getWidth()) >> 1;
            // A 14 x 44 sprite with turned bounds of 44 x 14 gives a gain and a drop of 15 each.
            const int drop = (rocket->getHeight() - rocket->getBounds()->height) >> 1;
            const double turn = rocket->getRotation();
            // The tip of a rocket turned right lies gain to the right of its x, so it is placed
            // gain to the left of the launch point; a left turn mirrors this. The tip thus starts
            // exactly on (launchX, Height).
            const int offsetX = turn <= 90.0 ? -gain : gain;
            const int launchX = rocket->getX() - offsetX;
            // The range is cut at the canvas edges: target x 4 allows 0 to 204, target x 796
            // allows 596 to 800.
            EXPECT_GE(launchX, std::max(0, target.x - 200));
            EXPECT_LE(launchX, std::min(Width, target.x + 200));
            EXPECT_EQ(rocket->getY(), Height - drop);
            // The fmod lets a turn kept as 360 equal one of 0.
            EXPECT_NEAR(std::fmod(turn, 360.0),
                        std::fmod(expectedTurn(launchX, target.x, target.y), 360.0), 1e-6);

            // Allows one step more than the flight's frames; the bound makes a rocket that never
            // arrives fail below instead of looping on.
            for (int i = 0; i <= frames && rocket->isVisible(); ++i)
                canvas->stepFrame();
            EXPECT_FALSE(rocket->isVisible());
            EXPECT_EQ(rocket->getFinishListener(), nullptr);
            sprite::ParticleSpritePSX* explosion = burst(canvas, 3);
            EXPECT_TRUE(explosion->isVisible());
            EXPECT_TRUE(explosion->isRunning());
            EXPECT_EQ(explosion->getCentreX(), target.x);
            EXPECT_EQ(explosion->getCentreY(), target.y);
            // Must stop the test on failure, since played[1] is read next.
            ASSERT_EQ(canvas->played.size(), 2u);
            EXPECT_GE(canvas->played[1], 9);
            EXPECT_LE(canvas->played[1], 11);
        }
    }
}

// Places the rocket by hand and sends the arrival itself, so only the reckoning of the tip is
// tested.
TEST_F(CanvasFireworks, TheBurstIsAtTheTipOfARocketTurnedAnyWay) {
    // The rocket is 14 x 44; turned, its bounds grow sideways and the tip moves with them.
    struct Case {
        double angle;
        // The expected centre of the burst for a rocket at (300, 200): at 90 degrees both offsets
        // are 15, which gives (315, 215).
        int x, y;
    };
    const Case cases[] = {{0.0, 300, 200},  {45.0, 313, 202}, {90.0, 315, 215},
                          {180.0, 300, 200}, {270.0, 285, 215}, {315.0, 287, 202}};
    sprite::SpriteBase* rocket = canvas->getFireworkRocket(5);
    ASSERT_NE(rocket, nullptr);
    ASSERT_EQ(rocket->getWidth(), 14);
    ASSERT_EQ(rocket->getHeight(), 44);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        // rotate adds to the present angle, so the difference is passed: going from 45 to 90 turns
        // by 45.
        rocket->rotate(c.angle - rocket->getRotation());
        rocket->setLocation(300, 200);
        rocket->setVisible(true);
        lang::String arrived("Set off firework = 5");
        canvas->onNamedEvent(rocket, &arrived);
        EXPECT_FALSE(rocket->isVisible());
        EXPECT_EQ(burst(canvas, 5)->getCentreX(), c.x);
        EXPECT_EQ(burst(canvas, 5)->getCentreY(), c.y);
    }
}

TEST_F(CanvasFireworks, TheBurstTakesTheLookOfTheWinsFireworks) {
    sprite::SpriteBase* rocket = canvas->getFireworkRocket(0);
    ASSERT_NE(rocket, nullptr);
    rocket->setLocation(100, 100);
    lang::String arrived("Set off firework = 0");
    // No sender is given, so the handler has to find the rocket by the number in the name.
    canvas->onNamedEvent(nullptr, &arrived);
    sprite::ParticleSpritePSX* explosion = burst(canvas, 0);
    EXPECT_TRUE(explosion->isRunning());
    EXPECT_EQ(explosion->getParticleCount(), 200);
    EXPECT_FLOAT_EQ(explosion->speedFactor, 4.0f);
    EXPECT_FLOAT_EQ(explosion->fadePoint, 0.5f);
    EXPECT_FLOAT_EQ(explosion->pointSize, 14.0f);
    EXPECT_LT(explosion->getMinimumLifetime(), explosion->getMaximumLifetime());
    const sprite::Particle& spark = explosion->particle(0);
    EXPECT_FLOAT_EQ(spark.friction.x, 0.99f);
    EXPECT_FLOAT_EQ(spark.friction.y, 0.98f);
    // Compared as a whole, so a further motion flag fails too.
    EXPECT_EQ(spark.motion, sprite::Particle::DAMPING | sprite::Particle::ACCELERATION);
    EXPECT_NE(spark.image, nullptr);
}

TEST_F(CanvasFireworks, ANameWithoutAKnownRocketSetsNothingOff) {
    // "1x" must not be read as 1, and the last number is too large for a 32-bit int.
    const char* names[] = {"Set off firework = 7", "Set off firework = ", "Set off firework = x",
                           "Set off firework = 1x", "Set off firework = 99999999999"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        lang::String text(name);
        canvas->onNamedEvent(nullptr, &text);
        EXPECT_TRUE(canvas->played.empty());
        for (int i = 0; i < FennimoorCanvas::FIREWORK_COUNT; ++i)
            EXPECT_FALSE(burst(canvas, i)->isRunning());
    }
}

TEST_F(CanvasFireworks, WhileSkippingARocketFliesForOneFrame) {
    canvas->setSkipAnimation(true);
    for (int round = 0; round < 5; ++round) {
        int frames = 0;
        canvas->launchFirework(1, 600, 150, frames);
        // An ordinary flight takes 5 to 25 frames, so 1 can only come from skipping.
        EXPECT_EQ(frames, 1);
        canvas->stepFrame();
        // The second step is the same one-frame allowance as in the flight loop of the first test.
        canvas->stepFrame();
        EXPECT_FALSE(canvas->getFireworkRocket(1)->isVisible());
        EXPECT_TRUE(burst(canvas, 1)->isRunning());
    }
}

} // namespace
