// A named picture drawn through the Direct3D graphics keeps only its alpha once its textures hold
// it and the pictures are told to let their pixels go: it draws, hit-tests and gives its pixels
// back as before; a picture drawn into keeps its own.
#include "tests/support/ArchiveBytes.h"
#include "tests/window/GraphicsDXFixture.h"
#include "tests/window/ImageFixtures.h"

#include <png.h>

#include <algorithm>

namespace {

// A width x height RGBA picture, alpha opaque, half and clear in turn.
fixtures::Bytes translucentPng(int width, int height) {
    std::vector<int> samples;
    const int alphas[] = {255, 128, 0};
    for (int i = 0; i < width * height; ++i) {
        samples.push_back((i * 37) & 0xFF);
        samples.push_back((i * 11) & 0xFF);
        samples.push_back((i * 5) & 0xFF);
        samples.push_back(alphas[i % 3]);
    }
    return fixtures::makePng(width, height, PNG_COLOR_TYPE_RGBA, 8, samples);
}

std::string written(archive_bytes::ScratchFolder& folder, const char* file,
                    const fixtures::Bytes& bytes) {
    return folder.write(file, std::string(bytes.begin(), bytes.end()));
}

} // namespace

class ImagePixelsLetGoTest : public GraphicsDXFixture {
protected:
    std::vector<uint32_t> drawn(window::ImageWinDX* picture) {
        std::vector<uint32_t> back = paint([&](window::Graphics* p) {
            p->fillRectColor(0, 0, Width, Height, 0xFF204060);
            EXPECT_TRUE(p->drawImage(picture, 3, 4));
        });
        window::ImageWinDX::letTexturedPixelsGo();
        return back;
    }

    archive_bytes::ScratchFolder folder{"pixels-let-go"};
};

TEST_F(ImagePixelsLetGoTest, ADrawnPictureKeepsOnlyItsAlphaUntilItsPixelsAreAskedFor) {
    const int w = 7, h = 5;
    const struct {
        const char* file;
        fixtures::Bytes png;
    } cases[] = {
        {"translucent.png", translucentPng(w, h)},
        {"opaque.png", fixtures::makePng(w, h, PNG_COLOR_TYPE_GRAY, 8, std::vector<int>(w * h, 90))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = written(folder, c.file, c.png);
        window::ImageWinDX* original = new window::ImageWinDX(lang::String(path.c_str()));
        ASSERT_NE(original->pixels, nullptr);
        const std::vector<uint32_t> decoded(original->pixels, original->pixels + w * h);
        original->release();

        window::ImageWinDX* picture = new window::ImageWinDX(lang::String(path.c_str()));
        const std::vector<uint32_t> first = drawn(picture);
        EXPECT_EQ(picture->pixels, nullptr);
        EXPECT_TRUE(picture->holdsPicture());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(picture->alphaAt(x, y), int(decoded[y * w + x] >> 24)) << x << "," << y;
        const bool opaque = std::all_of(decoded.begin(), decoded.end(),
                                        [](uint32_t pixel) { return pixel >> 24 == 0xFF; });
        EXPECT_EQ(picture->opaqueWithin(0, 0, w, h), opaque);
        EXPECT_EQ(drawn(picture), first);
        EXPECT_EQ(picture->pixels, nullptr) << "asked for nothing but a draw";
        // Whoever needs the pixels gets them exactly, and the textures stay as they were.
        ASSERT_NE(picture->getPixels(), nullptr);
        EXPECT_EQ(std::vector<uint32_t>(picture->pixels, picture->pixels + w * h), decoded);
        EXPECT_EQ(drawn(picture), first);
        picture->release();
    }
    // A picture drawn into keeps its own pixels: its name would not give them again.
    const std::string path = written(folder, "drawn-into.png", translucentPng(w, h));
    window::ImageWinDX* picture = new window::ImageWinDX(lang::String(path.c_str()));
    window::Graphics* into = picture->getGraphics();
    into->fillRectColor(0, 0, 2, 2, 0xFF00FF00);
    into->dispose();
    into->release();
    const std::vector<uint32_t> own(picture->pixels, picture->pixels + w * h);
    drawn(picture);
    ASSERT_NE(picture->pixels, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(picture->pixels, picture->pixels + w * h), own);
    picture->release();
}
