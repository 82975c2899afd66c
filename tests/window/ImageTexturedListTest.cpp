// The process-wide list of images that own textures, used from two threads: a loader lets go of
// images (some of them drawn, so held by the list) while the drawing thread makes textures and so
// makes the list and adds to it. Every image let go of on the other thread goes, the list's hold
// included, and the drawing thread's image stays and draws.
#include "tests/window/GraphicsDXFixture.h"

#include <atomic>
#include <thread>

namespace {

std::atomic<int> destroyed{0};

class CountedImage : public window::ImageWinDX {
public:
    CountedImage(int w, int h) : ImageWinDX(w, h, 2, false) { changed = 1; }
    ~CountedImage() override { ++destroyed; }
};

using ImageTexturedListTest = GraphicsDXFixture;

TEST_F(ImageTexturedListTest, ImagesLetGoOfOnAnotherThreadLeaveTheListWhileTheDrawingThreadAdds) {
    destroyed = 0;
    const std::vector<uint32_t> source = pattern(8, 8);
    window::ImageWinDX* kept = image(8, 8, source);

    // First without a list: the drawing thread makes it while the other thread releases.
    std::vector<window::ImageWinDX*> undrawn;
    for (int i = 0; i < 40; ++i)
        undrawn.push_back(new CountedImage(4, 4));
    std::thread loader([&] {
        for (window::ImageWinDX* each : undrawn)
            each->release();
    });
    paint([&](window::Graphics* p) { p->drawImage(kept, 0, 0); });
    loader.join();
    EXPECT_EQ(destroyed.load(), 40);

    // Then images the list holds, released while the drawing thread textures again.
    std::vector<window::ImageWinDX*> drawn;
    for (int i = 0; i < 20; ++i)
        drawn.push_back(new CountedImage(4, 4));
    paint([&](window::Graphics* p) {
        for (window::ImageWinDX* each : drawn)
            p->drawImage(each, 0, 0);
    });
    std::thread releaser([&] {
        for (window::ImageWinDX* each : drawn)
            each->release();
    });
    for (int i = 0; i < 20; ++i) {
        kept->changed = 1;
        paint([&](window::Graphics* p) { p->drawImage(kept, 0, 0); });
    }
    releaser.join();
    EXPECT_EQ(destroyed.load(), 60) << "an image the list held outlived its last other reference";

    std::vector<uint32_t> pixels = paint([&](window::Graphics* p) { p->drawImage(kept, 0, 0); });
    EXPECT_TRUE(near(at(pixels, 3, 3), source[3 * 8 + 3], 8));
    kept->release();
}

} // namespace
