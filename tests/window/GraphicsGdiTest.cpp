// The GDI drawing surfaces: a window-DC graphics on a memory DC, the image graphics on an
// image's DIB, and the centred draws of the screen images' graphics.
#include "window/GraphicsIWin32.h"
#include "window/GraphicsIWinDX.h"
#include "window/GraphicsWWin32.h"

#include "platform/gdi/gdi.h"
#include "util/Region.h"
#include "window/CDCWin32.h"
#include "window/FancyHelper.h"
#include "window/Font.h"
#include "window/ImageWin32.h"
#include "window/ImageWinDX.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr uint32_t kBackground = 0xFF102030;

// An image with a DIB section, every pixel the background.
window::ImageWin32* dibImage(int width, int height, uint32_t fill = kBackground) {
    window::ImageWin32* image = new window::ImageWin32(width, height, 2, true);
    for (int i = 0; i < width * height; ++i)
        image->pixels[i] = fill;
    return image;
}

window::ImageWinDX* plainImage(int width, int height, uint32_t fill) {
    window::ImageWinDX* image = new window::ImageWinDX(width, height, 2, false);
    for (int i = 0; i < width * height; ++i)
        image->pixels[i] = fill;
    return image;
}

// One line per row: '.' background, '#' a pixel whose colour bytes are rgb, '?' anything else.
std::string grid(window::ImageBase* image, uint32_t rgb) {
    std::string out;
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            uint32_t p = image->pixels[y * image->width + x];
            out += p == kBackground ? '.' : ((p & 0xFFFFFF) == (rgb & 0xFFFFFF) ? '#' : '?');
        }
        out += '\n';
    }
    return out;
}

} // namespace

TEST(GraphicsGdi, ClassNamesAndChains) {
    window::ImageWinDX* image = plainImage(2, 2, kBackground);
    window::Graphics* g = image->getGraphics();
    EXPECT_STREQ(g->getClassName(), "GraphicsIWinDX");
    for (const char* name :
         {"GraphicsIWinDX", "GraphicsIWin32", "GraphicsWWin32", "Graphics", "Object"})
        EXPECT_TRUE(g->isInstanceOf(name)) << name;
    EXPECT_FALSE(g->isInstanceOf("GraphicsWWinDX"));
    g->release();
    image->release();
}

TEST(GraphicsGdi, PixelAccessThroughTheImage) {
    window::ImageWinDX* image = plainImage(4, 3, 0xFF808080);
    window::GraphicsIWinDX g(image, nullptr);
    g.translate(1, 1);
    g.setColor(0x00112233u);
    g.plot(0, 0); // alpha forced opaque
    EXPECT_EQ(image->pixels[1 * 4 + 1], 0xFF112233u);
    image->changed = 0;
    g.setPixel(1, 0, 0x00FFFFFFu); // alpha 0: colour kept, made opaque
    EXPECT_EQ(image->pixels[1 * 4 + 2], 0xFF808080u);
    EXPECT_TRUE(image->changed);
    g.setPixel(2, 0, 0x80FF0000u); // (128 x 128 + 255 x 128) / 256 = 191
    EXPECT_EQ(image->pixels[1 * 4 + 3], 0xFFBF4040u);
    g.setPixel(0, 1, 0xFF010203u);
    EXPECT_EQ(g.getPixel(0, 1), 0xFF010203u);
    // Outside the image: nothing happens, 0 is read.
    const std::vector<uint32_t> before(image->pixels, image->pixels + 12);
    for (int x : {-2, 3, 100}) {
        g.plot(x, 0);
        g.setPixel(x, 0, 0xFFFFFFFFu);
        EXPECT_EQ(g.getPixel(x, 0), 0u);
        g.plot(0, x);
    }
    EXPECT_EQ(std::vector<uint32_t>(image->pixels, image->pixels + 12), before);
    image->release();
}

TEST(GraphicsGdi, ThinLinesGoThroughPlotThickOnesThroughAPen) {
    window::ImageWin32* image = dibImage(6, 5);
    window::GraphicsIWin32 g(image, nullptr);
    g.setColor(0xFFFF0000u);
    g.translate(1, 0);
    g.drawLine(0, 1, 3, 1, 1); // the origin added by plot; GDI leaves out the end point
    EXPECT_EQ(grid(image, 0xFF0000), "......\n.###..\n......\n......\n......\n");
    EXPECT_EQ(image->pixels[6 + 1], 0xFFFF0000u);
    g.setColor(0xFF00FF00u);
    g.drawLine(0, 3, 3, 3, 2); // pen of width 2, moved by the origin
    GdiFlush();
    // Rows 2 and 3, with round caps one pixel beyond each end: x 0 to 4 once moved by the origin.
    EXPECT_EQ(grid(image, 0x00FF00), "......\n.???..\n#####.\n#####.\n......\n");
    image->release();
}

TEST(GraphicsGdi, FillsOpaqueTranslucentAndThroughGdi) {
    window::ImageWin32* image = dibImage(5, 4);
    window::GraphicsIWin32 g(image, nullptr);
    g.setColor(0x80FF8000u);
    g.getFancyHelper()->red = 64; // colour factors apply to the opaque fill
    g.fillRect(-1, -1, 3, 2);
    EXPECT_EQ(image->pixels[0], 0xFF7F8000u);
    EXPECT_EQ(image->pixels[1], 0xFF7F8000u);
    EXPECT_EQ(image->pixels[2], kBackground);
    EXPECT_EQ(g.getFancyHelper(), g.getFancyHelper());

    g.fillRectBlended(3, 2, 5, 5, 0x80FFFFFFu);
    // 0x10 + ((0xFF - 0x10) x 128 >> 8) = 0x87, and so on
    EXPECT_EQ(image->pixels[2 * 5 + 3], 0xFF878F97u);
    EXPECT_EQ(image->pixels[2 * 5 + 2], kBackground);

    g.fillRectColor(0, 3, 2, 1, 0xFF0000FFu); // GDI: alpha 0 in what it touches
    GdiFlush();
    EXPECT_EQ(image->pixels[3 * 5 + 0], 0x000000FFu);
    EXPECT_EQ(image->pixels[3 * 5 + 2], kBackground);
    image->release();
}

TEST(GraphicsGdi, ClipRectLimitsSoftwareAndGdiDrawing) {
    window::ImageWin32* image = dibImage(6, 4);
    {
        window::GraphicsIWin32 g(image, nullptr);
        g.translate(1, 1);
        g.clipRect(0, 0, 3, 2); // image clip (1, 1, 3, 2)
        EXPECT_TRUE(g.clip.equals(util::Rectangle(1, 1, 3, 2)));
        g.setColor(0xFF00FF00u);
        g.fillRect(-5, -5, 20, 20);
        EXPECT_EQ(grid(image, 0x00FF00), "......\n.###..\n.###..\n......\n");
        // The DC taken later gets the same clip.
        g.fillRectColor(-5, -5, 20, 20, 0xFF0000FFu);
        GdiFlush();
        EXPECT_EQ(grid(image, 0x0000FF), "......\n.###..\n.###..\n......\n");
        util::Rectangle bounds = g.getClipBounds();
        EXPECT_TRUE(bounds.equals(util::Rectangle(1, 1, 3, 2)));
        // A translucent fill walks the DC's clip region.
        g.fillRectBlended(-5, -5, 20, 20, 0xFFFF0000u); // alpha 255 mixes to 254 parts
        EXPECT_EQ(grid(image, 0xFE0000), "......\n.###..\n.###..\n......\n");
    }
    image->release();
}

TEST(GraphicsGdi, ImagesDrawnByGdiOrBySoftware) {
    window::ImageWin32* target = dibImage(4, 3);
    window::ImageWin32* opaque = dibImage(2, 1, 0xFFAA0000);
    opaque->hasAlpha = 0;
    window::ImageWinDX* translucent = plainImage(2, 1, 0x800000FF);
    translucent->hasAlpha = 1;
    window::GraphicsIWin32 g(target, nullptr);
    g.translate(1, 1);
    EXPECT_TRUE(g.drawImage(opaque, 0, 0)); // BitBlt
    GdiFlush();
    EXPECT_EQ(target->pixels[1 * 4 + 1] & 0xFFFFFF, 0xAA0000u);
    EXPECT_TRUE(g.drawImage(translucent, 1, 1));       // software blend at (2, 2)
    EXPECT_EQ(target->pixels[2 * 4 + 2], 0xBF081097u); // all four channels mixed
    EXPECT_EQ(target->pixels[2 * 4 + 1], kBackground);
    // Additive mode, with the modulation colour halving the alpha.
    EXPECT_EQ(g.setPixelMode(1), 0);
    g.setModulationColor(0x40808080u);
    EXPECT_TRUE(g.drawImage(translucent, -1, -1)); // at (0, 0)
    EXPECT_EQ(target->pixels[0], 0xFF10206Fu);
    EXPECT_TRUE(target->changed);
    // An image without pixels draws nothing.
    window::ImageWinDX* missing = new window::ImageWinDX(lang::String("/nonexistent.png"));
    EXPECT_FALSE(g.drawImage(missing, 0, 0));
    missing->release();
    translucent->release();
    opaque->release();
    target->release();
}

TEST(GraphicsGdi, BlendedImagesUseTheBlitBlock) {
    window::ImageWinDX* target = plainImage(3, 3, 0xFF000000);
    window::ImageWinDX* dot = plainImage(1, 1, 0xFFFFFFFF);
    window::GraphicsIWinDX g(target, nullptr);
    window::FancyHelper* block = g.getFancyHelper();
    block->shadow = true;
    block->shadowDx = 1;
    block->shadowDy = 1;
    target->pixels[4] = 0xFF808080;
    EXPECT_TRUE(g.drawImageBlended(dot, 0, 0));
    EXPECT_EQ(target->pixels[0], 0xFFFFFFFFu);
    EXPECT_EQ(target->pixels[4], 0xFF414141u); // the shadow under (1, 1)
    EXPECT_EQ(block->width, 1);
    dot->release();
    target->release();
}

TEST(GraphicsGdi, CentredDrawsOfTheScreenImageGraphics) {
    window::ImageWinDX* target = plainImage(8, 6, kBackground);
    // 4 x 2 source: left half red, right half green.
    window::ImageWinDX* source = plainImage(4, 2, 0xFFFF0000);
    source->pixels[2] = source->pixels[3] = source->pixels[6] = source->pixels[7] = 0xFF00FF00;
    window::GraphicsIWinDX g(target, nullptr);
    // The right half (2, 0, 2, 2) centred on (3, 2): lands at (2, 1).
    EXPECT_TRUE(
        g.drawImageTransformed(source, 3, 2, util::Rectangle(2, 0, 2, 2), 2.0, 2.0, 45.0, 1));
    EXPECT_EQ(grid(target, 0x00FF00),
              "........\n..##....\n..##....\n........\n........\n........\n");

    // A child made by create shares the block, keeps the origin and the clip.
    window::Graphics* child = g.create();
    EXPECT_EQ(child->getFancyHelper(), g.getFancyHelper());
    child->translate(3, 3);
    EXPECT_TRUE(child->drawImageTransformed(source, 1, 1, util::Rectangle(0, 0, 2, 2), 1, 1, 0, 0));
    EXPECT_EQ(grid(target, 0xFF0000),
              "........\n..??....\n..??....\n...##...\n...##...\n........\n");
    child->dispose();
    child->release();
    source->release();
    target->release();
}

TEST(GraphicsGdi, TextIntoAnImage) {
    window::ImageWin32* image = dibImage(40, 14);
    window::Font* font = new window::Font("Arial");
    {
        window::GraphicsIWin32 g(image, nullptr);
        g.setFont(font);
        g.setColor(0xFFFFFFFFu);
        g.drawString(lang::String("Hi"), 1, 10);
        GdiFlush();
        int inked = 0;
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 40; ++x)
                if (image->pixels[y * 40 + x] != kBackground) {
                    ++inked;
                    EXPECT_LT(x, 16) << "ink beyond the text";
                    EXPECT_EQ(image->pixels[y * 40 + x] >> 24, 0u); // GDI's alpha
                }
        EXPECT_GT(inked, 8);
        // Text in a rectangle that cannot hold it is cut with an ellipsis, inside the box.
        g.setColor(0xFF00FF00u);
        g.drawStringInRect(lang::String("Wonderful things"), util::Rectangle(20, 0, 18, 14));
        GdiFlush();
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 20; ++x)
                EXPECT_NE(image->pixels[y * 40 + x] & 0xFFFFFF, 0x00FF00u);
    }
    font->release();
    image->release();
}

TEST(GraphicsGdi, WindowGraphicsOnADcHolder) {
    window::ImageWin32* canvas = dibImage(8, 8);
    window::CDCWin32* holder = canvas->getMemoryDC();
    window::GraphicsWWin32* g = new window::GraphicsWWin32(holder);
    // 32 bits x 1 plane is not above 256: the halftone palette is made (a no-op on 32 bits).
    EXPECT_NE(g->palette, nullptr);
    EXPECT_FALSE(g->drawImageTransformed(canvas, 0, 0, util::Rectangle(), 1, 1, 0, 0));
    g->setColor(0xFF00FF00u);
    g->translate(2, 2);
    g->fillOval(0, 0, 4, 4); // the origin is not added
    GdiFlush();
    EXPECT_EQ(canvas->pixels[1 * 8 + 1] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(canvas->pixels[7 * 8 + 7], kBackground);

    // Counts below 1 draw nothing.
    const std::vector<uint32_t> before(canvas->pixels, canvas->pixels + 64);
    const int xs[1] = {0}, ys[1] = {0};
    for (int count : {0, -3}) {
        window::Polygon polygon = {xs, ys, count};
        g->drawPolyline(polygon, 3);
        g->drawPolygon(polygon);
        g->fillPolygon(polygon);
        g->drawLines(xs, count, 0, 0, 1);
        g->fillPolygonPoints(xs, count, 0, 0, 1);
    }
    GdiFlush();
    EXPECT_EQ(std::vector<uint32_t>(canvas->pixels, canvas->pixels + 64), before);

    // A filled polygon with the origin added.
    const int px[4] = {0, 3, 3, 0}, py[4] = {0, 0, 3, 3};
    g->setColor(0xFFFF0000u);
    g->fillPolygon(window::Polygon{px, py, 4});
    GdiFlush();
    EXPECT_EQ(canvas->pixels[3 * 8 + 3] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(canvas->pixels[1 * 8 + 1] & 0xFFFFFF, 0x00FF00u);

    // Clipping: exclude a block, then read the region back.
    g->excludeClipRect(0, 0, 2, 2); // (2, 2)-(4, 4) in the device
    util::Region* region = g->getClipRegion();
    EXPECT_FALSE(region->intersects(util::Rectangle(3, 3, 1, 1)));
    EXPECT_TRUE(region->intersects(util::Rectangle(5, 5, 1, 1)));
    region->release();
    g->clipRect(0, 0, 4, 4);
    EXPECT_TRUE(g->getClipBounds().equals(util::Rectangle(2, 2, 4, 4)));

    // A child shares the DC; disposing both restores it.
    window::Graphics* child = g->create();
    EXPECT_EQ(child->getOriginX(), 2);
    child->dispose();
    child->release();
    g->dispose();
    EXPECT_EQ(g->dc, nullptr);
    g->release();
    window::GraphicsWWin32* fresh = new window::GraphicsWWin32(canvas->getMemoryDC());
    EXPECT_TRUE(fresh->getClipBounds().equals(util::Rectangle(0, 0, 8, 8)));
    fresh->release();
    canvas->release();
}

TEST(GraphicsGdi, WindowGraphicsBlitsDibImagesAndDrawsCurves) {
    window::ImageWin32* canvas = dibImage(10, 10);
    window::ImageWin32* tile = dibImage(2, 2, 0xFFABCDEF);
    window::GraphicsWWin32 g(canvas->getMemoryDC());
    g.translate(1, 1);
    EXPECT_TRUE(g.drawImage(tile, 2, 3));
    GdiFlush();
    EXPECT_EQ(canvas->pixels[4 * 10 + 3] & 0xFFFFFF, 0xABCDEFu);
    EXPECT_EQ(canvas->pixels[4 * 10 + 5], kBackground);
    EXPECT_NE(g.memoryDC, nullptr);
    // The shared memory DC learnt its own bitmap by selecting the size grip in and out, and holds
    // it again after each blit: a second image blits its own pixels, not the first one's.
    EXPECT_NE(g.memoryBitmap, nullptr);
    EXPECT_NE(g.memoryBitmap, window::GraphicsWWin32::sizeGripBitmap.get());
    window::ImageWin32* other = dibImage(2, 2, 0xFF123456);
    EXPECT_TRUE(g.drawImage(other, 6, 3));
    GdiFlush();
    EXPECT_EQ(canvas->pixels[4 * 10 + 7] & 0xFFFFFF, 0x123456u);
    EXPECT_EQ(canvas->pixels[4 * 10 + 3] & 0xFFFFFF, 0xABCDEFu);
    HGDIOBJ held = SelectObject(g.memoryDC->dc, g.memoryBitmap);
    EXPECT_EQ(held, g.memoryBitmap);
    other->release();
    // An image that has no DIB section cannot be handed to GDI.
    window::ImageWinDX* screen = plainImage(2, 2, 0xFF000000);
    EXPECT_FALSE(g.drawImage(screen, 0, 0));
    screen->release();

    // A straight "curve" from (0, 0) to (3, 0) scaled by 2 and moved by (1, 1) + origin.
    const int points[4] = {0, 0, 3, 0};
    g.drawLines(points, 2, 0, 0, 2);
    g.fillPolygonPoints(points, 2, 0, 0, 2);
    GdiFlush();
    int inked = 0;
    for (int x = 0; x < 10; ++x)
        inked += (canvas->pixels[1 * 10 + x] != kBackground) ? 1 : 0;
    EXPECT_GE(inked, 6);
    tile->release();
    canvas->release();
}
