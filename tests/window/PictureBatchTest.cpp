// Pictures asked for inside a batch wait for it and are then decoded together on several threads,
// each exactly as a load of its own would give it; pictures wanted at once still come at once.
#include "window/PictureBatch.h"

#include "platform/kernel/kernel_testing.h"
#include "tests/support/ArchiveBytes.h"
#include "tests/window/ImageFixtures.h"
#include "window/ImageWinDX.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// A width x height grey PNG whose pixel i has the level (seed + i) % 256.
std::string greyPng(int width, int height, int seed) {
    std::vector<int> levels;
    for (int i = 0; i < width * height; ++i)
        levels.push_back((seed + i) % 256);
    fixtures::Bytes bytes = fixtures::makePng(width, height, PNG_COLOR_TYPE_GRAY, 8, levels);
    return std::string(bytes.begin(), bytes.end());
}

uint32_t greyPixel(int seed, int i) {
    uint32_t level = uint32_t((seed + i) % 256);
    return 0xFF000000u | level << 16 | level << 8 | level;
}

// A picture loaded once and let go again: it has its name and size, and no pixels.
window::ImageWinDX* unloaded(const std::string& name) {
    auto* image = new window::ImageWinDX(lang::String(name.c_str()));
    image->unload();
    return image;
}

} // namespace

TEST(PictureBatch, PicturesAskedForInsideWaitAndThenDecodeTogether) {
    archive_bytes::ScratchFolder folder("picture-batch");
    const int sizes[][2] = {{31, 7}, {5, 40}, {64, 64}, {1, 1}, {120, 3}, {9, 9}};
    std::vector<window::ImageWinDX*> images;
    for (int i = 0; i < 6; ++i)
        images.push_back(unloaded(
            folder.write("p" + std::to_string(i) + ".png", greyPng(sizes[i][0], sizes[i][1], i))));
    const std::string mask = folder.write("mask.png", greyPng(1, 1, 255)); // white: transparent
    window::ImageWinDX* masked = unloaded(folder.write("m.png", greyPng(4, 4, 7)) + "|" + mask);
    // Gone between its first load and the batch's.
    const std::string gone = folder.write("gone.png", greyPng(2, 2, 0));
    window::ImageWinDX* missing = unloaded(gone);
    std::filesystem::remove(gone);
    const std::string wanted = folder.write("now.png", greyPng(3, 3, 9));
    window::ImageWinDX* needed = unloaded(wanted);
    kernel_testing::DebugCapture capture;
    {
        window::PictureBatch batch;
        for (window::ImageWinDX* image : images)
            image->load();
        images[2]->load(); // asked for twice: decoded once
        masked->load();
        missing->load();
        for (window::ImageWinDX* image : images)
            EXPECT_EQ(image->pixels, nullptr) << "waits for the batch";
        // Pixels asked for, and pictures made, inside a batch come at once.
        EXPECT_NE(needed->getPixels(), nullptr);
        window::ImageWinDX* made = new window::ImageWinDX(lang::String(wanted.c_str()));
        EXPECT_NE(made->pixels, nullptr);
        made->release();
        std::vector<window::ImageBase*> noted(images.begin(), images.end());
        noted.push_back(masked);
        noted.push_back(missing);
        EXPECT_EQ(batch.pictures(), noted) << "each once, in the order asked";

        batch.decode(3);
        for (int i = 0; i < 6; ++i) {
            ASSERT_NE(images[i]->pixels, nullptr) << i;
            const int count = sizes[i][0] * sizes[i][1];
            for (int p : {0, count / 2, count - 1})
                EXPECT_EQ(images[i]->pixels[p], greyPixel(i, p)) << i << " at " << p;
        }
        ASSERT_NE(masked->pixels, nullptr);
        EXPECT_EQ(masked->pixels[5] >> 24, 0u) << "the mask applied";
        EXPECT_EQ(masked->pixels[5] & 0xFFFFFF, greyPixel(7, 5) & 0xFFFFFF);
        EXPECT_EQ(missing->pixels, nullptr);
        EXPECT_TRUE(missing->loadFailed);
    }
    EXPECT_NE(capture.text().find(gone), std::string::npos)
        << "a picture that cannot load is named, as a load of its own would";

    // With the batch gone a load decodes at once again.
    images[0]->unload();
    images[0]->load();
    EXPECT_NE(images[0]->pixels, nullptr);

    for (window::ImageWinDX* image : images)
        image->release();
    masked->release();
    missing->release();
    needed->release();
}

TEST(PictureBatch, ABatchLeftUndecodedLetsItsPicturesGoAndAnInnerOneGivesWayToTheOuter) {
    archive_bytes::ScratchFolder folder("picture-batch-nested");
    window::ImageWinDX* first = unloaded(folder.write("a.png", greyPng(2, 2, 1)));
    window::ImageWinDX* second = unloaded(folder.write("b.png", greyPng(2, 2, 2)));
    {
        window::PictureBatch outer;
        {
            window::PictureBatch inner;
            first->load();
            EXPECT_EQ(inner.pictures().size(), 1u);
        } // never decoded
        EXPECT_EQ(first->pixels, nullptr);
        second->load();
        EXPECT_EQ(outer.pictures(), std::vector<window::ImageBase*>{second});
        outer.decode(2);
    }
    EXPECT_EQ(first->pixels, nullptr);
    EXPECT_NE(second->pixels, nullptr);
    first->release(); // the batch's references are gone: no leak under the sanitizer
    second->release();
}
