// Two frames of the sprite engine at 800x600 through the Direct3D graphics on software GL: a
// firework of 7 explosions of 200 particles each, stepped and drawn; and a full screen of styled
// text in the body font, laid out, wrapped and drawn. The fonts and particle textures come from
// the built archive.
#include "lang/ResourceFile.h"
#include "lang/String.h"
#include "platform/user/WindowTable.h"
#include "sprite/ExplosionSpritePSX.h"
#include "sprite/NewFontSprite.h"
#include "window/GraphicsWWinDX.h"
#include "window/ImageWinDX.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The static flag adds the archive once, although both benchmarks ask for it and the library may
// run each function several times. While the file is absent the answer is false and the next call
// looks again.
bool openArchive() {
    static bool opened = false;
    if (!opened && std::filesystem::exists(FENNIMOOR_ARCHIVE)) {
        lang::ResourceFile::addResourceFile(FENNIMOOR_ARCHIVE);
        opened = true;
    }
    return opened;
}

// Owns a window entry and the graphics that draw to it. The software GL setting has to be in the
// environment before the graphics are made, and the final 0 keeps a value the user has already
// set. The graphics go first on the way out, while their window still exists.
struct Screen {
    HWND window;
    window::GraphicsWWinDX* graphics;
    Screen() {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        window = winuser::WindowTable::instance().add(nullptr, RECT{0, 0, 800, 600});
        graphics = new window::GraphicsWWinDX(window);
    }
    ~Screen() {
        graphics->release();
        winuser::WindowTable::instance().remove(window);
    }
};

void BM_FireworkFrame(benchmark::State& state) {
    if (!openArchive()) {
        state.SkipWithError("the archive is not built");
        return;
    }
    Screen screen;
    window::ImageBase* textures[4];
    for (int i = 0; i < 4; ++i)
        textures[i] = new window::ImageWinDX(
            lang::String(("+iParticleTest" + std::to_string(i + 1)).c_str()));
    std::vector<sprite::ExplosionSpritePSX*> explosions;
    // Seven centres from x = 100 to 700, with y cycling through 200, 280 and 360. All seven share
    // the same four textures.
    for (int i = 0; i < 7; ++i) {
        auto* e = new sprite::ExplosionSpritePSX(200);
        e->setLocation(100 + i * 100, 200 + (i % 3) * 80);
        e->setLifetime(2.0, 1.0, 2.0);
        e->setImages(4, textures);
        e->setMotion(sprite::ParticleSpritePSX::PickCurl);
        e->fadePoint = 0.6f;
        e->pointSize = 16.0f;
        e->start();
        explosions.push_back(e);
    }
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (auto* e : explosions) {
            e->tick(frame, nullptr, nullptr);
            // A finished explosion starts again at once, so long runs do not end up timing an
            // empty screen.
            if (!e->isRunning())
                e->start();
        }
        // A fresh graphics object serves each frame and is disposed and released at its end, so
        // that cost is part of the frame. The opaque fill covers what the frame before left.
        window::Graphics* g = screen.graphics->create();
        g->fillRectColor(0, 0, 800, 600, 0xFF000020u);
        for (auto* e : explosions)
            e->draw(g);
        g->dispose();
        g->release();
    }
    // The explosions go before the textures they draw with.
    for (auto* e : explosions)
        e->release();
    for (auto* t : textures)
        t->release();
}

void BM_WrappedStyledTextScreen(benchmark::State& state) {
    if (!openArchive()) {
        state.SkipWithError("the archive is not built");
        return;
    }
    Screen screen;
    auto* picture = new window::ImageWinDX(lang::String("+fnt_body"));
    auto* metrics = new window::ImageWinDX(lang::String("+fnt_body_metrics"));
    std::string markup;
    // Whole sentences are added until the text reaches 3400 bytes, so the markup never breaks off
    // inside a style code.
    while (markup.size() < 3400)
        markup += "Deal the `bcards`/b face down in `C20C040seven piles`n, turn the top card of "
                  "each, and build `idown`/i in `ualternating colours`/u from king to ace. ";
    auto* text = new sprite::NewFontSprite();
    text->setFont(picture, metrics);
    // 780 wide from x = 10 leaves the same 10 pixel margin on the right of the 800 pixel screen.
    text->setFixedWidth(780);
    text->setLocation(10, 10);
    int lines = 0;
    for (auto _ : state) {
        // The text is set inside the loop so that its preparation is timed along with the drawing.
        text->setStyledText(markup.c_str());
        window::Graphics* g = screen.graphics->create();
        g->fillRectColor(0, 0, 800, 600, 0xFF000020u);
        text->draw(g);
        g->dispose();
        g->release();
        lines = text->getLineCount();
    }
    // Lines and height are reported next to the time, so a change in layout can be told from a
    // change in speed.
    state.counters["lines"] = lines;
    state.counters["height"] = text->getHeight();
    text->release();
    picture->release();
    metrics->release();
}

} // namespace

BENCHMARK(BM_FireworkFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WrappedStyledTextScreen)->Unit(benchmark::kMillisecond);
