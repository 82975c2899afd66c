// Whole frames of the card table at 800x600 drawn through window::GraphicsWWinDX (the Direct3D
// stand-in on software GL), each next to an anchor that draws the same picture with SDL2's
// software renderer. Every scene starts with a full-screen background:
//   Cards      200 translucent 70x100 card images
//   Klondike   a dealt table of 52 cards and the console bar with its buttons and texts
//   Fireworks  seven explosions of 200 point sprites each
// Both sides show their frames in a window of SDL's video driver, as the game and a plain
// software-rendered game would: ours presents as the game does (on X11 through shared-memory
// images of its own, sent without waiting for the display's copy; elsewhere through the window's
// surface), the anchor renders into its window's surface and updates the window, which waits
// for the display's copy. The anchor's "off-screen" line draws
// into a memory surface that never reaches a display, for reference. Without a video driver ours
// draws without a window. Run it against an X server (Xvfb will do) to count the copies to it:
//   DISPLAY=:57 SDL_VIDEODRIVER=x11 LP_NUM_THREADS=2 card_table_bench --benchmark_repetitions=9
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
// Our frames end by reading one pixel of the back buffer, which waits until the frame is really
// drawn. The CPU column counts every thread of the process, the GL rasteriser's included.
#include "platform/user/WindowTable.h"
#include "util/Vector3D.h"
#include "window/ColorBase.h"
#include "window/GraphicsParticle.h"
#include "window/GraphicsWWinDX.h"
#include "window/ImageWinDX.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const int ScreenWidth = 800;
const int ScreenHeight = 600;

struct Picture {
    int width, height;
    std::vector<uint32_t> pixels; // 0xAARRGGBB, rows top-down
};

struct Placement {
    int picture;
    int x, y; // top-left
};

struct Particle {
    float x, y;
    uint32_t color;
    int picture;
};

struct Scene {
    std::vector<Picture> pictures;
    std::vector<Placement> placements;
    std::vector<Particle> particles;
    float pointSize = 0.0f;
};

// Opaque body with transparent rounded corners and a soft shadow-like border, as cards have.
Picture cardPicture(int w, int h, uint32_t seed) {
    Picture picture{w, h, std::vector<uint32_t>(size_t(w) * h)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int edge = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
            uint32_t alpha = edge == 0 ? 0x40 : edge == 1 ? 0xC0 : 0xFF;
            bool corner = (x < 3 || x >= w - 3) && (y < 3 || y >= h - 3);
            if (corner)
                alpha = 0;
            picture.pixels[size_t(y) * w + x] =
                alpha << 24 | ((uint32_t(x * 7 + y * 3) + seed) & 0xFFFFFF);
        }
    return picture;
}

Picture flatPicture(int w, int h, uint32_t alpha, uint32_t seed) {
    Picture picture{w, h, std::vector<uint32_t>(size_t(w) * h)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.pixels[size_t(y) * w + x] =
                alpha | ((uint32_t(x * 5 + y * 9) + seed) & 0xFFFFFF);
    return picture;
}

// A round spark fading out towards its rim.
Picture sparkPicture(int side) {
    Picture picture{side, side, std::vector<uint32_t>(size_t(side) * side)};
    float centre = (side - 1) / 2.0f;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            float d = std::hypot(x - centre, y - centre) / (centre + 0.5f);
            uint32_t alpha = d >= 1.0f ? 0 : uint32_t((1.0f - d) * 255.0f);
            picture.pixels[size_t(y) * side + x] = alpha << 24 | 0xFFFFFF;
        }
    return picture;
}

// Every card pixel is blended (alpha 0xE0), the load the speed goal was set on.
Scene cardsScene() {
    Scene scene;
    scene.pictures.push_back(flatPicture(ScreenWidth, ScreenHeight, 0xFF000000u, 0x204010));
    for (int i = 0; i < 52; ++i)
        scene.pictures.push_back(flatPicture(70, 100, 0xE0000000u, uint32_t(i) * 977));
    scene.placements.push_back({0, 0, 0});
    for (int i = 0; i < 200; ++i)
        scene.placements.push_back({1 + i % 52, (i * 37) % 730, (i * 53) % 500});
    return scene;
}

Scene klondikeScene() {
    Scene scene;
    scene.pictures.push_back(flatPicture(ScreenWidth, ScreenHeight, 0xFF000000u, 0x204010));
    for (int i = 0; i < 52; ++i)
        scene.pictures.push_back(cardPicture(70, 100, uint32_t(i) * 977));
    int back = int(scene.pictures.size());
    scene.pictures.push_back(cardPicture(70, 100, 0x3050A0));
    int console = int(scene.pictures.size());
    scene.pictures.push_back(flatPicture(ScreenWidth, 80, 0xD0000000u, 0x101010));
    int button = int(scene.pictures.size());
    scene.pictures.push_back(cardPicture(64, 40, 0x808000));
    int title = int(scene.pictures.size());
    scene.pictures.push_back(flatPicture(220, 26, 0x80000000u, 0xF0F0F0));
    int counter = int(scene.pictures.size());
    scene.pictures.push_back(flatPicture(60, 22, 0xA0000000u, 0xE0E0E0));

    scene.placements.push_back({0, 0, 0});
    // Stock, waste and four foundations along the top.
    scene.placements.push_back({back, 20, 16});
    scene.placements.push_back({1, 110, 16});
    for (int f = 0; f < 4; ++f)
        scene.placements.push_back({2 + f, 330 + f * 90, 16});
    // Seven columns: column c holds c face-down cards under the face-up ones.
    int card = 6;
    for (int column = 0; column < 7; ++column) {
        int x = 60 + column * 100;
        int y = 140;
        for (int down = 0; down < column; ++down, y += 8)
            scene.placements.push_back({back, x, y});
        int faceUp = column == 0 ? 6 : 5;
        for (int up = 0; up < faceUp && card <= 52; ++up, y += 24)
            scene.placements.push_back({card++, x, y});
    }
    scene.placements.push_back({console, 0, ScreenHeight - 80});
    for (int b = 0; b < 5; ++b)
        scene.placements.push_back({button, 20 + b * 76, ScreenHeight - 60});
    scene.placements.push_back({title, 400 - 110, ScreenHeight - 76});
    scene.placements.push_back({counter, 640, ScreenHeight - 50});
    scene.placements.push_back({counter, 710, ScreenHeight - 50});
    return scene;
}

Scene fireworksScene() {
    Scene scene;
    scene.pictures.push_back(flatPicture(ScreenWidth, ScreenHeight, 0xFF000000u, 0x102030));
    scene.pictures.push_back(sparkPicture(8));
    scene.placements.push_back({0, 0, 0});
    scene.pointSize = 6.0f;
    const uint32_t colours[7] = {0xFF804020, 0xFF208040, 0xE0402080, 0xFF808020,
                                 0xC0208080, 0xFF802080, 0xFF808080};
    for (int explosion = 0; explosion < 7; ++explosion) {
        float cx = 120.0f + explosion * 95.0f, cy = 150.0f + (explosion % 3) * 120.0f;
        for (int i = 0; i < 200; ++i) {
            float angle = i * 0.0314159f * 1.7f + explosion;
            float radius = 10.0f + float((i * 29) % 110);
            scene.particles.push_back({cx + radius * std::cos(angle), cy + radius * std::sin(angle),
                                       colours[explosion], 1});
        }
    }
    return scene;
}

const Scene& sceneOf(int which) {
    static const Scene scenes[3] = {cardsScene(), klondikeScene(), fireworksScene()};
    return scenes[which];
}

const char* sceneName(const benchmark::State& state) {
    static const char* names[3] = {"Cards", "Klondike", "Fireworks"};
    return names[state.range(0)];
}

// SDL's video driver, started once for the whole run; false when there is none. A window's
// surface stays in memory and goes to the display by the driver's own copy (shared memory on
// X11): by default SDL would turn it into a texture drawn through an OpenGL renderer, which
// would not be a software path and would take the GL context from under ours.
bool videoReady() {
    static const bool ready = SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0") &&
                              SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    return ready;
}

SDL_Window* openWindow(Uint32 flags) {
    return videoReady()
               ? SDL_CreateWindow("card table", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                  ScreenWidth, ScreenHeight, flags | SDL_WINDOW_SHOWN)
               : nullptr;
}

void BM_Ours(benchmark::State& state) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    const Scene& scene = sceneOf(int(state.range(0)));
    HWND window =
        winuser::WindowTable::instance().add(nullptr, RECT{0, 0, ScreenWidth, ScreenHeight});
    // The first window made decides the GL context of the whole run: one of the window's when
    // there is a video driver, else one without a surface. Later runs reuse that window.
    static SDL_Window* shown = openWindow(SDL_WINDOW_OPENGL);
    if (shown)
        winuser::WindowTable::instance().setNativeWindow(window, shown);
    state.SetLabel(std::string(sceneName(state)) + (shown ? " window" : " no window"));
    auto* graphics = new window::GraphicsWWinDX(window);
    std::vector<window::ImageWinDX*> images;
    for (const Picture& picture : scene.pictures) {
        auto* image = new window::ImageWinDX(picture.width, picture.height, 2, false);
        std::copy(picture.pixels.begin(), picture.pixels.end(), image->getPixels());
        image->changed = 1;
        images.push_back(image);
    }
    std::vector<util::Vector3D> positions;
    std::vector<ColorBase> colours;
    for (const Particle& particle : scene.particles) {
        positions.emplace_back(particle.x, particle.y);
        colours.emplace_back();
        colours.back().value = particle.color;
    }
    window::GraphicsParticle* batches[7] = {};
    // One frame, ending when its last pixel is drawn; false without a device.
    auto frame = [&]() {
        window::Graphics* g = graphics->create();
        if (!g || !graphics->getDevice())
            return false;
        for (const Placement& placement : scene.placements)
            g->drawImage(images[placement.picture], placement.x, placement.y);
        // One batch per explosion, as each firework sprite keeps its own.
        size_t perBatch = scene.particles.size() / 7;
        for (size_t b = 0; b < 7 && perBatch; ++b) {
            if (!batches[b])
                batches[b] = graphics->createParticle();
            window::GraphicsParticle* batch = batches[b];
            batch->m_pointCount = int(perBatch);
            batch->m_begun = false;
            for (size_t i = b * perBatch; i < (b + 1) * perBatch; ++i)
                batch->addPoint(positions[i], colours[i], scene.pointSize,
                                images[scene.particles[i].picture]);
            if (batch->m_begun) {
                batch->m_begun = false;
                batch->draw();
            }
        }
        g->dispose();
        g->release();
        IDirect3DSurface9* backBuffer = nullptr;
        graphics->getDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
        D3DLOCKED_RECT locked;
        RECT one = {0, 0, 1, 1};
        if (backBuffer && SUCCEEDED(backBuffer->LockRect(&locked, &one, D3DLOCK_READONLY))) {
            benchmark::DoNotOptimize(*static_cast<DWORD*>(locked.pBits));
            backBuffer->UnlockRect();
        }
        if (backBuffer)
            backBuffer->Release();
        return true;
    };
    // The first frame makes the textures; the frames measured reuse them.
    bool ready = frame();
    for (auto _ : state)
        if (ready)
            frame();
    if (!ready)
        state.SkipWithError("no Direct3D device");
    for (auto* batch : batches)
        if (batch)
            batch->release();
    for (auto* image : images)
        image->release();
    graphics->release();
    winuser::WindowTable::instance().remove(window);
}

void BM_SdlSoftwareAnchor(benchmark::State& state) {
    const Scene& scene = sceneOf(int(state.range(0)));
    const bool windowed = state.range(1) == 0;
    state.SetLabel(std::string(sceneName(state)) + (windowed ? " window" : " off-screen"));
    SDL_Window* window = windowed ? openWindow(0) : nullptr;
    if (windowed && !window) {
        state.SkipWithError("no SDL video driver");
        return;
    }
    SDL_Surface* target = windowed ? SDL_GetWindowSurface(window)
                                   : SDL_CreateRGBSurfaceWithFormat(0, ScreenWidth, ScreenHeight,
                                                                    32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    // A window's surface belongs to the window.
    auto release = [&]() {
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (target && !windowed)
            SDL_FreeSurface(target);
        if (window)
            SDL_DestroyWindow(window);
    };
    if (!renderer) {
        state.SkipWithError("no SDL software renderer");
        release();
        return;
    }
    std::vector<SDL_Texture*> textures;
    for (const Picture& picture : scene.pictures) {
        SDL_Texture* texture =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                              picture.width, picture.height);
        SDL_UpdateTexture(texture, nullptr, picture.pixels.data(), picture.width * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        textures.push_back(texture);
    }
    int side = int(scene.pointSize);
    auto frame = [&]() {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (const Placement& placement : scene.placements) {
            const Picture& picture = scene.pictures[placement.picture];
            SDL_Rect where = {placement.x, placement.y, picture.width, picture.height};
            SDL_RenderCopy(renderer, textures[placement.picture], nullptr, &where);
        }
        for (const Particle& particle : scene.particles) {
            SDL_Texture* texture = textures[particle.picture];
            SDL_SetTextureColorMod(texture, (particle.color >> 16) & 0xFF,
                                   (particle.color >> 8) & 0xFF, particle.color & 0xFF);
            SDL_SetTextureAlphaMod(texture, particle.color >> 24);
            SDL_Rect where = {int(particle.x) - side / 2, int(particle.y) - side / 2, side, side};
            SDL_RenderCopy(renderer, texture, nullptr, &where);
        }
        SDL_RenderPresent(renderer);
        if (window)
            SDL_UpdateWindowSurface(window);
        benchmark::DoNotOptimize(*static_cast<uint32_t*>(target->pixels));
    };
    frame();
    for (auto _ : state)
        frame();
    for (SDL_Texture* texture : textures)
        SDL_DestroyTexture(texture);
    release();
}

} // namespace

// Arguments: the scene (0 Cards, 1 Klondike, 2 Fireworks); the anchor's presentation (0 to its
// window, 1 off-screen).
BENCHMARK(BM_Ours)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_SdlSoftwareAnchor)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
