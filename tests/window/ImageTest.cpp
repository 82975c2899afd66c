// Images: lazy loading from files and archive items, format sniffing, blanks, copies, DIB
// sections and alpha masks.
#include "window/ImageWin32.h"
#include "window/ImageWinDX.h"

#include "lang/ResourceFile.h"
#include "platform/kernel/kernel_testing.h"
#include "tests/support/ArchiveBytes.h"
#include "tests/window/ImageFixtures.h"
#include "window/CDCWin32.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <string>

namespace {

using fixtures::Bytes;

// Copies by range instead of from a C string, so the zero bytes inside a PNG don't cut the text
// short.
std::string text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A width x height RGBA PNG whose pixel i is (i, 2i, 3i, 255 - i).
Bytes rgbaPng(int width, int height) {
    // Levels go in as plain ints and nothing wraps them here, so 3 * i has to stay within 255. The
    // largest picture below is 5 x 4, whose last pixel gives 3 * 19 = 57.
    std::vector<int> samples;
    for (int i = 0; i < width * height; ++i) {
        samples.push_back(i);
        samples.push_back(2 * i);
        samples.push_back(3 * i);
        samples.push_back(255 - i);
    }
    return fixtures::makePng(width, height, PNG_COLOR_TYPE_RGBA, 8, samples);
}

// The value a decoded pixel i of rgbaPng must have: alpha in the top byte, then red, green, blue,
// with the colour not scaled by alpha. Pixel 5 is 0xFA050A0F. Nothing is masked, so an i above 85
// would spill blue into green.
uint32_t rgbaPixel(int i) {
    return (uint32_t(255 - i) << 24) | (uint32_t(i) << 16) | (uint32_t(2 * i) << 8) |
           uint32_t(3 * i);
}

// A grey PNG (opaque) from grey levels.
Bytes greyPng(int width, int height, const std::vector<int>& levels) {
    return fixtures::makePng(width, height, PNG_COLOR_TYPE_GRAY, 8, levels);
}

} // namespace

TEST(Image, ClassNamesAndChains) {
    window::ImageWinDX* image = new window::ImageWinDX(2, 2, 1, false);
    EXPECT_STREQ(image->getClassName(), "ImageWinDX");
    for (const char* name : {"ImageWinDX", "ImageWin32", "ImageBase", "Object"})
        EXPECT_TRUE(image->isInstanceOf(name)) << name;
    EXPECT_FALSE(image->hasBitmap());
    image->release();
    window::ImageWin32* plain = new window::ImageWin32(2, 2, 1, false);
    EXPECT_STREQ(plain->getClassName(), "ImageWin32");
    EXPECT_FALSE(plain->isInstanceOf("ImageWinDX"));
    // The plain class gives no graphics to draw with, so callers have to expect null.
    EXPECT_EQ(plain->getGraphics(), nullptr);
    plain->release();
}

TEST(Image, DecodingSniffsTheFormat) {
    const Bytes png = rgbaPng(3, 2);
    window::ImageWinDX* image = new window::ImageWinDX(png.data(), int(png.size()));
    ASSERT_NE(image->pixels, nullptr);
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    EXPECT_TRUE(image->hasAlpha);
    EXPECT_TRUE(image->changed);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(image->pixels[i], rgbaPixel(i));

    // The same image object takes the next two decodes, so each must replace the pixels and flags
    // of the one before; hasAlpha, true after the PNG, has to fall back to false.
    const Bytes jpeg = fixtures::makeJpeg(2, 2, 1, Bytes(4, 200));
    image->decodeFromMemory(jpeg.data(), int(jpeg.size()));
    ASSERT_NE(image->pixels, nullptr);
    EXPECT_FALSE(image->hasAlpha);
    // JPEG is lossy even at quality 100, so the level may be off by a little. The low byte is
    // blue, which equals the grey level.
    EXPECT_NEAR(int(image->pixels[0] & 0xFF), 200, 3);

    // GifBuilder codes indexes for 16 colours, so the palette is filled up to 16 entries: black,
    // red, then 14 more blacks.
    Bytes palette = {0, 0, 0, 255, 0, 0};
    for (int i = 2; i < 16; ++i)
        palette.insert(palette.end(), {0, 0, 0});
    const Bytes gif =
        fixtures::GifBuilder(2, 1, palette, false).frame(0, 0, 2, 1, {1, 0}).trailer().bytes();
    image->decodeFromMemory(gif.data(), int(gif.size()));
    ASSERT_NE(image->pixels, nullptr);
    // The first index is 1, the red entry, and without a transparent index it comes out opaque.
    EXPECT_EQ(image->pixels[0], 0xFFFF0000u);
    image->release();
}

TEST(Image, ShortAndUnknownInput) {
    kernel_testing::DebugCapture capture;
    // Starts with a pixel of its own, so the null after the six-byte call shows that refused input
    // drops the old picture too.
    window::ImageWinDX* image = new window::ImageWinDX(1, 1, 1, false);
    const unsigned char junk[7] = {'n', 'o', 't', ' ', 'i', 'm', 'g'};
    image->decodeFromMemory(junk, 6); // too short to try: no flag
    EXPECT_EQ(image->pixels, nullptr);
    EXPECT_FALSE(image->loadFailed);
    image->decodeFromMemory(junk, 7); // tried as JPEG and failed
    EXPECT_EQ(image->pixels, nullptr);
    EXPECT_TRUE(image->loadFailed);
    image->release();
}

TEST(Image, WhileLoadingIsNotAllowedOnlyTheSizeIsKept) {
    const Bytes png = rgbaPng(5, 4);
    // Both settings are shared by every image in the process. Forcing is switched off and the
    // depth raised only around the constructor, and both are put back before the checks so that
    // later tests decode as usual.
    window::ImageBase::loadingForced = 0;
    ++window::ImageBase::loadingDepth;
    window::ImageWinDX* image = new window::ImageWinDX(png.data(), int(png.size()));
    --window::ImageBase::loadingDepth;
    window::ImageBase::loadingForced = 1;
    EXPECT_EQ(image->pixels, nullptr);
    EXPECT_EQ(image->width, 5);
    EXPECT_EQ(image->height, 4);
    // A decode that was held back is not a failure.
    EXPECT_FALSE(image->loadFailed);
    image->release();
}

TEST(Image, FilesLoadLazilyAndMissingOnesFailOnce) {
    archive_bytes::ScratchFolder folder("images");
    const Bytes png = rgbaPng(3, 2);
    // Exactly one buffer full, and several: the reads end with a read of 0 bytes.
    std::string exact = text(png);
    // The zeros come after the PNG's end chunk, so the picture still decodes the same; only the
    // file's length changes.
    exact.resize(8192, '\0');
    std::string large = text(png);
    // 20000 bytes are two full buffers of 8192 and a rest of 3616.
    large.resize(20000, '\0');
    for (const std::string& contents : {text(png), exact, large}) {
        const std::string path = folder.write("picture.png", contents);
        window::ImageWinDX* image = new window::ImageWinDX(lang::String(path.c_str()));
        ASSERT_NE(image->pixels, nullptr) << contents.size();
        // Pixel 5 is the last of the 3 x 2 picture, so the whole of it must have arrived.
        EXPECT_EQ(image->pixels[5], rgbaPixel(5));
        // Unloading keeps the size of a named image, and the next request reloads it.
        image->unload();
        EXPECT_EQ(image->pixels, nullptr);
        EXPECT_EQ(image->width, 3);
        EXPECT_NE(image->getPixels(), nullptr);
        image->release();
    }

    window::ImageWinDX* missing = new window::ImageWinDX(lang::String("/nonexistent/x.png"));
    EXPECT_EQ(missing->pixels, nullptr);
    EXPECT_TRUE(missing->loadFailed);
    // Asking again after the failure still gives null.
    EXPECT_EQ(missing->getPixels(), nullptr);
    missing->unload(); // clears the flag
    EXPECT_FALSE(missing->loadFailed);
    missing->release();

    // A name that is a folder reads as nothing: no pixels, no crash.
    window::ImageWinDX* folderImage = new window::ImageWinDX(
        lang::String(std::filesystem::temp_directory_path().string().c_str()));
    EXPECT_EQ(folderImage->pixels, nullptr);
    folderImage->release();
}

TEST(Image, ArchiveItemsByPlusName) {
    // Comes before the archive is added below: with no archive to search, a plus name has to fail
    // cleanly.
    window::ImageWinDX* noChain = new window::ImageWinDX(lang::String("+picture"));
    EXPECT_TRUE(noChain->loadFailed);
    noChain->release();

    archive_bytes::ScratchFolder folder("image-items");
    lang::ResourceFile::addResourceFile(
        folder.write("pictures.bin", archive_bytes::plain({{"picture", text(rgbaPng(2, 2))}}))
            .c_str());
    // The plus sign only marks the name as an archive item; the item itself is stored as
    // "picture".
    window::ImageWinDX* image = new window::ImageWinDX(lang::String("+picture"));
    ASSERT_NE(image->pixels, nullptr);
    EXPECT_EQ(image->pixels[3], rgbaPixel(3));
    image->release();
    // Here there is an archive to search but no such item, which sets the same flag.
    window::ImageWinDX* absent = new window::ImageWinDX(lang::String("+absent"));
    EXPECT_TRUE(absent->loadFailed);
    absent->release();
    // The picture's file bytes were not kept in the archive's directory: two unshared look-ups
    // give two items (an item cached there would be handed out to both).
    lang::ResourceItem* first =
        lang::ResourceFile::getRoot()->getItem(lang::String("picture"), false);
    lang::ResourceItem* second =
        lang::ResourceFile::getRoot()->getItem(lang::String("picture"), false);
    // Both items are released below, so a null has to end the test here.
    ASSERT_TRUE(first != nullptr && second != nullptr);
    EXPECT_NE(first, second);
    first->release();
    second->release();
    lang::ResourceFile::getRoot()->release();
}

TEST(Image, MasksTileAndNameTheirSource) {
    archive_bytes::ScratchFolder folder("masks");
    const std::string base = folder.write("base.png", text(rgbaPng(5, 3)));
    // 2 x 2 mask: black (opaque), white (transparent), 128, 64.
    const std::string mask = folder.write("mask.png", text(greyPng(2, 2, {0, 255, 128, 64})));
    const std::string other = folder.write("other.png", text(greyPng(1, 1, {255})));

    // The bar separates the picture's name from its mask's.
    window::ImageWinDX* image = new window::ImageWinDX(lang::String((base + "|" + mask).c_str()));
    ASSERT_NE(image->pixels, nullptr);
    EXPECT_TRUE(image->hasAlpha);
    // The alpha expected is 255 minus the mask's level: 0 gives 255, 255 gives 0, 128 gives 127
    // and 64 gives 191. It replaces the picture's own alpha: pixel 2 had 253 and must now have
    // 255.
    const uint32_t tile[2][2] = {{255, 0}, {127, 191}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            uint32_t p = image->pixels[y * 5 + x];
            // The mask repeats every two pixels both ways, so the corner pixel (4, 2) takes
            // tile[0][0] again.
            EXPECT_EQ(p >> 24, tile[y % 2][x % 2]) << x << "," << y;
            // The colour stays as decoded even where the alpha becomes 0.
            EXPECT_EQ(p & 0xFFFFFF, rgbaPixel(y * 5 + x) & 0xFFFFFF);
        }

    // A second mask replaces the first in the name, so a reload rebuilds the same result.
    window::ImageWinDX* second = new window::ImageWinDX(lang::String(other.c_str()));
    image->applyMask(second);
    // The old mask's name is gone, not followed by a second bar.
    EXPECT_STREQ(image->name.getBytes(), (base + "|" + other).c_str());
    // The white 1 x 1 mask covers every pixel, and 255 - 255 leaves alpha 0.
    EXPECT_EQ(image->pixels[0] >> 24, 0u);
    second->release();

    // A mask that cannot load changes nothing (and does not hang).
    window::ImageWinDX* noMask =
        new window::ImageWinDX(lang::String((base + "|/nonexistent.png").c_str()));
    ASSERT_NE(noMask->pixels, nullptr);
    // Pixel 1 keeps its own alpha of 254, which any applied mask level other than 1 would have
    // changed.
    EXPECT_EQ(noMask->pixels[1], rgbaPixel(1));
    noMask->release();
    image->release();
}

TEST(Image, BlankImagesAndTheirLimits) {
    window::ImageWinDX* image = new window::ImageWinDX(3, 2, 1, false);
    ASSERT_NE(image->pixels, nullptr);
    // A blank starts as clear black, alpha included.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(image->pixels[i], 0u);
    EXPECT_TRUE(image->name.isEmpty());
    image->unload(); // no name: the size goes too
    EXPECT_EQ(image->width, 0);
    EXPECT_EQ(image->height, 0);
    // 70000 * 70000 is 4,900,000,000; cut to 32 bits it would be 605,032,704, a believable count
    // far too small for the picture.
    image->createBlank(70000, 70000, 1, false); // does not fit 32 bits
    EXPECT_EQ(image->pixels, nullptr);
    EXPECT_EQ(image->width, 0);
    // A negative side is refused in the same way, leaving no pixels.
    image->createBlank(-1, 5, 1, false);
    EXPECT_EQ(image->pixels, nullptr);
    image->release();
}

TEST(Image, DibSectionsHoldThePixelsForGdi) {
    // The last argument asks for the DIB section straight away.
    window::ImageWin32* image = new window::ImageWin32(4, 3, 1, true);
    ASSERT_TRUE(image->hasBitmap());
    ASSERT_NE(image->pixels, nullptr);
    image->updateSize();
    EXPECT_EQ(image->width, 4);
    EXPECT_EQ(image->height, 3);
    window::CDCWin32* holder = image->getMemoryDC();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->window, nullptr);
    // The holder is made once and handed out again, so two callers share one device context.
    EXPECT_EQ(image->getMemoryDC(), holder);
    // Unloading takes the bitmap and its device context together, so the holder fetched above must
    // not be used from here on.
    image->unload();
    EXPECT_FALSE(image->hasBitmap());
    EXPECT_EQ(image->dc, nullptr);
    image->release();

    // Pixels made first move into the DIB section.
    const Bytes png = rgbaPng(3, 2);
    window::ImageWin32* decoded = new window::ImageWin32(png.data(), int(png.size()));
    decoded->createBitmap();
    ASSERT_TRUE(decoded->hasBitmap());
    // The pixels pointer may differ after the move, so it is read again from the image; pixel 4
    // must still be 0xFB04080C.
    EXPECT_EQ(decoded->pixels[4], rgbaPixel(4));
    decoded->release();

    // An image that never has a DIB section.
    window::ImageWinDX* screen = new window::ImageWinDX(2, 2, 1, true);
    // The argument that gave ImageWin32 a bitmap above has no such effect on ImageWinDX, and so
    // there is no memory DC either.
    EXPECT_FALSE(screen->hasBitmap());
    EXPECT_EQ(screen->getMemoryDC(), nullptr);
    screen->release();
}

TEST(Image, CopiesKeepPixelsKindAndName) {
    const Bytes png = rgbaPng(3, 2);
    window::ImageWin32* source = new window::ImageWin32(png.data(), int(png.size()));
    // Gives the source a DIB section, so the copy has a kind to keep as well as pixels.
    source->createBitmap();
    window::ImageWin32* copy = source->createCopy();
    EXPECT_STREQ(copy->getClassName(), "ImageWin32");
    EXPECT_TRUE(copy->hasBitmap());
    EXPECT_TRUE(copy->hasAlpha);
    // The copy owns its storage, so drawing into one leaves the other alone.
    EXPECT_NE(copy->pixels, source->pixels);
    EXPECT_EQ(copy->pixels[5], rgbaPixel(5));

    window::ImageWinDX* screen = new window::ImageWinDX(png.data(), int(png.size()));
    window::ImageWin32* screenCopy = screen->createCopy();
    // createCopy returns the base type, but the object made is of the source's own class.
    EXPECT_STREQ(screenCopy->getClassName(), "ImageWinDX");
    EXPECT_EQ(screenCopy->pixels[2], rgbaPixel(2));

    // A destination of another size is made again at the source's size.
    window::ImageWinDX* small = new window::ImageWinDX(1, 1, 1, false);
    source->copyTo(small);
    EXPECT_EQ(small->width, 3);
    EXPECT_EQ(small->height, 2);
    EXPECT_EQ(small->pixels[5], rgbaPixel(5));
    // The flag is set on the destination as after a decode.
    EXPECT_TRUE(small->changed);

    // A source without pixels unloads the destination.
    window::ImageWinDX* empty = new window::ImageWinDX(lang::String("/nonexistent.png"));
    empty->copyTo(small);
    EXPECT_EQ(small->pixels, nullptr);

    // The list's type is spelled out because the pointers are of two classes, from which a bare
    // braced list could not deduce one. Each image is released once, copies included, as
    // createCopy hands its caller a reference.
    for (lang::Object* o :
         std::initializer_list<lang::Object*>{source, copy, screen, screenCopy, small, empty})
        o->release();
}
