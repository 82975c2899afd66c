// Painting a late Klondike table through the real canvas: the archive's descriptions, the board,
// the console, and all 52 cards placed (a seeded deal played by the test player until a third
// of the cards are home), drawn by the Direct3D stand-in on software GL, headless. The goal is
// under 4 ms a frame. Run it from the build's bin folder, next to Fennimoor.bin:
//   LP_NUM_THREADS=2 klondike_table_bench --benchmark_repetitions=5
#include "game/shell/FennimoorCanvas.h"
#include "game/shell/GameUnitGlobals.h"
#include "game/variants/Klondike.h"
#include "game/variants/KlondikeState.h"
#include "lang/ResourceFile.h"
#include "lang/Startup.h"
#include "lang/loadText.h"
#include "platform/user/user.h"
#include "platform/user/user_testing.h"
#include "sprite/AnimateSprite.h"
#include "sprite/DialogSprite.h"
#include "sprite/LayerGlobals.h"
#include "sprite/User.h"
#include "tests/variants/KlondikePlayer.h"
#include "window/Frame.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

class BenchFrame : public window::Frame {
public:
    BenchFrame() {
        width = 800;
        height = 600;
    }
};

std::string archivePath() {
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    std::string program(self, length > 0 ? static_cast<size_t>(length) : 0);
    size_t slash = program.rfind('/');
    return (slash == std::string::npos ? std::string(".") : program.substr(0, slash)) +
           "/Fennimoor.bin";
}

// The test player's moves until this many cards are home.
void playUntilHome(Klondike* game, int home) {
    klondike_player::GreedyPlayer player;
    klondike_player::Action action;
    KlondikeState* state = game->getKlondikeState();
    for (int step = 0; step < 400; ++step) {
        int onFoundations = 0;
        for (int f = state->m_firstFoundation; f <= state->m_lastFoundation; ++f) {
            onFoundations += state->getPileSize(f);
        }
        if (onFoundations >= home || !player.choose(*state, action)) {
            break;
        }
        klondike_player::apply(*state, action);
    }
    state->buildMoveTable();
    game->rebuildCardSprites();
}

void BM_PaintLateKlondikeTable(benchmark::State& state) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("FENNIMOOR_REGISTRY", "/tmp/fennimoor-klondike-bench.sqlite", 1);
    std::string archive = archivePath();
    if (access(archive.c_str(), R_OK) != 0) {
        state.SkipWithError("no Fennimoor.bin next to the program");
        return;
    }
    winuser::NullDisplay display;
    lang::StartupTable& table = lang::startupTable();
    sprite::placeAllLayerGlobals(table);
    placeGameUnitGlobals(table);
    placeKlondikeGlobals(table);
    lang::startGlobals();
    lang::ResourceFile::addResourceFile(archive.c_str());
    auto* settings = new sprite::User();
    settings->open(loadText("REGISTRYNAME"));
    auto* frame = new BenchFrame();
    auto* canvas = new FennimoorCanvas();
    setCanvas(canvas);
    canvas->init(lang::String("bench"), settings, lang::String("+datfile"), 0);
    if (!frame->create(nullptr, util::Rectangle(0, 0, 800, 600)) ||
        !canvas->create(frame, util::Rectangle(0, 0, 800, 600)) || !canvas->beforeLoad() ||
        !canvas->load()) {
        state.SkipWithError("no window or no descriptions");
        return;
    }
    canvas->setCurrentId(0);
    canvas->setChallengeMode(0);
    auto* game = static_cast<Klondike*>(canvas->setRunningGame("klondikegame"));
    if (game == nullptr) {
        state.SkipWithError("no klondikegame");
        return;
    }
    game->setDeckSeed(30);
    canvas->hideAllDialogs();
    if (canvas->getChoosePlayerDialog() != nullptr) {
        canvas->getChoosePlayerDialog()->setVisible(false);
    }
    canvas->hideDimIfNoDialog();
    canvas->showPlayTable();
    if (canvas->getBoardSprite() != nullptr) {
        canvas->getBoardSprite()->setVisible(true);
    }
    canvas->start();
    canvas->enterGame(FennimoorCanvas::STATE_PLAYING);
    game->hurryDeal();
    for (int i = 0; i < 400 && canvas->getState() == FennimoorCanvas::STATE_DEALING; ++i) {
        canvas->stepFrame();
    }
    playUntilHome(game, 18);
    for (int i = 0; i < 60; ++i) {
        canvas->stepFrame();
        canvas->paintFrame();
    }
    for (auto _ : state) {
        canvas->paintFrame();
    }
    canvas->stop();
    setCanvas(nullptr);
    canvas->release();
    DestroyWindow(frame->hwnd);
    frame->release();
    settings->release();
}

} // namespace

// The CPU column counts every thread, the software rasteriser's included: on a busy machine it
// says more than the wall time.
BENCHMARK(BM_PaintLateKlondikeTable)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
