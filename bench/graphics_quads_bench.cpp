// One frame of the card table through the window layer: a full-screen 800x600 background image
// and 200 alpha-blended 70x100 card images drawn by the Direct3D graphics (textures made once,
// then reused), on software GL (EGL surfaceless).
#include "platform/user/WindowTable.h"
#include "window/GraphicsWWinDX.h"
#include "window/ImageWinDX.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

window::ImageWinDX* makeImage(int w, int h, uint32_t alpha, uint32_t seed) {
    auto* image = new window::ImageWinDX(w, h, 2, false);
    uint32_t* pixels = image->getPixels();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[y * w + x] = alpha | ((x * 7 + y * 3 + seed) & 0xFFFFFF);
    image->changed = 1;
    return image;
}

void BM_GraphicsCardTableFrame(benchmark::State& state) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    HWND window = winuser::WindowTable::instance().add(nullptr, RECT{0, 0, 800, 600});
    auto* graphics = new window::GraphicsWWinDX(window);
    window::ImageWinDX* background = makeImage(800, 600, 0xFF000000u, 0);
    std::vector<window::ImageWinDX*> cards;
    for (int i = 0; i < 52; ++i)
        cards.push_back(makeImage(70, 100, 0xE0000000u, i * 977));
    for (auto _ : state) {
        window::Graphics* g = graphics->create();
        g->drawImage(background, 0, 0);
        for (int i = 0; i < 200; ++i)
            g->drawImage(cards[i % cards.size()], (i * 37) % 730, (i * 53) % 500);
        g->dispose();
        g->release();
    }
    for (auto* card : cards)
        card->release();
    background->release();
    graphics->release();
    winuser::WindowTable::instance().remove(window);
}

} // namespace

BENCHMARK(BM_GraphicsCardTableFrame)->Unit(benchmark::kMillisecond);
