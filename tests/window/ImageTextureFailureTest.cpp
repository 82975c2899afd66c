// Textures the device refuses to make: the image says so in the debug output (with the texture
// memory the device reports), keeps no textures (not even the tiles made before the refused one)
// and draws nothing, and the next draw after the device makes textures again builds them and
// draws the image whole, tiles and all.
#include "tests/window/GraphicsDXFixture.h"

using ImageTextureFailureTest = GraphicsDXFixture;

TEST_F(ImageTextureFailureTest, ARefusedTextureIsReportedAndTheNextDrawBuildsItAgain) {
    struct Case {
        const char* what;
        int maxSide; // the device's largest texture side: images wider get a grid of tiles
        int width, height;
        int madeFirst; // textures the device still makes before it refuses one
    };
    const Case cases[] = {{"one texture", 1024, 24, 16, 0},
                          {"a grid of four tiles", 32, 48, 40, 0},
                          {"the third tile of four, after two are made", 32, 48, 40, 2},
                          {"the last tile of four", 32, 48, 40, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        d3d9testing::adjustCaps([&](D3DCAPS9& caps) {
            caps.MaxTextureWidth = c.maxSide;
            caps.MaxTextureHeight = c.maxSide;
        });
        d3d9testing::setAvailableTextureMem(12345678);
        std::vector<uint32_t> source = pattern(c.width, c.height);
        window::ImageWinDX* picture = image(c.width, c.height, source);
        std::vector<uint32_t> empty = paint([](window::Graphics*) {});

        d3d9testing::failTextureCreations(-1, D3DERR_OUTOFVIDEOMEMORY, ~DWORD(0), c.madeFirst);
        std::vector<uint32_t> refused =
            paint([&](window::Graphics* p) { p->drawImage(picture, 4, 4); });
        EXPECT_NE(debug.text().find("Failed to create Texture...\nAvailable texture Mem = "
                                    "12345678\n"),
                  std::string::npos)
            << debug.text();
        EXPECT_EQ(picture->textures.size(), 0);
        EXPECT_EQ(refused, empty) << "nothing of the image is drawn";

        d3d9testing::failTextureCreations(0, D3D_OK);
        std::vector<uint32_t> drawn =
            paint([&](window::Graphics* p) { p->drawImage(picture, 4, 4); });
        int tiles =
            ((c.width + c.maxSide - 1) / c.maxSide) * ((c.height + c.maxSide - 1) / c.maxSide);
        EXPECT_EQ(picture->textures.size(), tiles);
        for (int y = 0; y < c.height; y += 7)
            for (int x = 0; x < c.width; x += 5)
                EXPECT_TRUE(near(at(drawn, 4 + x, 4 + y), source[y * c.width + x], 8))
                    << "at " << x << ", " << y;
        picture->release();
    }
}
