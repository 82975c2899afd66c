// How the DirectSound stand-in places a 3D buffer for the listener: rolloff from the minimum
// distance, the maximum distance, the cone and the balance between the sides.
#include "platform/audio/SoundBuffer.h"

#include <gtest/gtest.h>

namespace {

DS3DBUFFER at(float x, float y, float z) {
    DS3DBUFFER source = dsound::default3DBuffer();
    source.vPosition = {x, y, z};
    return source;
}

} // namespace

TEST(Sound3DTest, DistanceConeAndSideGiveTheGains) {
    const DS3DLISTENER listener = dsound::defaultListener();
    DS3DBUFFER far = at(0, 0, 50);
    far.flMaxDistance = 10.0f;
    DS3DBUFFER coned = at(0, 0, 1);
    coned.dwInsideConeAngle = 90;
    coned.dwOutsideConeAngle = 180;
    coned.lConeOutsideVolume = -2000; // facing away from the listener: a tenth of the level
    DS3DBUFFER headRelative = at(-2, 0, 0);
    headRelative.dwMode = DS3DMODE_HEADRELATIVE;
    const struct {
        const char* what;
        DS3DBUFFER source;
        DWORD flags;
        float left;
        float right;
    } cases[] = {
        {"at the listener", at(0, 0, 0), 0, 1.0f, 1.0f},
        {"inside the minimum distance, ahead", at(0, 0, 0.5f), 0, 1.0f, 1.0f},
        {"twice the minimum distance, ahead", at(0, 0, 2), 0, 0.5f, 0.5f},
        {"twice the minimum distance, right", at(2, 0, 0), 0, 0.0f, 0.5f},
        {"beyond the maximum distance", far, 0, 0.1f, 0.1f},
        {"beyond the maximum distance, muted there", far, DSBCAPS_MUTE3DATMAXDISTANCE, 0.0f, 0.0f},
        {"outside its cone", coned, 0, 0.1f, 0.1f},
        {"head-relative, left", headRelative, 0, 0.5f, 0.0f},
    };
    for (const auto& c : cases) {
        float left = -1, right = -1;
        dsound::gains3D(c.source, listener, c.flags, &left, &right);
        EXPECT_NEAR(c.left, left, 1e-4) << c.what;
        EXPECT_NEAR(c.right, right, 1e-4) << c.what;
    }
    // A listener turned to face +x hears a source at +x straight ahead.
    DS3DLISTENER turned = listener;
    turned.vOrientFront = {1, 0, 0};
    float left, right;
    dsound::gains3D(at(2, 0, 0), turned, 0, &left, &right);
    EXPECT_NEAR(0.5f, left, 1e-4);
    EXPECT_NEAR(0.5f, right, 1e-4);
}
