// The main menu with its marquee running: one frame step and paint of the game's own canvas,
// loaded from the built archive, while the chase of each pattern (0 to 10) runs; the chase starts
// again whenever it stops; and the step alone. The goal is below 5% of a core at 25 frames a second, so a step and
// paint must stay well under 2 ms.
#include "game/dialogs/MainMenuDialog.h"
#include "game/dialogs/MarqueeLightsDialog.h"
#include "game/shell/FennimoorCanvas.h"
#include "game/shell/GameUnitGlobals.h"
#include "lang/ResourceFile.h"
#include "lang/Startup.h"
#include "lang/loadText.h"
#include "platform/registry/registry_testing.h"
#include "platform/user/user.h"
#include "platform/user/user_testing.h"
#include "sprite/LayerGlobals.h"
#include "sprite/User.h"
#include "window/Frame.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

class BenchFrame : public window::Frame {
public:
    BenchFrame() {
        width = 800;
        height = 600;
    }
};

// paint: each step is painted too (the window's cost on software GL), else the step alone.
void runMenu(benchmark::State& state, bool paint) {
    if (!std::filesystem::exists(FENNIMOOR_ARCHIVE)) {
        state.SkipWithError("the archive is not built");
        return;
    }
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    lang::StartupTable globals;
    sprite::placeAllLayerGlobals(globals);
    placeGameUnitGlobals(globals);
    globals.buildAll();
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("fennimoor-menu-bench-" + std::to_string(getpid())))
            .string();
    std::filesystem::create_directories(folder);
    auto store = std::make_unique<registry_testing::StoreRedirect>(folder + "/registry.sqlite");
    lang::ResourceFile::addResourceFile(FENNIMOOR_ARCHIVE);
    auto* settings = new sprite::User();
    settings->open(loadText("REGISTRYNAME"));
    // A chosen player: the menu stands without the chooser over it.
    settings->setString(lang::String("LASTPROFILE"), lang::String("Ada"));

    winuser::NullDisplay display;
    auto* frame = new BenchFrame();
    auto* canvas = new FennimoorCanvas();
    if (!frame->create(nullptr, util::Rectangle(0, 0, 800, 600)) ||
        !canvas->create(frame, util::Rectangle(0, 0, 800, 600))) {
        state.SkipWithError("no window");
        return;
    }
    canvas->init(lang::String("bench"), settings, lang::String("+datfile"), -1);
    canvas->beforeLoad();
    canvas->load();
    setCanvas(canvas);
    canvas->start();
    auto* menu = static_cast<MainMenuDialog*>(canvas->getMainMenuDialog());
    MarqueeLightsDialog* marquee = menu != nullptr ? menu->getMarquee() : nullptr;
    if (marquee == nullptr) {
        state.SkipWithError("no marquee in the description");
        return;
    }
    menu->commitTargets();
    menu->setVisible(true);
    const int pattern = static_cast<int>(state.range(0));
    marquee->startShow(pattern);
    for (auto _ : state) {
        if (marquee->isStopped()) {
            menu->resetMenu();
            marquee->startShow(pattern);
        }
        canvas->stepFrame();
        if (paint)
            canvas->paintFrame();
    }

    setCanvas(nullptr);
    canvas->stop();
    canvas->release();
    DestroyWindow(frame->hwnd);
    frame->release();
    settings->release();
    store.reset();
    lang::ResourceFile::getRoot()->release();
    globals.destroyAll();
    std::filesystem::remove_all(folder);
}

void BM_MainMenuStepAndPaintWithMarquee(benchmark::State& state) {
    runMenu(state, true);
}

void BM_MainMenuStepWithMarquee(benchmark::State& state) {
    runMenu(state, false);
}

} // namespace

BENCHMARK(BM_MainMenuStepAndPaintWithMarquee)->DenseRange(0, 10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainMenuStepWithMarquee)->DenseRange(0, 10)->Unit(benchmark::kMicrosecond);
