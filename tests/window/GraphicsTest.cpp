// The drawing-surface interface: state, the saved-state stack, the default bodies and the curve.
#include "window/Graphics.h"

#include "util/Region.h"
#include "window/Font.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A surface that records what the defaults call and accepts the blend modes it is told to.
class RecordingGraphics : public window::Graphics {
public:
    // Holds the arguments of one drawLine call, so a test can check which lines a default body
    // asks for and in what order.
    struct Line {
        int x1, y1, x2, y2, width;
    };

    bool drawImageTransformed(window::ImageBase*, int x, int y, const util::Rectangle& source,
                              double sx, double sy, double degrees, int flip) override {
        transformedX = x;
        transformedY = y;
        transformedSource = source;
        // The remaining arguments are added into one number, which lets a single comparison
        // confirm that they were passed on.
        transformedRest = sx + sy + degrees + flip;
        return true;
    }
    bool drawImage(window::ImageBase*, int, int) override { return true; }
    Graphics* create() override { return nullptr; }
    void dispose() override {}
    void fillOval(int, int, int, int) override {}
    void fillRect(int, int, int, int) override {}
    void fillRectColor(int, int, int, int, uint32_t) override {}
    void drawString(const lang::String&, int, int) override {}
    void drawChars(const char*, int, int, int, int) override {}
    void drawLine(int x1, int y1, int x2, int y2, int width) override {
        lines.push_back({x1, y1, x2, y2, width});
    }
    void drawPolyline(const window::Polygon&, int) override {}
    void drawPolygon(const window::Polygon&) override {}
    void fillPolygon(const window::Polygon&) override {}
    void drawStringInRect(const lang::String&, const util::Rectangle&) override {}
    void drawLines(const int*, int, int, int, int) override {}
    void fillPolygonPoints(const int*, int, int, int, int) override {}
    void setPixel(int x, int y, uint32_t argb) override {
        pixelX = x;
        pixelY = y;
        pixelColor = argb;
    }
    bool setBlendMode(int mode) override {
        // Counted before the answer is given, so refused modes count as well.
        ++blendCalls;
        return mode == 0 || mode == 1;
    }

    std::vector<Line> lines;
    int transformedX = 0, transformedY = 0;
    util::Rectangle transformedSource;
    double transformedRest = 0;
    int pixelX = -1, pixelY = -1;
    uint32_t pixelColor = 0;
    int blendCalls = 0;
};

} // namespace

TEST(Graphics, StartsWithTheDocumentedState) {
    RecordingGraphics g;
    EXPECT_STREQ(g.getClassName(), "Graphics");
    EXPECT_TRUE(g.isInstanceOf("Graphics"));
    EXPECT_TRUE(g.isInstanceOf("Object"));
    EXPECT_EQ(g.getColor().value, 0xFF000000u);
    EXPECT_EQ(g.getModulationColor().value, 0x80808080u);
    EXPECT_EQ(g.getAlpha(), 128);
    EXPECT_EQ(g.getOriginX(), 0);
    EXPECT_EQ(g.getScaleX(), 1.0);
    EXPECT_EQ(g.getBlendMode(), 0);
    EXPECT_EQ(g.getFont(), nullptr);
    EXPECT_TRUE(g.getClipBounds().equals(util::Rectangle(0, 0, 0, 0)));
    EXPECT_FALSE(g.createDXDevice());
    EXPECT_EQ(g.RestoreDevice(true), 1);
    EXPECT_EQ(g.recreateDevice(false), 1);
    EXPECT_EQ(g.createParticle(), nullptr);
    EXPECT_EQ(g.getFancyHelper(), nullptr);
    EXPECT_EQ(g.getPixel(1, 1), 0u);
    EXPECT_FALSE(g.drawImageBlended(nullptr, 0, 0));
    EXPECT_FALSE(g.rotate(45.0));
    EXPECT_FALSE(g.flip(1));
}

TEST(Graphics, SavedStatesRestoreClipOriginAndColours) {
    RecordingGraphics g;
    g.setClipRect(util::Rectangle(0, 0, 100, 80));
    g.translate(10, 5);
    g.setColor(0xFF112233u);
    auto* outer = g.saveState(nullptr);
    // saveState only links the new state to the one passed in; this separate call makes it the top
    // of the graphics' stack.
    g.setSavedStates(outer);

    g.translate(3, 4);
    // The origin is now (10 + 3, 5 + 4). The moved rectangle lies wholly inside the 100 x 80 clip,
    // so intersecting the two does not shrink it.
    g.clipRect(0, 0, 20, 20); // moved by the origin (13, 9)
    EXPECT_TRUE(g.getClipBounds().equals(util::Rectangle(13, 9, 20, 20)));
    g.setColor(0xFF445566u);
    g.setModulationColor(0x40404040u);
    g.setAlpha(64);
    g.setCornerColors(ColorWin32(1u), ColorWin32(2u), ColorWin32(3u), ColorWin32(4u));
    // The return value is false, yet the factors are kept: the state saved next holds a vertical
    // scale of 3.0.
    EXPECT_TRUE(g.scale(2.0, 3.0) == false);
    // The current top is passed as the link, but inner itself is never made the top. That is why
    // the test deletes inner, while outer is left to the destructor.
    auto* inner = g.saveState(g.getSavedStates());
    EXPECT_EQ(inner->next, outer);
    EXPECT_EQ(inner->originX, 13);
    EXPECT_EQ(inner->cornerColors[2], 3u);
    EXPECT_TRUE(inner->cornersInUse);
    EXPECT_EQ(inner->scaleY, 3.0);

    // Restoring copies the values back without freeing or unlinking the state, so states can be
    // applied in any order, and inner is applied again further down.
    g.restoreState(outer);
    EXPECT_EQ(g.getOriginX(), 10);
    EXPECT_EQ(g.getOriginY(), 5);
    EXPECT_EQ(g.getColor().value, 0xFF112233u);
    EXPECT_EQ(g.getModulationColor().value, 0x80808080u);
    EXPECT_EQ(g.getAlpha(), 128);
    EXPECT_FALSE(g.getCornersInUse());
    EXPECT_EQ(g.getScaleX(), 1.0);
    EXPECT_TRUE(g.getClipBounds().equals(util::Rectangle(0, 0, 100, 80)));
    EXPECT_EQ(g.blendCalls, 0); // same blend mode: not asked
    g.restoreState(inner);
    EXPECT_EQ(g.getOriginX(), 13);
    EXPECT_EQ(g.getModulationColor().value, 0x40404040u);
    delete inner;
    // The destructor unwinds the outer state still on the stack.
}

TEST(Graphics, RestoreRecordsOnlyAcceptedBlendModes) {
    RecordingGraphics g;
    auto* state = g.saveState(nullptr);
    state->blendMode = 1;
    g.restoreState(state);
    EXPECT_EQ(g.getBlendMode(), 1);
    state->blendMode = 7; // refused by the surface
    g.restoreState(state);
    EXPECT_EQ(g.getBlendMode(), 1);
    // Both restores asked the surface, since each saved mode differed from the current one: 1
    // against 0, then 7 against 1. The refused 7 left mode 1 in place.
    EXPECT_EQ(g.blendCalls, 2);
    delete state;
}

TEST(Graphics, ScaledTranslateAndClipTruncate) {
    RecordingGraphics g;
    g.setClipRect(util::Rectangle(0, 0, 1000, 1000));
    g.scale(1.5, -0.5);
    g.translate(3, 3); // 4.5 -> 4, -1.5 -> -1
    EXPECT_EQ(g.getOriginX(), 4);
    EXPECT_EQ(g.getOriginY(), -1);
    // Factors multiply with those already set, so the scale becomes 1.5 x 2 = 3 across and -0.5 x
    // 2 = -1 down. The origin is not rescaled.
    EXPECT_FALSE(g.scaleUniform(2.0));
    EXPECT_EQ(g.getScaleX(), 3.0);
    // The negative height times the negative vertical scale gives a positive 5, so the clip is not
    // empty.
    g.clipRect(1, -3, 5, -5); // (3 + 4, 3 - 1, 15, 5)
    EXPECT_TRUE(g.getClipBounds().equals(util::Rectangle(7, 2, 15, 5)));
    util::Region* region = g.getClip();
    EXPECT_TRUE(region->intersects(util::Rectangle(7, 2, 1, 1)));
    // The clip starts at 7 and is 15 wide, so its last column is 21 and 22 is the first one
    // outside.
    EXPECT_FALSE(region->intersects(util::Rectangle(22, 2, 1, 1)));
    // The region from getClip belongs to the caller, who must release it.
    region->release();
}

TEST(Graphics, DerivedColoursForTheImageDraw) {
    struct Case {
        uint32_t modulation;
        int alpha;
        uint32_t expected;
    };
    // Only the alpha byte changes: modulation alpha x alpha / 128, held between 0 and 255. So 128
    // is neutral, 0x80 x 64 / 128 = 0x40, 128 x 300 / 128 = 300 is cut to 0xFF, 255 x 127 / 128
    // truncates to 0xFD, and a negative alpha gives 0.
    const Case cases[] = {
        {0x80808080u, 128, 0x80808080u}, {0x80808080u, 64, 0x40808080u},
        {0x80808080u, 300, 0xFF808080u}, {0xFF102030u, 127, 0xFD102030u},
        {0x80808080u, -64, 0x00808080u}, {0x80808080u, 0, 0x00808080u},
    };
    for (const Case& c : cases) {
        RecordingGraphics g;
        g.setModulationColor(c.modulation);
        g.setAlpha(c.alpha);
        EXPECT_EQ(g.getImageColor().value, c.expected) << c.alpha;
    }
    RecordingGraphics g;
    g.setModulationColor(0x11223344u);
    // Until corner colours are set, a corner answers with the modulation colour. An index past the
    // four corners does so even afterwards.
    EXPECT_EQ(g.getCornerColor(2).value, 0x11223344u);
    g.setCornerColors(ColorWin32(1u), ColorWin32(2u), ColorWin32(3u), ColorWin32(4u));
    EXPECT_EQ(g.getCornerColor(2).value, 3u);
    EXPECT_EQ(g.getCornerColor(4).value, 0x11223344u);
}

TEST(Graphics, DefaultDrawingBodies) {
    RecordingGraphics g;
    g.drawRect(10, 20, 5, 4);
    // Stops the test here if the count is wrong, since the loop below indexes four lines.
    ASSERT_EQ(g.lines.size(), 4u);
    // The far edges are inclusive: 10 + 5 - 1 = 14 and 20 + 4 - 1 = 23. Each line starts where the
    // previous one ended, so every corner is the start of some line and is drawn even if a surface
    // leaves out end points.
    const int expected[4][4] = {
        {10, 20, 14, 20}, {14, 20, 14, 23}, {14, 23, 10, 23}, {10, 23, 10, 20}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g.lines[i].x1, expected[i][0]);
        EXPECT_EQ(g.lines[i].y1, expected[i][1]);
        EXPECT_EQ(g.lines[i].x2, expected[i][2]);
        EXPECT_EQ(g.lines[i].y2, expected[i][3]);
        EXPECT_EQ(g.lines[i].width, 2);
    }

    // Half the source size is added to turn the top left corner into a centre: 100 + 5 / 2 = 102
    // and 50 + 7 / 2 = 53. The null image is harmless because the recorder does not look at it.
    g.drawImageCentered(nullptr, 100, 50, util::Rectangle(1, 2, 5, 7), 1.0, 2.0, 3.0, 0);
    EXPECT_EQ(g.transformedX, 102); // integer half of 5
    EXPECT_EQ(g.transformedY, 53);
    EXPECT_TRUE(g.transformedSource.equals(util::Rectangle(1, 2, 5, 7)));
    EXPECT_EQ(g.transformedRest, 6.0);

    g.setColor(0xFFABCDEFu);
    g.plot(3, 4);
    EXPECT_EQ(g.pixelX, 3);
    EXPECT_EQ(g.pixelY, 4);
    EXPECT_EQ(g.pixelColor, 0xFFABCDEFu);
}

TEST(Graphics, KeepsOneReferenceOnItsFont) {
    window::Font* first = new window::Font("Arial");
    window::Font* second = new window::Font("Arial");
    {
        RecordingGraphics g;
        g.setFont(first);
        // addRef returns the new count: one for the creator, one for the graphics and one just
        // added. The release that follows takes the last one back.
        EXPECT_EQ(first->addRef(), 3);
        first->release();
        g.setFont(second);
        // Only the creator's reference and the one just added remain, so setting the second font
        // released the first.
        EXPECT_EQ(first->addRef(), 2);
        first->release();
        EXPECT_EQ(g.getFont(), second);
    }
    EXPECT_EQ(second->addRef(), 2); // the graphics dropped it
    // Undoes the addRef of the check above; the two releases after it drop the references held
    // since creation.
    second->release();
    first->release();
    second->release();
}

TEST(Graphics, CurvePointFollowsTheBernsteinSum) {
    // Control points are stored as x, y pairs, and the second argument of curvePoint is the
    // degree, one less than the number of points.
    const int line[] = {0, 0, 100, 50};
    int x = -1, y = -1;
    window::Graphics::curvePoint(line, 1, 1.0f, 0.5f, &x, &y);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 25);
    const int quad[] = {0, 0, 50, 100, 100, 0};
    // At the middle the weights are 0.25, 0.5 and 0.25, and the sum is scaled by 2: y = 2 x (0.5 x
    // 100) = 100.
    window::Graphics::curvePoint(quad, 2, 2.0f, 0.5f, &x, &y);
    EXPECT_EQ(x, 100); // 2 x (0.25 x 0 + 0.5 x 50 + 0.25 x 100)
    EXPECT_EQ(y, 100);
    // At parameter 0 the first control point has the whole weight, so the curve starts exactly
    // there.
    window::Graphics::curvePoint(quad, 2, 1.0f, 0.0f, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // A degree of -1 means no control points: the sum has no terms and both outputs are 0.
    window::Graphics::curvePoint(quad, -1, 1.0f, 0.5f, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}
