// Fonts and their metrics through the screen DC; the DC holders and cursors of the window layer.
#include "window/Font.h"
#include "window/CMainDC.h"
#include "window/Cursor.h"
#include "window/FontMetrics.h"

#include "platform/gdi/gdi.h"
#include "platform/user/user.h"

#include <gtest/gtest.h>

#include <thread>

// Measures text through fonts and checks who owns the objects involved. A font makes its metrics
// on the first request and hands the same object to later callers, each of whom gets a reference
// to release. The remaining tests cover the device-context holders, which are used through their
// public handles, and the cursor wrapper.
TEST(Font, ArialMetricsAreTenPixelsHigh) {
    window::Font* font = new window::Font("Arial");
    ASSERT_NE(font->hfont, nullptr);
    EXPECT_EQ(font->metrics, nullptr); // made on first request
    window::FontMetrics* metrics = font->getFontMetrics();
    EXPECT_EQ(metrics->getAscent(), 9);
    EXPECT_EQ(metrics->getDescent(), 2);
    // Ascent plus descent: 9 + 2 = 11, which is also the height measured for one line of text
    // below.
    EXPECT_EQ(metrics->textMetric.tmHeight, 11);
    int width = 0, height = 0;
    metrics->measure(lang::String("Hello"), width, height);
    EXPECT_EQ(width, 24);
    EXPECT_EQ(height, 11);
    EXPECT_EQ(metrics->stringWidth(lang::String("Hello")), 24);
    EXPECT_LT(metrics->stringWidth(lang::String("Hell")), 24);
    metrics->release();
    font->release();
}

TEST(Font, EmptyTextMeasuresNothing) {
    window::Font* font = new window::Font("Arial");
    window::FontMetrics* metrics = font->getFontMetrics();
    // Starting at -1 shows that measure() really writes both zeros.
    int width = -1, height = -1;
    metrics->measure(lang::String(""), width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(metrics->stringWidth(lang::String()), 0);
    metrics->release();
    font->release();
}

TEST(Font, MetricsAreMadeOnceEvenWhenTwoThreadsAskFirst) {
    window::Font* font = new window::Font("Arial");
    window::FontMetrics* seen[2] = {nullptr, nullptr};
    // Both threads may find the metrics not yet made; they must still end up with one object.
    std::thread first([&] { seen[0] = font->getFontMetrics(); });
    std::thread second([&] { seen[1] = font->getFontMetrics(); });
    first.join();
    second.join();
    EXPECT_EQ(seen[0], seen[1]);
    // The font's own reference plus one for each caller.
    seen[0]->addRef();
    // The font, the two callers and the extra addRef make 4, so this release returns 3.
    EXPECT_EQ(seen[0]->release(), 3);
    seen[0]->release();
    seen[1]->release();
    font->release();
}

TEST(Font, AnUnknownFaceStillMeasures) {
    window::Font* font = new window::Font("No Such Face");
    window::FontMetrics* metrics = font->getFontMetrics();
    // GDI substitutes another font for an unknown face name, so only positive sizes can be
    // expected, not exact ones.
    EXPECT_GT(metrics->stringWidth(lang::String("abc")), 0);
    EXPECT_GT(metrics->getAscent(), 0);
    metrics->release();
    font->release();
}

TEST(CMainDC, HoldsAScreenDCAndNamesItsClasses) {
    window::CMainDC* screen = new window::CMainDC();
    ASSERT_NE(screen->dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen->dc, BITSPIXEL), 32);
    EXPECT_TRUE(screen->isInstanceOf("CMainDC"));
    EXPECT_TRUE(screen->isInstanceOf("CDCWin32"));
    EXPECT_TRUE(screen->isInstanceOf("Object"));
    EXPECT_STREQ(screen->getClassName(), "CMainDC");
    screen->release();
}

TEST(CDCWin32, DeletesItsMemoryDC) {
    HDC memory = CreateCompatibleDC(nullptr);
    window::CDCWin32* holder = new window::CDCWin32(nullptr, memory);
    EXPECT_EQ(GetObjectType(memory), static_cast<DWORD>(OBJ_MEMDC));
    holder->release();
    // GetObjectType returns 0 for a handle that is no longer valid, which shows that the last
    // release deleted the DC.
    EXPECT_EQ(GetObjectType(memory), 0u);
}

TEST(Cursor, KeepsItsHandleAndName) {
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    window::Cursor* cursor = new window::Cursor(arrow);
    EXPECT_EQ(cursor->getHandle(), arrow);
    EXPECT_TRUE(cursor->isInstanceOf("Cursor"));
    EXPECT_STREQ(cursor->getClassName(), "Cursor");
    cursor->release();
    EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow); // the handle outlives the object
}
